#include "U_KESTU.h"

#include "Companies.h"
#include "PdfComponents.h"
#include "ServerClock.h"
#include "SessionHandOver.h"

#include "platform/shell/ChildProcess.h"
#include "platform/shell/Shell.h"
#include "platform/shell/SpecialFolders.h"
#include "platform/shell/UserTempFolder.h"
#include "platform/ui/Application.h"

namespace kestu::session {

QString NomeEmpresa(double empresa) {
    return companyName(empresa);
}

QVariant BuscaValor(const QString& tabela, const QString& coluna, const QString& chave,
                    const QString& condicao, const QVariant& valor) {
    return lookUpValue(tabela, coluna, chave, condicao, valor);
}

QVariant EmpresaAtual() {
    return currentCompany();
}

QDateTime DataHoraServidor() {
    return serverDateTime();
}

void LerParametrosSessao(QString& parametros) {
    parametros = takeHandOverParameters();
}

QString MesclarPDF(const QStringList& arquivos, const QString& arquivoSaida) {
    return mergePdfFiles(arquivos,
                         shell::userTempFolder(ui::Application::instance().programName()) + arquivoSaida);
}

bool DLLDisponivel(const QString& dll) {
    return componentLoads(dll);
}

void InstalarDLLsPDF(bool confirmar) {
    installPdfComponents(confirmar, ui::Application::instance().dialogs());
}

void InstalarDLLsPDF(bool confirmar, ui::DialogService& dialogs) {
    installPdfComponents(confirmar, dialogs);
}

void RegistrarDLL(const QString& dll, bool registrar, bool confirmar) {
    registerComponent(dll, registrar, confirmar, ui::Application::instance().dialogs());
}

void RegistrarDLL(const QString& dll, bool registrar, bool confirmar, ui::DialogService& dialogs) {
    registerComponent(dll, registrar, confirmar, dialogs);
}

bool ExecutarComoAdministrador(const QString& programa, const QStringList& parametros,
                               std::optional<int>* codigoSaida) {
    ui::Application& application = ui::Application::instance();
    return shell::runAndWait(
        programa, parametros, [&application] { return application.keepWaiting(); }, codigoSaida);
}

bool AbrirArquivo(const QString& arquivo) {
    return shell::openExistingFile(arquivo, shell::Shell::current());
}

bool AbrirArquivo(const QString& arquivo, shell::Shell& shell) {
    return shell::openExistingFile(arquivo, shell);
}

QString PastaEspecial(int pasta) {
    return shell::specialFolder(pasta);
}

QString PastaDadosComuns() {
    return shell::specialFolder(shell::FolderCommonAppData);
}

QString DiretorioSistema() {
    return shell::systemFolder();
}

QString LocalizarRegSvr32() {
    return systemRegistrationProgram();
}

} // namespace kestu::session
