#pragma once

// The common routines under the names the library's callers know them by; each forwards to the
// module of its idea: Companies, ServerClock and SessionHandOver here, PdfComponents beside the
// merge service, the shell layer (platform/shell) for programs and the system layer
// (platform/system) for files and folders. Each database routine runs its own query on Data_Base
// and releases it before returning; database errors reach the caller as exceptions.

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

// The company's name in capitals (only a–z are raised), "<Todas>" for a code of 0 or less, the
// empty text when there is no such company.
QString NomeEmpresa(double company);

// The value of column in the row of table whose key column equals key (bound as text, null as
// the empty text), with an extra condition when not empty; null without a row. Table, column and
// condition are fixed texts of the caller, never user input.
QVariant BuscaValor(const QString& table, const QString& column, const QString& keyColumn,
                    const QString& condition, const QVariant& key);

// The session's current company (a 32-bit integer; null when the session has none).
QVariant EmpresaAtual();

// The database server's date and time.
QDateTime DataHoraServidor();

// Merges the PDF files, pages in list order, into the file of that name in the user's temporary
// folder, through the PDF merge component; returns its full path. A component that is missing
// or fails throws pdf::ComError and nothing is written.
QString MesclarPDF(const QStringList& files, const QString& outputName);

// True when the library at that path passes the trust check and can be loaded; it is released
// again. A bare name is the file of that name in the shared component folder, where
// InstalarDLLsPDF puts it.
bool DLLDisponivel(const QString& library);

// Copies the PDF merge component and its toolkit from the host program's folder into the shared
// component folder (files already there stay as they are) and registers the component there.
// Throws std::runtime_error naming the folder or file when the folder cannot be made, a source
// does not pass the trust check or a copy cannot be written.
void InstalarDLLsPDF(bool confirm);
// The same with its messages through the given dialog service.
void InstalarDLLsPDF(bool confirm, ui::DialogService& dialogs);

// Registers (or unregisters) a component library through the registration program, when the
// library loads (after the trust check) and has registration entry points; a library that does
// not load is skipped silently. With confirm, says "DLL … registrada com sucesso!" unless the
// program could not be started or did not end with code 0, which is a failure. Never throws: a
// failure is shown as an error message.
void RegistrarDLL(const QString& library, bool registering, bool confirm);
void RegistrarDLL(const QString& library, bool registering, bool confirm, ui::DialogService& dialogs);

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
// The registration program in the system's folder, or the empty text when it is not there.
QString LocalizarRegSvr32();

// Reads the session hand-over rows as "NAME=value" lines (each ended by CR LF, the marker
// removed from the name) and deletes them.
void LerParametrosSessao(QString& parameters);

} // namespace kestu::session
