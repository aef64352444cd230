#include "PdfMergeService.h"

#include "PdfComponents.h"

#include "platform/pdf/ComponentFactory.h"
#include "platform/pdf/ComponentRegistry.h"
#include "platform/pdf/PDFSplitMergeInterface.h"
#include "platform/system/TrustedFile.h"

#include <QDir>
#include <QFileInfo>

namespace kestu::pdfmerge {

MergeError::MergeError(const QString& message, bool notInstalled)
    : std::runtime_error(message.toStdString())
    , m_notInstalled(notInstalled) {}

PdfMergeService::~PdfMergeService() = default;

namespace {

// The library the registry names for the merge component, if any.
std::optional<QString> registeredComponent() {
    return pdf::ComponentRegistry::lookup(QString::fromLatin1(pdf::CLASS_CPDFSplitMergeObj));
}

} // namespace

bool ComponentPdfMerge::available() {
    // Where the install put it: the library registered for the class, with its toolkit beside it,
    // both the copies the host program's folder ships.
    const std::optional<QString> component = registeredComponent();
    m_outdated = component && !installedComponentsAreCurrent();
    return component && !m_outdated && !system::trustedFile(pdf::ComponentRegistry::path()).isEmpty() &&
           componentLoads(*component) &&
           componentLoads(QFileInfo(*component).dir().filePath(QString::fromLatin1(pdf::kToolkitFile)));
}

void ComponentPdfMerge::install(ui::DialogService& dialogs) {
    m_installFailure.clear();
    try {
        installPdfComponents(false, dialogs);
        m_outdated = false;
    } catch (const std::exception& e) {
        m_installFailure = QString::fromUtf8(e.what());
        throw;
    }
    // The registration tells its own failure to the user; the merge must not call it "not
    // registered" afterwards.
    if (!registeredComponent()) {
        const QString component =
            QDir(pdf::ComponentRegistry::folder()).filePath(QString::fromLatin1(pdf::kComponentFile));
        if (system::trustedLibrary(component, &m_installFailure).isEmpty())
            return;
        m_installFailure = QStringLiteral("%1 could not be registered").arg(component);
    }
}

QString ComponentPdfMerge::merge(const QStringList& files, const QString& folder, const QString& name) {
    // The older code is never run in place of the package's.
    if (m_outdated && !m_installFailure.isEmpty())
        throw MergeError(QStringLiteral("The PDF merge component is outdated: %1").arg(m_installFailure),
                         false);
    try {
        return mergePdfFiles(files, folder + name);
    } catch (const pdf::ComError& e) {
        const bool notRegistered = e.status() == pdf::kClassNotRegistered;
        if (!notRegistered || m_installFailure.isEmpty())
            throw MergeError(QString::fromUtf8(e.what()), notRegistered);
        throw MergeError(QStringLiteral("The PDF merge component is not installed: %1").arg(m_installFailure),
                         true);
    }
}

} // namespace kestu::pdfmerge
