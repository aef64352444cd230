/*
 * Binds the host's fixed names to the modules that do the work; a body here adds no logic beyond
 * choosing the collaborators. Where the caller passes no dialog service or shell, the application
 * object or the current shell supplies it, and the overloads that take one hand it on unchanged.
 * The application object also gives the program name for the temporary folder and keeps events
 * moving during a wait.
 */
#include "U_KESTU.h"

#include "Companies.h"
#include "ServerClock.h"
#include "SessionHandOver.h"
#include "pdfmerge/PdfComponents.h"

#include "platform/shell/Shell.h"
#include "platform/system/ChildProcess.h"
#include "platform/system/SpecialFolders.h"
#include "platform/system/UserTempFolder.h"
#include "platform/ui/Application.h"

namespace kestu::session {

QString NomeEmpresa(double company) {
    return companyName(company);
}

QVariant BuscaValor(const QString& table, const QString& column, const QString& keyColumn,
                    const QString& condition, const QVariant& key) {
    return lookUpValue(table, column, keyColumn, condition, key);
}

QVariant EmpresaAtual() {
    return currentCompany();
}

QDateTime DataHoraServidor() {
    return serverDateTime();
}

// Replaces the whole text; if the read throws, the assignment is not reached and the caller's
// string stays as it was.
void LerParametrosSessao(QString& parameters) {
    parameters = takeHandOverParameters();
}

// Folder and name are joined with no separator between them, so the folder's text has to end in
// one already.
QString MesclarPDF(const QStringList& files, const QString& outputName) {
    return pdfmerge::mergePdfFiles(files, system::userTempFolder(ui::Application::instance().programName()) +
                                              outputName);
}

bool DLLDisponivel(const QString& library) {
    return pdfmerge::componentLoads(library);
}

void InstalarDLLsPDF(bool confirm) {
    pdfmerge::installPdfComponents(confirm, ui::Application::instance().dialogs());
}

void InstalarDLLsPDF(bool confirm, ui::DialogService& dialogs) {
    pdfmerge::installPdfComponents(confirm, dialogs);
}

void RegistrarDLL(const QString& library, bool registering, bool confirm) {
    pdfmerge::registerComponent(library, registering, confirm, ui::Application::instance().dialogs());
}

void RegistrarDLL(const QString& library, bool registering, bool confirm, ui::DialogService& dialogs) {
    pdfmerge::registerComponent(library, registering, confirm, dialogs);
}

bool ExecutarComoAdministrador(const QString& program, const QStringList& arguments,
                               std::optional<int>* exitCode) {
    ui::Application& application = ui::Application::instance();
    // The callback is asked during the wait whether to go on, which is how the application's
    // termination ends it early.
    return system::runAndWait(
        program, arguments, [&application] { return application.keepWaiting(); }, exitCode);
}

bool AbrirArquivo(const QString& path) {
    return shell::openExistingFile(path, shell::Shell::current());
}

bool AbrirArquivo(const QString& path, shell::Shell& shell) {
    return shell::openExistingFile(path, shell);
}

QString PastaEspecial(int number) {
    return system::specialFolder(number);
}

QString PastaDadosComuns() {
    return system::specialFolder(system::FolderCommonAppData);
}

QString DiretorioSistema() {
    return system::systemFolder();
}

QString LocalizarRegSvr32() {
    return pdfmerge::systemRegistrationProgram();
}

} // namespace kestu::session
