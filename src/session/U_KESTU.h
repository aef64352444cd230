#pragma once

// The suite's common routines under the fixed names the host's code knows them by. Each only
// forwards to the module of its idea, whose header describes it: Companies.h, ServerClock.h and
// SessionHandOver.h here, pdfmerge/PdfComponents.h beside the merge service, the shell layer
// (platform/shell) for programs and the system layer (platform/system) for files and folders. The
// library's own modules call those headers, never these names.

#include <QDateTime>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <optional>

namespace kestu::ui {
class DialogService;
}
namespace kestu::shell {
class Shell;
}

namespace kestu::session {

// Companies.h
QString NomeEmpresa(double company); // companyName
QVariant BuscaValor(const QString& table, const QString& column, const QString& keyColumn,
                    const QString& condition, const QVariant& key); // lookUpValue
QVariant EmpresaAtual();                                            // currentCompany

// ServerClock.h: serverDateTime.
QDateTime DataHoraServidor();

// pdfmerge/PdfComponents.h: mergePdfFiles, into the file of that name in the user's temporary
// folder; returns its full path.
QString MesclarPDF(const QStringList& files, const QString& outputName);
// componentLoads
bool DLLDisponivel(const QString& library);
// installPdfComponents, its messages through the application object's dialog service or the one
// given.
void InstalarDLLsPDF(bool confirm);
void InstalarDLLsPDF(bool confirm, ui::DialogService& dialogs);
// registerComponent, the same way.
void RegistrarDLL(const QString& library, bool registering, bool confirm);
void RegistrarDLL(const QString& library, bool registering, bool confirm, ui::DialogService& dialogs);
// systemRegistrationProgram
QString LocalizarRegSvr32();

// Starts the program with these arguments, each passed as it is (no command interpreter), and
// waits for it while the GUI thread keeps processing its events, until it ends or the
// application terminates. False when it cannot be started. There is no elevation here: the
// program runs with the user's own rights. exitCode, when given, receives the program's exit
// code (empty when it did not end or its code could not be read).
bool ExecutarComoAdministrador(const QString& program, const QStringList& arguments,
                               std::optional<int>* exitCode = nullptr);

// Opens an existing file (links followed) with the desktop's program for it; true whatever the
// desktop answers. False, and nothing opened, when there is no such file.
bool AbrirArquivo(const QString& path);
// The same through a given shell instead of the current one.
bool AbrirArquivo(const QString& path, shell::Shell& shell);

// A special folder by its number (see system::SpecialFolder), not created; empty when unknown.
QString PastaEspecial(int number);
// The common application-data folder (number 35).
QString PastaDadosComuns();
// The folder of the system's programs.
QString DiretorioSistema();

// SessionHandOver.h: takeHandOverParameters, into parameters.
void LerParametrosSessao(QString& parameters);

} // namespace kestu::session
