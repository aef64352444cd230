#include "AnteMortemRun.h"

#include "platform/pdf/PDFSplitMergeInterface.h"
#include "platform/report/PdfDevice.h"
#include "platform/shell/UserTempFolder.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/SilentAbort.h"
#include "session/U_KESTU.h"

namespace kestu::reports::antemortem {

const QString AnteMortemRun::kFrontPageFile = QStringLiteral("relatorio.pdf");
const QString AnteMortemRun::kVersoFile = QStringLiteral("verso.pdf");
const QString AnteMortemRun::kMergedFile = QStringLiteral("AnteMortem.pdf");

namespace {

// What an empty date field holds: the date control's zero, far in the past.
const QDate kEmptyDate(1899, 12, 30);

[[noreturn]] void warnAndAbort(const QString& text) {
    ui::messageDlg(text, ui::DialogKind::Warning, {ui::DialogButton::Ok});
    throw ui::SilentAbort();
}

void print(report::Report& report, const QString& path) {
    report::PdfDevice pdf(path);
    report.print(pdf);
}

} // namespace

AnteMortemRun::AnteMortemRun(AnteMortemDatasets& data)
    : m_data(data)
    , m_reports(data) {}

QString AnteMortemRun::run(const AnteMortemRunOptions& options) {
    const bool haveDate = options.dataAbate.isValid();
    m_data.open({options.empresa, haveDate ? options.dataAbate : kEmptyDate, options.ordenacao, 0});
    m_reports.setTravelTimeVisible(!options.ocultarTempoViagem);

    if (!haveDate)
        warnAndAbort(QStringLiteral("Por Favor, informe uma data!"));
    if (m_data.Q_Relatorio.eof())
        warnAndAbort(QStringLiteral("Não existem dados a serem exibidos para a data informada."));

    const QString folder = shell::userTempFolder();
    m_reports.imprimirResumo = options.imprimirResumo;
    print(m_reports.ppReport1, folder + kFrontPageFile);
    print(m_reports.ppReportVerso, folder + kVersoFile);
    const QStringList files{folder + kFrontPageFile, folder + kVersoFile};

    try {
        if (!session::DLLDisponivel(QString::fromLatin1(pdf::kComponentFile)) ||
            !session::DLLDisponivel(QString::fromLatin1(pdf::kToolkitFile)))
            session::InstalarDLLsPDF(false);
    } catch (...) {
        ui::messageDlg(
            QStringLiteral("É necessário Registrar as Dlls PDFSplitMerge.DLL e pdfkit.dll! Por favor, "
                           "contacte o Setor de T.I. "),
            ui::DialogKind::Error, {ui::DialogButton::Ok});
    }

    session::MesclarPDF(files, kMergedFile);
    const QString merged = folder + kMergedFile;
    session::AbrirArquivo(merged);
    return merged;
}

} // namespace kestu::reports::antemortem
