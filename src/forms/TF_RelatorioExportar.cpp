/*
 * Collects a format and a path from the user and hands the work to a separate print window that is
 * created along with this one. The path box is filled by typing or from the file dialog, and the
 * save click checks it before choosing exportar_excel2 or exportar_pdf by the combo's index. The
 * query and report pointers come from the caller and must be set before that click; only the one
 * the chosen format needs is tested.
 */
#include "TF_RelatorioExportar.h"

#include "platform/ui/Application.h"
#include "platform/ui/Dialogs.h"

#include <QFileInfo>
#include <stdexcept>

namespace kestu::forms {

QPointer<TF_RelatorioExportar> F_RelatorioExportar;

namespace {

// Includes the dot, unlike QFileInfo::suffix(), which pdfChoice compares without one.
const QString pdfExtension = QStringLiteral(".pdf");

} // namespace

TF_RelatorioExportar::TF_RelatorioExportar(QWidget* owner)
    : TF_Consult_Form5(owner) {}

TF_RelatorioExportar::~TF_RelatorioExportar() {
    // Deleted without its OnDestroy (not through Application::release): the print window goes too.
    if (m_printWindow)
        ui::Application::release(m_printWindow);
}

// Applied at saving time, so it covers typed paths too: "a" becomes "a.pdf", "a.PDF" stays as it
// is.
QString TF_RelatorioExportar::pdfFileName(const QString& path) {
    return path.endsWith(pdfExtension, Qt::CaseInsensitive) ? path : path + pdfExtension;
}

QString TF_RelatorioExportar::pdfChoice(const QString& chosen) {
    // The dialog adds its workbook extension to a bare name; that extension, or a workbook's
    // chosen on purpose, gives way to the PDF's.
    const QString suffix = QFileInfo(chosen).suffix();
    if (suffix.compare(QLatin1String("pdf"), Qt::CaseInsensitive) == 0)
        return chosen;
    // Cutting only the suffix keeps the dot: "a.xlsx" has 6 characters, less 4 leaves "a.", and
    // "pdf" completes "a.pdf".
    if (suffix.compare(QLatin1String("xlsx"), Qt::CaseInsensitive) == 0)
        return chosen.left(chosen.size() - suffix.size()) + QStringLiteral("pdf");
    // Any other ending is taken as part of the name: "report.v2" becomes "report.v2.pdf".
    return chosen + pdfExtension;
}

void TF_RelatorioExportar::FormCreate(QObject* Sender) {
    // The base step comes first, so pending events are processed before the print window exists.
    TF_Single_Form5::FormCreate(Sender);
    m_printWindow = ui::Application::instance().createForm<TF_Print_Form5>();
    F_Print_Form5 = m_printWindow;
}

void TF_RelatorioExportar::FormShow(QObject* Sender) {
    TF_Single_Form5::FormShow(Sender);
    // Index 0 is the workbook format, as the click handlers below read it; each showing starts
    // there whatever was picked before.
    cxComboFormaExportar->setCurrentIndex(0);
}

void TF_RelatorioExportar::FormDestroy(QObject* Sender) {
    TF_Single_Form5::FormDestroy(Sender);
    ui::Application::release(m_printWindow);
}

void TF_RelatorioExportar::b_arquivoClick(QObject*) {
    if (!SaveDialog1->execute())
        return;
    const QString chosen = SaveDialog1->fileName();
    // A cancelled dialog has already returned, leaving the box as it was. The format counts as it
    // stands at this moment.
    caminho->setText(cxComboFormaExportar->currentIndex() == 0 ? chosen : pdfChoice(chosen));
}

void TF_RelatorioExportar::B_LocalizaClick(QObject* Sender) {
    TF_Consult_Form5::B_LocalizaClick(Sender);
    if (caminho->text().isEmpty()) {
        ui::messageDlg(
            QStringLiteral("Não foi informado o caminho para salvar o arquivo. Por favor, verifique!"),
            ui::DialogKind::Information, {ui::DialogButton::Ok});
        // Puts the person in the box that has to be filled in.
        setActiveControl(caminho);
        return;
    }
    // The QPointer turns null if the print window is deleted early, so this raises an error
    // instead of calling into a deleted object.
    if (!m_printWindow)
        throw std::logic_error("The export window's print window is gone");
    if (cxComboFormaExportar->currentIndex() == 0) {
        if (!Q_Registro)
            throw std::logic_error("The export window has no query");
        m_printWindow->exportar_excel2(*Q_Registro, caminho->text());
    } else {
        if (!ppRelatorio)
            throw std::logic_error("The export window has no report");
        // Exceptions from this export reach the caller, whereas exportar_excel2 reports its own
        // failures.
        m_printWindow->exportar_pdf(*ppRelatorio, pdfFileName(caminho->text()));
    }
}

} // namespace kestu::forms
