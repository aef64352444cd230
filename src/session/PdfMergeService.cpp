/*
 * Merges PDF files through a component that counts as available only when both its library files
 * are.
 */
#include "PdfMergeService.h"

#include "U_KESTU.h"

#include "platform/pdf/PDFSplitMergeInterface.h"

namespace kestu::session {

PdfMergeService::~PdfMergeService() = default;

bool ComponentPdfMerge::available() {
    return DLLDisponivel(QString::fromLatin1(pdf::kComponentFile)) &&
           DLLDisponivel(QString::fromLatin1(pdf::kToolkitFile));
}

void ComponentPdfMerge::install(ui::DialogService& dialogs) {
    InstalarDLLsPDF(false, dialogs);
}

QString ComponentPdfMerge::merge(const QStringList& files, const QString& folder, const QString& name) {
    // Joined without a separator, so folder must end in one: "/tmp/" and "a.pdf" give
    // "/tmp/a.pdf".
    return mergePdfFiles(files, folder + name);
}

} // namespace kestu::session
