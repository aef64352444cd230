// The report window's run services: the application object's dialogs, the current shell, the
// installed merge component and the program name of the application object (see
// AnteMortemRunServices::desktop()). Apart from the run itself, which needs no screen.

#include "AnteMortemRun.h"

#include "pdfmerge/PdfMergeService.h"
#include "platform/shell/Shell.h"
#include "platform/system/UserTempFolder.h"
#include "platform/ui/Application.h"
#include "platform/ui/Dialogs.h"
#include "session/InstallationSettings.h"

#include <QClipboard>
#include <QDir>
#include <QGuiApplication>

namespace kestu::reports::antemortem {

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
    bool openFile(const QString& path, const OpenFailed& onFailure) override {
        return shell::Shell::current().openFile(path, onFailure);
    }
    bool startProgram(const QString& program, const QStringList& arguments) override {
        return shell::Shell::current().startProgram(program, arguments);
    }
};

// The person is told where the document is, and may take its path along.
void tellDocumentNotOpened(const QString& document, const QString& why) {
    const QString path = QDir::toNativeSeparators(document);
    const ui::DialogButton answer = ui::messageDlg(
        QStringLiteral(
            "O documento não pôde ser aberto no visualizador de PDF.\n\nEle foi gravado em:\n%1\n\n"
            "Deseja copiar o caminho do arquivo para a área de transferência?\n\n(%2)")
            .arg(path, why),
        ui::DialogKind::Warning, {ui::DialogButton::Yes, ui::DialogButton::No});
    if (answer == ui::DialogButton::Yes)
        QGuiApplication::clipboard()->setText(path);
}

} // namespace

AnteMortemRunServices AnteMortemRunServices::desktop() {
    static ApplicationDialogs dialogs;
    static CurrentShell shell;
    static pdfmerge::ComponentPdfMerge component;
    AnteMortemRunServices services{
        dialogs, shell, component,
        [] { return system::userTempFolder(ui::Application::instance().programName()); },
        [] {
            return QDate::currentDate();
        }};
    services.notOpened = tellDocumentNotOpened;
    // Read at each run, so that a plant that sets up its certificate need not restart the host.
    services.signature = [] {
        return signatureSettings(session::InstallationSettings::load());
    };
    services.creator = [] {
        return ui::Application::instance().programName();
    };
    return services;
}

} // namespace kestu::reports::antemortem
