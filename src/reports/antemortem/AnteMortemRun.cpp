#include "AnteMortemRun.h"

#include "pdfmerge/PdfMergeService.h"
#include "platform/db/Database.h"
#include "platform/db/DatabaseError.h"
#include "platform/i18n/LanguageDispatcher.h"
#include "platform/pdfwrite/PdfDevice.h"
#include "platform/shell/Shell.h"
#include "platform/system/AtomicFile.h"
#include "platform/system/AuditLog.h"
#include "platform/system/FolderLock.h"
#include "platform/system/PhaseTimer.h"
#include "platform/system/SystemError.h"
#include "platform/system/TrustedFile.h"
#include "platform/system/UserTempFolder.h"
#include "platform/system/ViewerFile.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/SilentAbort.h"
#include "platform/ui/UserError.h"
#include "session/InstallationSettings.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
#include <array>
#include <cerrno>
#include <ctime>
#include <dirent.h>
#include <fcntl.h>
#include <future>
#include <stdexcept>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

namespace kestu::reports::antemortem {

const QString AnteMortemRun::kFrontPageFile = QStringLiteral("relatorio.pdf");
const QString AnteMortemRun::kVersoFile = QStringLiteral("verso.pdf");
const QString AnteMortemRun::kMergedFile = QStringLiteral("AnteMortem.pdf");
const QString AnteMortemRun::kViewerFolder = QStringLiteral("viewer");

namespace {

// The document is dated with the slaughter day it covers, so the same day gives the same bytes.
// Runs one step of the run. A failure of the library's own becomes the message the user reads,
// with the failure's text as its technical detail; the database's errors (which the error window
// has the host translate), the silent abort and failures already worded for the user pass as they
// are.
template <class Step> auto tellingTheUser(const QString& message, Step&& step) -> decltype(step()) {
    try {
        return step();
    } catch (const ui::SilentAbort&) {
        throw;
    } catch (const db::DatabaseError&) {
        throw;
    } catch (const ui::UserError&) {
        throw;
    } catch (const std::exception& e) {
        throw ui::UserError(message, QString::fromUtf8(e.what()));
    }
}

// Renders the report to a fresh file beside path, written whole but not yet in place.
std::unique_ptr<system::AtomicFile> print(report::Report& report, const QString& path, const QDate& day,
                                          const QString& creator, const report::DocumentRecord& record) {
    report::PdfDevice pdf(path);
    pdf.setDocumentDate(day);
    pdf.setCreator(creator);
    pdf.setRecord(record);
    pdf.setPlacedByCaller(true);
    report.print(pdf);
    return pdf.takeWritten();
}

// A document written whole and being put in place (flushed to disk and renamed over its name) on a
// thread of its own, so that the run goes on meanwhile; the wait for the disk is not the run's.
// finish() waits and fails as writing the file would have; the previous file stays until then.
class Placing {
public:
    explicit Placing(std::unique_ptr<system::AtomicFile> file)
        : m_file(std::move(file))
        , m_placed(std::async(std::launch::async, [file = m_file.get()] { return file->commit(); })) {}
    Placing(const Placing&) = delete;
    Placing& operator=(const Placing&) = delete;
    ~Placing() {
        if (m_placed.valid())
            m_placed.wait();
    }

    void finish() {
        if (!m_placed.get())
            throw report::DeviceError(QStringLiteral("Cannot write %1: %2")
                                          .arg(m_file->fileName(), m_file->errorString())
                                          .toStdString());
    }

private:
    std::unique_ptr<system::AtomicFile> m_file;
    std::future<bool> m_placed;
};

// What the document says of itself: the form, the inspection service's numbers and the slaughter
// day it covers, and the company when the run is of one company only.
report::DocumentRecord documentRecord(AnteMortemDatasets& data, const AnteMortemParameters& parameters) {
    const db::Query& lots = data.Q_Relatorio;
    const QString day = parameters.day().toString(QStringLiteral("dd/MM/yyyy"));
    report::DocumentRecord record;
    record.title = data.documentTitle(parameters);
    record.subject = QStringLiteral("Relatório de inspeção ante mortem do abate de %1").arg(day);
    if (parameters.company != 0 && lots.fieldIndex(QStringLiteral("EMPRESA")) >= 0)
        record.author = lots.fieldByName(QStringLiteral("EMPRESA")).asString().trimmed();
    return record;
}

// A run killed while writing leaves its files' fresh names behind (".NAME.<random>", see
// system::AtomicFile); the next run removes them. Under the folder's lock no other run of this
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
    system::writeFileAtomically(to, system::readWholeFile(from));
}

// The names of the documents handed to the viewer: "AnteMortem-DATE-RANDOM.pdf".
const QByteArray kViewerFilePrefix = QByteArrayLiteral("AnteMortem-");
const QByteArray kViewerFileSuffix = QByteArrayLiteral(".pdf");

// Removes the documents handed to the viewer more than the bound ago. Under the folder's lock no
// other run of this user is handing one over.
void removeOldViewerFiles(const QString& folder) {
    system::removeOldViewerFiles(folder, AnteMortemRun::kViewerFolder, kViewerFilePrefix, kViewerFileSuffix,
                                 AnteMortemRun::kViewerFileLifeSeconds);
}

// Puts the merged document in the viewer folder under a new name of this run's own. No later run
// writes to that file: they put their documents in place under fresh names.
QString handOverDocument(const QString& folder, const QString& merged, const QDate& day) {
    return system::handOverToViewer(folder, AnteMortemRun::kViewerFolder, merged,
                                    kViewerFilePrefix + day.toString(Qt::ISODate).toLatin1() + '-',
                                    kViewerFileSuffix);
}

// The database a dataset reads, as messages name it: its connection string without any password.
QString databaseOf(const db::Query& query) {
    try {
        if (db::Database* database = query.database(); database && database->isConnected())
            return database->connection().description();
    } catch (const std::exception&) {
    }
    return {};
}

// The audit line of a document made: whose, of which database and day, with which options, its
// hash and where it was written.
void auditDocument(const db::Query& lots, const AnteMortemParameters& parameters, const QString& merged,
                   const QString& copyTo, const QString& signer) {
    QString written = merged;
    if (!copyTo.isEmpty())
        written += u' ' + copyTo;
    system::audit(QStringLiteral("document made"),
                  {{QStringLiteral("database"), databaseOf(lots)},
                   {QStringLiteral("date"), parameters.day().toString(Qt::ISODate)},
                   {QStringLiteral("company"), auditCompany(parameters)},
                   {QStringLiteral("options"), auditOptions(parameters)},
                   {QStringLiteral("sha256"), system::fileSha256(merged)},
                   {QStringLiteral("signed"), signer.isEmpty() ? QStringLiteral("no") : signer},
                   {QStringLiteral("written"), written}});
}

// What the person reads when the document cannot be signed, in the session's language
// (Portuguese, Spanish, English).
QString signingRefusal(std::optional<signature::Problem> problem) {
    using signature::Problem;
    const auto texts = [&]() -> std::array<const char*, 3> {
        if (!problem)
            return {"Não foi possível ler a configuração da assinatura digital.",
                    "No fue posible leer la configuración de la firma digital.",
                    "The digital signature settings cannot be read."};
        switch (*problem) {
        case Problem::Unreadable:
            return {"Não foi possível ler o certificado digital ou o arquivo da sua senha.",
                    "No fue posible leer el certificado digital o el archivo de su contraseña.",
                    "The digital certificate or its password file cannot be read."};
        case Problem::OthersMayRead:
            return {
                "O certificado digital ou o arquivo da sua senha pode ser lido por outros usuários.",
                "El certificado digital o el archivo de su contraseña puede ser leído por otros usuarios.",
                "Other users can read the digital certificate or its password file."};
        case Problem::NotPkcs12:
            return {"O arquivo do certificado digital não é um certificado PKCS#12 (.pfx, .p12).",
                    "El archivo del certificado digital no es un certificado PKCS#12 (.pfx, .p12).",
                    "The digital certificate file is not a PKCS#12 certificate (.pfx, .p12)."};
        case Problem::WrongPassword:
            return {"A senha não abre o certificado digital.",
                    "La contraseña no abre el certificado digital.",
                    "The password does not open the digital certificate."};
        case Problem::NoKey:
            return {"O arquivo do certificado digital não contém a chave privada.",
                    "El archivo del certificado digital no contiene la clave privada.",
                    "The digital certificate file holds no private key."};
        case Problem::SeveralKeys:
            return {"O arquivo do certificado digital contém mais de uma chave privada.",
                    "El archivo del certificado digital contiene más de una clave privada.",
                    "The digital certificate file holds more than one private key."};
        case Problem::KeyMismatch:
            return {"A chave privada não corresponde ao certificado digital.",
                    "La clave privada no corresponde al certificado digital.",
                    "The private key does not belong to the digital certificate."};
        case Problem::Expired:
            return {"O certificado digital está vencido.", "El certificado digital está vencido.",
                    "The digital certificate has expired."};
        case Problem::NotYetValid:
            return {"O certificado digital ainda não é válido.",
                    "El certificado digital todavía no es válido.",
                    "The digital certificate is not valid yet."};
        case Problem::KeyUsage:
            return {"O certificado digital não permite assinar documentos.",
                    "El certificado digital no permite firmar documentos.",
                    "The digital certificate does not allow signing."};
        case Problem::KeyType:
            return {"A chave do certificado digital não é RSA nem ECDSA.",
                    "La clave del certificado digital no es RSA ni ECDSA.",
                    "The digital certificate's key is neither RSA nor ECDSA."};
        case Problem::Document:
            break;
        }
        return {"Não foi possível assinar o documento.", "No fue posible firmar el documento.",
                "The document cannot be signed."};
    }();
    const std::array<const char*, 3> after = {
        " O relatório não foi gerado. Por favor, contacte o Setor de T.I.",
        " El informe no fue generado. Por favor, contacte al Sector de T.I.",
        " The report was not made. Please contact the IT department."};
    const i18n::LanguageDispatcher* dispatcher = i18n::LanguageDispatcher::main();
    const int language = dispatcher ? dispatcher->activeLanguage() : i18n::LanguageDispatcher::Portuguese;
    const size_t column = language >= 1 && language <= 3 ? size_t(language - 1) : 0;
    return QString::fromUtf8(texts[column]) + QString::fromUtf8(after[column]);
}

// The signature set-up could not be read at all.
struct UnreadableSignatureSettings : std::runtime_error {
    using std::runtime_error::runtime_error;
};

} // namespace

signature::SignatureSettings signatureSettings(const session::InstallationSettings& settings) {
    return {settings.signatureCertificate, settings.signaturePasswordFile, settings.signatureReason,
            settings.signatureLocation};
}

AnteMortemRun::AnteMortemRun(AnteMortemDatasets& data, AnteMortemRunServices services)
    : m_data(data)
    , m_services(std::move(services))
    , m_reports(data) {
    const auto today = m_services.today;
    m_reports.ppReport1.setClock(today);
    m_reports.ppReportVerso.setClock(today);
}

QString AnteMortemRun::mergePages(const QStringList& files, const QString& folder, const QString& name) {
    return tellingTheUser(
        QStringLiteral("Não foi possível mesclar as páginas do relatório em %1.").arg(kMergedFile), [&] {
            try {
                return m_services.pdfMerge.merge(files, folder, name);
            } catch (const pdfmerge::MergeError& e) {
                if (!e.notInstalled())
                    throw;
                throw ui::UserError(QStringLiteral("O componente de mesclagem de PDF (PDFSplitMerge.DLL) "
                                                   "não está instalado. Por favor, contacte o Setor de T.I."),
                                    QString::fromUtf8(e.what()));
            }
        });
}

void AnteMortemRun::warnAndAbort(const QString& text, bool nothingToRender) {
    ui::messageDlg(m_services.dialogs, text, ui::DialogKind::Warning, {ui::DialogButton::Ok});
    if (nothingToRender)
        throw NothingToRender();
    throw ui::SilentAbort();
}

QString AnteMortemRun::run(const AnteMortemParameters& parameters, const QString& copyTo) {
    // The merge component is checked, and loaded with its toolkit, while the queries run and the
    // pages are rendered: loading the toolkit's libraries is most of what the merge costs besides
    // merging. A run that stops before the merge waits for the check to end.
    std::future<bool> componentChecked =
        std::async(std::launch::async, [&merge = m_services.pdfMerge] { return merge.available(); });
    // So is the plant's signer (reading a PKCS#12 file takes a few key derivations). Its verdict
    // is taken before anything is written: a document that cannot be signed is not made at all.
    const QDateTime signingTime = m_services.now ? m_services.now() : QDateTime::currentDateTimeUtc();
    std::future<std::optional<signature::Signer>> signerLoaded =
        std::async(std::launch::async, [this, signingTime] { return loadSigner(signingTime); });
    m_dataRead = false;
    m_data.open(parameters);
    m_dataRead = true;
    m_reports.setTravelTimeVisible(!parameters.hideTravelTime);
    system::PhaseTimer::mark("queries");

    if (!parameters.date)
        warnAndAbort(QStringLiteral("Por Favor, informe uma data!"));
    const QDate day = parameters.day();
    if (m_data.Q_Relatorio.eof())
        warnAndAbort(QStringLiteral("Não existem dados a serem exibidos para a data informada."), true);

    std::optional<signature::Signer> signer;
    try {
        signer = signerLoaded.get();
    } catch (const signature::SignatureError& e) {
        signingFailed(parameters, e.problem(), QString::fromUtf8(e.what()));
    } catch (const UnreadableSignatureSettings& e) {
        signingFailed(parameters, std::nullopt, QString::fromUtf8(e.what()));
    }

    const QString folder = tellingTheUser(
        QStringLiteral("Não foi possível usar a pasta temporária do usuário para o relatório."),
        [this] { return m_services.temporaryFolder(); });
    // The three file names are fixed: another run of this user waits here until this one has
    // written, merged, delivered and handed over its document.
    const system::FolderLock lock = lockFolder(folder);
    removeLeftovers(folder);
    removeOldViewerFiles(folder);
    m_reports.printSummary = parameters.printSummary;
    if (system::PhaseTimer::isOn()) {
        m_reports.ppReport1.prepareFonts();
        m_reports.ppReportVerso.prepareFonts();
        system::PhaseTimer::mark("fonts");
    }
    const report::DocumentRecord record = documentRecord(m_data, parameters);
    // What a printer or a preview names the document, as the merged PDF is titled.
    m_reports.ppReport1.setTitle(record.title);
    const QStringList files = writePages(folder, day, record, componentChecked);
    QString merged;
    if (signer) {
        const QByteArray pages = mergeInMemory(files);
        system::PhaseTimer::mark("merge");
        merged = signDocument(*signer, pages, folder, parameters, signingTime);
        system::PhaseTimer::mark("sign");
    } else {
        merged = mergePages(files, folder, kMergedFile);
        system::PhaseTimer::mark("merge");
    }
    if (!copyTo.isEmpty() && QFileInfo(copyTo).absoluteFilePath() != QFileInfo(merged).absoluteFilePath())
        tellingTheUser(QStringLiteral("Não foi possível copiar o relatório para %1.").arg(copyTo),
                       [&] { copyDocument(merged, copyTo); });
    if (m_services.auditDocument)
        auditDocument(m_data.Q_Relatorio, parameters, merged, copyTo, signer ? signer->subject() : QString());
    showDocument(folder, merged, day);
    return merged;
}

std::optional<signature::Signer> AnteMortemRun::loadSigner(const QDateTime& at) {
    if (!m_services.signature)
        return std::nullopt;
    signature::SignatureSettings settings;
    try {
        settings = m_services.signature();
    } catch (const std::exception& e) {
        throw UnreadableSignatureSettings(e.what());
    }
    if (!settings.isSet())
        return std::nullopt;
    return signature::Signer::load(settings, at);
}

QByteArray AnteMortemRun::mergeInMemory(const QStringList& files) {
    // The merge writes into a memory file of this process's own, named by its descriptor: the
    // unsigned pages never lie on disk under any name, and the signed document is the one file
    // written (see signDocument).
    const QString failed =
        QStringLiteral("Não foi possível mesclar as páginas do relatório em %1.").arg(kMergedFile);
    const system::OpenedFile memory = tellingTheUser(failed, [] {
        const int descriptor = ::memfd_create("AnteMortem.pdf", MFD_CLOEXEC);
        if (descriptor < 0)
            throw std::runtime_error(
                QStringLiteral("cannot make a memory file: %1").arg(system::systemError()).toStdString());
        return system::OpenedFile(descriptor, QString());
    });
    const QString path =
        mergePages(files, QStringLiteral("/proc/self/fd/"), QString::number(memory.descriptor()));
    return tellingTheUser(failed, [&] { return system::readWholeFile(path); });
}

QString AnteMortemRun::signDocument(const signature::Signer& signer, const QByteArray& pages,
                                    const QString& folder, const AnteMortemParameters& parameters,
                                    const QDateTime& at) {
    // Signed in memory and written whole under its name: no file under that name is ever unsigned
    // or half signed.
    const QString merged = folder + kMergedFile;
    QByteArray signedDocument;
    try {
        signedDocument = signer.sign(pages, at);
    } catch (const signature::SignatureError& e) {
        signingFailed(parameters, e.problem(), QString::fromUtf8(e.what()));
    } catch (const std::exception& e) {
        signingFailed(parameters, signature::Problem::Document, QString::fromUtf8(e.what()));
    }
    tellingTheUser(QStringLiteral("Não foi possível gravar o arquivo %1.").arg(merged),
                   [&] { system::writeFileAtomically(merged, signedDocument); });
    return merged;
}

void AnteMortemRun::signingFailed(const AnteMortemParameters& parameters,
                                  std::optional<signature::Problem> problem, const QString& why) {
    const QString detail = QStringLiteral("cannot sign the document: %1").arg(why);
    system::audit(QStringLiteral("signing failed"),
                  {{QStringLiteral("database"), databaseOf(m_data.Q_Relatorio)},
                   {QStringLiteral("date"), parameters.day().toString(Qt::ISODate)},
                   {QStringLiteral("reason"), detail}});
    throw ui::UserError(signingRefusal(problem), detail);
}

system::FolderLock AnteMortemRun::lockFolder(const QString& folder) {
    return tellingTheUser(
        QStringLiteral("A pasta temporária do relatório está ocupada por outro relatório. Tente de novo "
                       "em instantes."),
        [this, &folder] {
            return system::FolderLock(folder, m_services.lockWaitMs, [this, &folder] {
                if (m_services.waiting)
                    m_services.waiting(folder);
            });
        });
}

QStringList AnteMortemRun::writePages(const QString& folder, const QDate& day,
                                      const report::DocumentRecord& record,
                                      std::future<bool>& componentChecked) {
    const QString creator = m_services.creator ? m_services.creator() : QString();
    const auto cannotWrite = [](const QString& path) {
        return QStringLiteral("Não foi possível gravar o arquivo %1.").arg(path);
    };
    const auto printTo = [&](report::Report& report, const QString& path) {
        return tellingTheUser(cannotWrite(path), [&] { return print(report, path, day, creator, record); });
    };
    const auto place = [&](Placing& placing, const QString& path) {
        tellingTheUser(cannotWrite(path), [&] { placing.finish(); });
    };
    // The front page goes in place while the verso is rendered, and the verso while the merge
    // component is checked; the verso replaces its file only after the front page has replaced
    // its own, so a run that fails leaves the files of the steps before the failure.
    const QString frontPath = folder + kFrontPageFile;
    const QString versoPath = folder + kVersoFile;
    Placing front(printTo(m_reports.ppReport1, frontPath));
    system::PhaseTimer::mark("front");
    std::unique_ptr<system::AtomicFile> versoFile;
    try {
        versoFile = printTo(m_reports.ppReportVerso, versoPath);
    } catch (...) {
        place(front, frontPath); // the front page's failure came first
        throw;
    }
    place(front, frontPath);
    Placing verso(std::move(versoFile));
    system::PhaseTimer::mark("verso");

    try {
        if (!componentChecked.get())
            m_services.pdfMerge.install(m_services.dialogs);
    } catch (...) {
        ui::messageDlg(
            m_services.dialogs,
            QStringLiteral("É necessário Registrar as Dlls PDFSplitMerge.DLL e pdfkit.dll! Por favor, "
                           "contacte o Setor de T.I. "),
            ui::DialogKind::Error, {ui::DialogButton::Ok});
    }
    place(verso, versoPath);
    return {frontPath, versoPath};
}

void AnteMortemRun::showDocument(const QString& folder, const QString& merged, const QDate& day) {
    // The viewer gets a file of this run's own: it may read it long after the lock is let go and
    // another run has replaced AnteMortem.pdf. Nobody reads what the shell did not open.
    const QString handed =
        tellingTheUser(QStringLiteral("Não foi possível entregar o relatório ao visualizador de PDF."),
                       [&] { return handOverDocument(folder, merged, day); });
    shell::Shell::OpenFailed failed;
    if (const auto notOpened = m_services.notOpened)
        failed = [notOpened, merged](const QString& why) {
            notOpened(merged, why);
        };
    if (!m_services.shell.openFile(handed, failed)) {
        QFile::remove(handed);
        if (failed)
            failed(QStringLiteral("xdg-open is not installed or cannot be started"));
    }
}

} // namespace kestu::reports::antemortem
