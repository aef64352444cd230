#include "AnteMortemRun.h"

#include "platform/report/FontFile.h"
#include "platform/report/Fonts.h"
#include "platform/report/PdfDevice.h"
#include "platform/shell/AtomicFile.h"
#include "platform/shell/FolderLock.h"
#include "platform/shell/PhaseTimer.h"
#include "platform/shell/Shell.h"
#include "platform/shell/UserTempFolder.h"
#include "platform/ui/Application.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/SilentAbort.h"
#include "session/PdfMergeService.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace kestu::reports::antemortem {

const QString AnteMortemRun::kFrontPageFile = QStringLiteral("relatorio.pdf");
const QString AnteMortemRun::kVersoFile = QStringLiteral("verso.pdf");
const QString AnteMortemRun::kMergedFile = QStringLiteral("AnteMortem.pdf");

namespace {

// What an empty date field holds: the date control's zero, far in the past.
const QDate kEmptyDate(1899, 12, 30);

// The document is dated with the slaughter day it covers, so the same day gives the same bytes.
void print(report::Report& report, const QString& path, const QDate& day) {
    report::PdfDevice pdf(path);
    pdf.setDocumentDate(day);
    pdf.setCreator(ui::Application::instance().programName());
    report.print(pdf);
}

// Sets up every font a layout draws with (its measures and its file), so that a timed run shows
// the font set-up as a phase of its own instead of inside the first page.
void prepareFonts(const report::ReportLayout& layout) {
    auto prepare = [](const report::Band& band) {
        for (const report::Element& element : band.elements) {
            if (const auto* text = std::get_if<report::TextElement>(&element)) {
                report::Fonts::metrics(text->font);    // the layout's measures
                report::FontFile::forFont(text->font); // the file the PDF embeds
            } else if (const auto* sub = std::get_if<report::SubReportElement>(&element); sub && sub->layout)
                prepareFonts(*sub->layout);
        }
    };
    for (const std::optional<report::Band>* band :
         {&layout.title, &layout.pageHeader, &layout.detail, &layout.pageFooter, &layout.summary})
        if (*band)
            prepare(**band);
    for (const report::Group& group : layout.groups) {
        prepare(group.header);
        prepare(group.footer);
    }
}

// A run killed while writing leaves its files' fresh names behind (".NAME.<random>", see
// shell::AtomicFile); the next run removes them. Under the folder's lock no other run of this
// user is writing any of them.
void removeLeftovers(const QString& folder) {
    const QDir dir(folder);
    for (const QString& name :
         {AnteMortemRun::kFrontPageFile, AnteMortemRun::kVersoFile, AnteMortemRun::kMergedFile})
        for (const QString& left :
             dir.entryList({u'.' + name + QStringLiteral(".*")}, QDir::Files | QDir::Hidden | QDir::System))
            QFile::remove(dir.filePath(left));
}

void copyDocument(const QString& from, const QString& to) {
    shell::writeFileAtomically(to, shell::readWholeFile(from));
}

} // namespace

namespace {

// The application object's dialog service and the current shell as they are at each call, so a
// window made before a service was installed still uses it.
class ApplicationDialogs : public ui::DialogService {
public:
    ui::DialogButton message(const ui::DialogRequest& request) override {
        return ui::Application::instance().dialogs().message(request);
    }
    bool setUpPrinter(QPrinter& printer, bool pageRangeChoice) override {
        return ui::Application::instance().dialogs().setUpPrinter(printer, pageRangeChoice);
    }
};

class CurrentShell : public shell::Shell {
public:
    bool openFile(const QString& path) override { return shell::Shell::current().openFile(path); }
    bool startProgram(const QString& program, const QStringList& arguments) override {
        return shell::Shell::current().startProgram(program, arguments);
    }
};

} // namespace

AnteMortemRunServices AnteMortemRunServices::desktop() {
    static ApplicationDialogs dialogs;
    static CurrentShell shell;
    static session::ComponentPdfMerge component;
    return {dialogs, shell, component,
            [] { return shell::userTempFolder(ui::Application::instance().programName()); },
            [] {
                return QDate::currentDate();
            }};
}

AnteMortemRun::AnteMortemRun(AnteMortemDatasets& data, AnteMortemRunServices services)
    : m_data(data)
    , m_services(std::move(services))
    , m_reports(data) {
    const auto today = m_services.today;
    m_reports.ppReport1.setClock(today);
    m_reports.ppReportVerso.setClock(today);
}

void AnteMortemRun::warnAndAbort(const QString& text) {
    ui::messageDlg(m_services.dialogs, text, ui::DialogKind::Warning, {ui::DialogButton::Ok});
    throw ui::SilentAbort();
}

QString AnteMortemRun::run(const AnteMortemRunParameters& parameters, const QString& copyTo) {
    const bool haveDate = parameters.date.isValid();
    m_data.open({parameters.company, haveDate ? parameters.date : kEmptyDate, parameters.order, 0});
    m_reports.setTravelTimeVisible(!parameters.hideTravelTime);
    shell::PhaseTimer::mark("queries");

    if (!haveDate)
        warnAndAbort(QStringLiteral("Por Favor, informe uma data!"));
    if (m_data.Q_Relatorio.eof())
        warnAndAbort(QStringLiteral("Não existem dados a serem exibidos para a data informada."));

    const QString folder = m_services.temporaryFolder();
    // The three file names are fixed: another run of this user waits here until this one has
    // written, merged, delivered and handed over its document.
    const shell::FolderLock lock(folder, m_services.lockWaitMs, [this, &folder] {
        if (m_services.waiting)
            m_services.waiting(folder);
    });
    removeLeftovers(folder);
    m_reports.printSummary = parameters.printSummary;
    if (shell::PhaseTimer::isOn()) {
        prepareFonts(m_reports.ppReport1.layout());
        prepareFonts(m_reports.ppReportVerso.layout());
        shell::PhaseTimer::mark("fonts");
    }
    print(m_reports.ppReport1, folder + kFrontPageFile, parameters.date);
    shell::PhaseTimer::mark("front");
    print(m_reports.ppReportVerso, folder + kVersoFile, parameters.date);
    shell::PhaseTimer::mark("verso");
    const QStringList files{folder + kFrontPageFile, folder + kVersoFile};

    try {
        if (!m_services.pdfMerge.available())
            m_services.pdfMerge.install(m_services.dialogs);
    } catch (...) {
        ui::messageDlg(
            m_services.dialogs,
            QStringLiteral("É necessário Registrar as Dlls PDFSplitMerge.DLL e pdfkit.dll! Por favor, "
                           "contacte o Setor de T.I. "),
            ui::DialogKind::Error, {ui::DialogButton::Ok});
    }

    const QString merged = m_services.pdfMerge.merge(files, folder, kMergedFile);
    shell::PhaseTimer::mark("merge");
    if (!copyTo.isEmpty() && QFileInfo(copyTo).absoluteFilePath() != QFileInfo(merged).absoluteFilePath())
        copyDocument(merged, copyTo);
    shell::openExistingFile(merged, m_services.shell);
    return merged;
}

} // namespace kestu::reports::antemortem
