#include "U_KESTU.h"

#include "SessionSql.h"

#include "platform/db/Database.h"
#include "platform/db/Query.h"
#include "platform/pdf/ComponentRegistry.h"
#include "platform/pdf/PDFSplitMerge_TLB.h"
#include "platform/shell/AtomicFile.h"
#include "platform/shell/ChildProcess.h"
#include "platform/shell/Folders.h"
#include "platform/shell/LibraryLoader.h"
#include "platform/shell/Shell.h"
#include "platform/shell/SpecialFolders.h"
#include "platform/shell/TrustedFile.h"
#include "platform/shell/UserTempFolder.h"
#include "platform/ui/Application.h"
#include "platform/ui/Dialogs.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QThread>
#include <filesystem>
#include <stdexcept>

namespace kestu::session {

namespace {

const QString kDataBase = QStringLiteral("Data_Base");

// A query on Data_Base with the text of the connection's dialect.
void prepare(db::Query& query, const db::SqlText& text, const QString& databaseName = kDataBase) {
    query.setDatabaseName(databaseName);
    query.setSql(text.forDialect(query.database()->dialect()));
}

const QString kRegistrationProgram = QStringLiteral("kestu-regsvr");

// The registration program: the one installed beside the host program, else the first on the
// search path.
QString registrationProgram() {
    const QString beside = QDir(shell::hostExecutableDir()).filePath(kRegistrationProgram);
    if (!QFileInfo(beside).isExecutable())
        return kRegistrationProgram;
    QString why;
    const QString trusted = shell::trustedFile(beside, &why);
    if (trusted.isEmpty())
        throw std::runtime_error(QStringLiteral("%1 refused: %2").arg(beside, why).toStdString());
    return trusted;
}

// The shared component folder, where the install puts the component and its toolkit.
QString pastaComponentes() {
    return PastaDadosComuns() + QStringLiteral("/Quibrane");
}

// Releases a loaded library however the block that loaded it ends. Loading passes the trust
// check first (see shell::LibraryLoader).
class LoadedLibrary {
public:
    explicit LoadedLibrary(const QString& path)
        : m_handle(shell::LibraryLoader::load(path)) {}
    ~LoadedLibrary() { shell::LibraryLoader::release(m_handle); }
    LoadedLibrary(const LoadedLibrary&) = delete;
    LoadedLibrary& operator=(const LoadedLibrary&) = delete;
    bool loaded() const { return m_handle != nullptr; }
    bool exports(const char* name) const { return shell::LibraryLoader::symbol(m_handle, name) != nullptr; }

private:
    void* m_handle;
};

QString upperAsciiOnly(QString text) {
    for (QChar& c : text) {
        if (c >= u'a' && c <= u'z')
            c = QChar(c.unicode() - (u'a' - u'A'));
    }
    return text;
}

} // namespace

QString NomeEmpresa(double empresa) {
    if (empresa <= 0)
        return QStringLiteral("<Todas>");
    db::Query query;
    prepare(query, sql::kNomeEmpresa);
    query.bindFloat(QStringLiteral("empresa"), empresa);
    query.open();
    if (query.eof())
        return {};
    return upperAsciiOnly(query.fieldByName(QStringLiteral("NOME")).asString());
}

QVariant BuscaValor(const QString& tabela, const QString& coluna, const QString& chave,
                    const QString& condicao, const QVariant& valor) {
    db::Query query;
    query.setDatabaseName(kDataBase);
    QStringList lines{QStringLiteral("SELECT ") + coluna + QStringLiteral(" FROM ") + tabela +
                      QStringLiteral(" WHERE ") + chave + QStringLiteral(" = :1")};
    if (!condicao.isEmpty())
        lines << QStringLiteral("AND (") + condicao + u')';
    query.setSql(lines);
    query.bindString(QStringLiteral("1"), valor.isNull() ? QString() : valor.toString());
    query.open();
    if (query.eof())
        return {};
    return query.field(0).value();
}

QVariant EmpresaAtual() {
    db::Query query;
    prepare(query, sql::kGetEmpresa);
    query.open();
    const db::Field field = query.fieldByName(QStringLiteral("EMPRESA"));
    if (query.eof() || field.isNull())
        return {};
    return QVariant(qint32(field.asInteger()));
}

QDateTime DataHoraServidor() {
    db::Query query;
    prepare(query, sql::kServerClock);
    query.open();
    return query.fieldByName(QStringLiteral("Data")).asDateTime();
}

void LerParametrosSessao(QString& parametros) {
    db::Query query;
    prepare(query, sql::kReadHandOver, QStringLiteral("data_base"));
    query.open();
    QStringList lines;
    const db::Field name = query.fieldByName(QStringLiteral("name"));
    const db::Field value = query.fieldByName(QStringLiteral("c_value"));
    while (!query.eof()) {
        QString parameter = name.asString();
        parameter.remove(QStringLiteral("*BDE*"), Qt::CaseSensitive);
        lines << parameter + u'=' + value.asString();
        query.next();
    }
    query.close();
    parametros.clear();
    for (const QString& line : lines)
        parametros += line + QStringLiteral("\r\n");
    query.setSql(sql::kDeleteHandOver.forDialect(query.database()->dialect()));
    query.execSql();
}

QString MesclarPDF(const QStringList& arquivos, const QString& arquivoSaida) {
    return mergePdfFiles(arquivos, shell::userTempFolder() + arquivoSaida);
}

QString mergePdfFiles(const QStringList& files, const QString& outputPath) {
    pdf::TCPDFSplitMergeObj component(nullptr);
    component.Merge(files.join(u'|'), outputPath);
    return outputPath;
}

bool DLLDisponivel(const QString& dll) {
    // A bare name is the file the install puts in the shared component folder.
    const QString path = dll.contains(u'/') ? dll : QDir(pastaComponentes()).filePath(dll);
    return LoadedLibrary(path).loaded();
}

void InstalarDLLsPDF(bool confirmar) {
    InstalarDLLsPDF(confirmar, ui::Application::instance().dialogs());
}

void InstalarDLLsPDF(bool confirmar, ui::DialogService& dialogs) {
    const QDir origem(shell::hostExecutableDir());
    const QString compartilhada = pastaComponentes();
    std::error_code erro;
    std::filesystem::create_directories(QFile::encodeName(compartilhada).toStdString(), erro);
    if (erro)
        throw std::runtime_error(QStringLiteral("Cannot create the component folder %1: %2")
                                     .arg(compartilhada, QString::fromLocal8Bit(erro.message()))
                                     .toStdString());
    const QDir destino(compartilhada);
    // The toolkit keeps its name: the component looks for "pdfkit.dll" beside itself, and here
    // letter case tells files apart.
    for (const char* arquivo : {pdf::kComponentFile, pdf::kToolkitFile}) {
        const QString nome = QString::fromLatin1(arquivo);
        if (QFileInfo(destino.filePath(nome)).exists())
            continue;
        // The copy becomes code this user trusts: only a source nobody else can change is copied.
        QString motivo;
        const QString fonte = shell::trustedFile(origem.filePath(nome), &motivo);
        if (fonte.isEmpty())
            throw std::runtime_error(QStringLiteral("Cannot install %1: %2").arg(nome, motivo).toStdString());
        QFile entrada(fonte);
        if (!entrada.open(QIODevice::ReadOnly))
            throw std::runtime_error(
                QStringLiteral("Cannot read %1: %2").arg(fonte, entrada.errorString()).toStdString());
        const QByteArray conteudo = entrada.readAll();
        if (entrada.error() != QFileDevice::NoError)
            throw std::runtime_error(
                QStringLiteral("Cannot read %1: %2").arg(fonte, entrada.errorString()).toStdString());
        shell::writeFileAtomically(destino.filePath(nome), conteudo);
    }
    RegistrarDLL(destino.filePath(QString::fromLatin1(pdf::kComponentFile)), true, confirmar, dialogs);
}

void RegistrarDLL(const QString& dll, bool registrar, bool confirmar) {
    RegistrarDLL(dll, registrar, confirmar, ui::Application::instance().dialogs());
}

void RegistrarDLL(const QString& dll, bool registrar, bool confirmar, ui::DialogService& dialogs) {
    try {
        {
            // Refused code is a failure to tell, not a library that merely does not load.
            QString motivo;
            if (QFileInfo::exists(dll) && shell::trustedLibrary(dll, &motivo).isEmpty())
                throw std::runtime_error(QStringLiteral("refused: %1").arg(motivo).toStdString());
            const LoadedLibrary biblioteca(dll);
            if (!biblioteca.loaded())
                return;
            if (biblioteca.exports("DllRegisterServer")) {
                const QString programa = registrationProgram();
                std::optional<int> saida;
                if (!ExecutarComoAdministrador(
                        programa, {registrar ? QStringLiteral("/s") : QStringLiteral("/u"), dll}, &saida))
                    throw std::runtime_error(QStringLiteral("The registration program %1 cannot be started")
                                                 .arg(programa)
                                                 .toStdString());
                // A registration that failed is never confirmed.
                if (saida != 0)
                    throw std::runtime_error(
                        (saida ? QStringLiteral("The registration program %1 ended with code %2")
                                     .arg(programa)
                                     .arg(*saida)
                               : QStringLiteral("The registration program %1 did not finish").arg(programa))
                            .toStdString());
            }
        }
        if (confirmar)
            ui::messageDlg(dialogs, QStringLiteral("DLL %1 registrada com sucesso!").arg(dll),
                           ui::DialogKind::Information, {ui::DialogButton::Ok});
    } catch (const std::exception& e) {
        ui::messageDlg(dialogs,
                       QStringLiteral("Atenção não foi possível registrar a DLL %1").arg(dll) + u'\r' +
                           QString::fromUtf8(e.what()),
                       ui::DialogKind::Error, {ui::DialogButton::Ok});
    }
}

bool ExecutarComoAdministrador(const QString& programa, const QStringList& parametros,
                               std::optional<int>* codigoSaida) {
    if (codigoSaida)
        codigoSaida->reset();
    const std::unique_ptr<shell::ChildProcess> processo = shell::ChildProcess::start(programa, parametros);
    if (!processo)
        return false;
    ui::Application& aplicacao = ui::Application::instance();
    for (;;) {
        aplicacao.processMessages();
        if (!processo->running() || aplicacao.isTerminating())
            break;
        QThread::msleep(5);
    }
    if (codigoSaida)
        *codigoSaida = processo->exitCode();
    return true;
}

bool AbrirArquivo(const QString& arquivo) {
    return AbrirArquivo(arquivo, shell::Shell::current());
}

bool AbrirArquivo(const QString& arquivo, shell::Shell& shell) {
    if (!QFileInfo::exists(arquivo))
        return false;
    shell.openFile(arquivo);
    return true;
}

QString PastaEspecial(int pasta) {
    return shell::specialFolder(pasta);
}

QString PastaDadosComuns() {
    return PastaEspecial(shell::FolderCommonAppData);
}

QString DiretorioSistema() {
    return shell::systemFolder();
}

QString LocalizarRegSvr32() {
    // The process's working folder is the host's; looking by full path leaves it alone.
    const QString programa = DiretorioSistema() + u'/' + kRegistrationProgram;
    return QFileInfo::exists(programa) ? programa : QString();
}

} // namespace kestu::session
