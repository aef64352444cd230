// The document signed with the plant's certificate: readers this project did not write (pdfsig with
// the test authority in an NSS store, `openssl cms -verify` over the byte range) find the signature
// valid, and a byte changed in what it covers makes both fail; `render --check` compares what was
// signed and verifies it. Every bad signing set-up fails the command and the window's run alike:
// one line (one message in the session's language), no document under its name, an audit line.
// The credentials are made at test time by tests/support/signing-credentials.sh.

#include "LotFixture.h"

#include "pdfmerge/PdfMergeService.h"
#include "platform/i18n/LanguageDispatcher.h"
#include "platform/shell/ScriptedShell.h"
#include "platform/system/AtomicFile.h"
#include "platform/system/UserTempFolder.h"
#include "platform/ui/ScriptedDialogs.h"
#include "platform/ui/UserError.h"
#include "reports/antemortem/AnteMortemRun.h"
#include "session/ProductName.h"
#include "support/ArchiveCheck.h"
#include "support/GuiApplication.h"
#include "support/HostSessionTest.h"
#include "support/LogListener.h"
#include "support/RunFolders.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <openssl/pem.h>
#include <openssl/pkcs12.h>
#include <sys/stat.h>

using namespace kestu;
using reports::antemortem::AnteMortemDatasets;
using reports::antemortem::AnteMortemRun;
using reports::antemortem::AnteMortemRunServices;
using test::Backend;
using test::kDay;
using test::LotFixture;

namespace {

// A run that timed out, never started or crashed keeps exitCode at -1, so it can't be mistaken for
// the 0 of success.
struct Tool {
    int exitCode = -1;
    QString said; // standard output and error
};

// An empty env lets the child inherit the test's own environment. Standard output comes first in
// said and standard error after it, whatever order the program wrote them in, so a startsWith
// check on said also shows that nothing else was printed on standard output.
Tool runTool(const QString& program, const QStringList& arguments, const QProcessEnvironment& env = {}) {
    QProcess p;
    if (!env.isEmpty())
        p.setProcessEnvironment(env);
    p.start(program, arguments);
    // The wait gives up after two minutes, and it also returns false when the program could not be
    // started; both give the default Tool, with exit code -1 and no text.
    if (!p.waitForFinished(120000))
        return {};
    return {p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1,
            QString::fromUtf8(p.readAllStandardOutput() + p.readAllStandardError())};
}

// Despite the name, the mode is the caller's choice and 0600 is just the default. An existing file
// is overwritten. The ASSERT macros return from this function alone, so a failure is recorded but
// the caller carries on.
void writePrivate(const QString& path, const QByteArray& bytes, int mode = 0600) {
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    ASSERT_EQ(file.write(bytes), bytes.size());
    file.close();
    // Setting the mode explicitly after writing makes it independent of the umask and of the mode
    // an overwritten file had.
    ASSERT_EQ(::chmod(QFile::encodeName(path).constData(), mode_t(mode)), 0);
}

// A PKCS#12 file with two keys (the openssl command makes files of one key only), put together
// with OpenSSL's own calls from keys the command made.
void writeTwoKeys(const QString& folder) {
    // Gives null both when the file cannot be opened and when it holds no readable key; the one
    // assertion further down covers both, together with the certificate.
    const auto readKey = [&](const char* name) {
        FILE* in = std::fopen(QFile::encodeName(folder + "/keys/" + name).constData(), "r");
        EVP_PKEY* key = in ? PEM_read_PrivateKey(in, nullptr, nullptr, nullptr) : nullptr;
        if (in)
            std::fclose(in);
        return key;
    };
    FILE* in = std::fopen(QFile::encodeName(folder + "/signer.crt").constData(), "r");
    X509* certificate = in ? PEM_read_X509(in, nullptr, nullptr, nullptr) : nullptr;
    if (in)
        std::fclose(in);
    EVP_PKEY* signer = readKey("signer.pem");
    EVP_PKEY* other = readKey("other.pem");
    ASSERT_TRUE(certificate && signer && other);
    const char* password = "senha de twokeys";
    // Both stacks start as null because the first PKCS12_add_ call on each creates it; they belong
    // to this function and are freed at the end.
    STACK_OF(PKCS12_SAFEBAG)* bags = nullptr;
    STACK_OF(PKCS7)* safes = nullptr;
    ASSERT_TRUE(PKCS12_add_cert(&bags, certificate));
    // The password encrypts each key in its own bag here. The container made below is given -1 as
    // its cipher, which leaves its contents otherwise unencrypted, so the certificate lies in the
    // file in the clear.
    ASSERT_TRUE(PKCS12_add_key(&bags, signer, 0, PKCS12_DEFAULT_ITER, NID_aes_256_cbc, password));
    ASSERT_TRUE(PKCS12_add_key(&bags, other, 0, PKCS12_DEFAULT_ITER, NID_aes_256_cbc, password));
    ASSERT_TRUE(PKCS12_add_safe(&safes, bags, -1, 0, nullptr));
    PKCS12* p12 = PKCS12_add_safes(safes, 0);
    // The MAC is what lets a reader tell a right password from a wrong one. It is made with the
    // same password as the key bags, so the file opens normally and the number of keys is the one
    // thing left to object to.
    ASSERT_TRUE(p12 && PKCS12_set_mac(p12, password, -1, nullptr, 0, PKCS12_DEFAULT_ITER, EVP_sha256()));
    unsigned char* der = nullptr;
    // With a null pointer passed in, i2d_PKCS12 allocates the buffer itself, hence OPENSSL_free
    // for it below.
    const int size = i2d_PKCS12(p12, &der);
    writePrivate(folder + "/twokeys.p12", QByteArray(reinterpret_cast<const char*>(der), size));
    // The password file ends in a newline that is not part of the password. The "two keys" case
    // relies on this: it expects a complaint about the keys, not about the password.
    writePrivate(folder + "/twokeys.pass", QByteArray(password) + '\n');
    OPENSSL_free(der);
    PKCS12_free(p12);
    // pop_free releases the elements along with the stack. The bags hold encoded forms of the keys
    // and certificate, so the objects read from the PEM files still need their own free calls.
    sk_PKCS7_pop_free(safes, PKCS7_free);
    sk_PKCS12_SAFEBAG_pop_free(bags, PKCS12_SAFEBAG_free);
    EVP_PKEY_free(signer);
    EVP_PKEY_free(other);
    X509_free(certificate);
}

// The byte range and the CMS of a signed document, as a receiver takes them out.
struct SignedParts {
    // Both are empty when the document has no byte range in the expected form.
    QByteArray covered, cms;
};
// Latin-1 turns each byte into one character, so the binary parts of the PDF cannot upset the
// search.
SignedParts signedParts(const QByteArray& pdf) {
    static const QRegularExpression range(QStringLiteral("/ByteRange \\[0 (\\d+) (\\d+) (\\d+)\\]"));
    const QRegularExpressionMatch m = range.match(QString::fromLatin1(pdf));
    if (!m.hasMatch())
        return {};
    // The first range starts at 0 and is a bytes long; the second starts at b and is c bytes long.
    // The gap between them holds the signature itself, which cannot cover its own bytes.
    const qsizetype a = m.captured(1).toLongLong(), b = m.captured(2).toLongLong(),
                    c = m.captured(3).toLongLong();
    // The gap is a hex string in angle brackets, and both brackets are dropped. With a = 1000 and
    // b = 1010, the brackets stand at 1000 and 1009, and mid(1001, 8) takes the eight digits
    // between them, giving four bytes of CMS.
    return {pdf.left(a) + pdf.mid(b, c), QByteArray::fromHex(pdf.mid(a + 1, b - a - 2))};
}

// The credentials are made once for the suite, while the database and the work folder are new for
// each test. Tests write a settings file with settings(), pass its path to render(), and hand the
// resulting document to pdfsig() or opensslVerify(). Merged documents that render() picks up
// gather in made, and TearDown checks them as archive documents.
class SigningTest : public ::testing::TestWithParam<Backend> {
protected:
    static void SetUpTestSuite() {
        credentials = new QTemporaryDir;
        const Tool made = runTool(qEnvironmentVariable("KESTU_SOURCE_DIR") +
                                      QStringLiteral("/tests/support/signing-credentials.sh"),
                                  {credentials->filePath(QStringLiteral("c"))});
        ASSERT_EQ(made.exitCode, 0) << made.said.toStdString();
        // This has to follow the script, because it reads signer.crt and the two PEM keys from the
        // folder the script fills.
        writeTwoKeys(credentials->filePath(QStringLiteral("c")));
    }
    static void TearDownTestSuite() {
        // Deleting the QTemporaryDir also removes the folder from disk, with the keys and whatever
        // the tests added to it.
        delete credentials;
        credentials = nullptr;
    }

    void SetUp() override {
        test::ensureGuiApplication();
        host = std::make_unique<test::TestDatabase>(GetParam());
        LotFixture f(*host);
        f.standardCatalogue();
        f.config(1);
        // Three orders with one lot each: n runs from 1 to 3, so the lots carry 101, 102 and 103
        // from 100 + n, and each gets an item of 5 placed in full.
        for (int n = 1; n <= 3; ++n) {
            const int order = f.order({1, std::nullopt, std::nullopt});
            const int lot = f.lot({order, kDay, 100 + n, n, 0, 1, std::nullopt});
            f.place(lot, f.item(f.receipt(order, 4.5), LotFixture::Boi, 5), 5);
        }
        // The command runs as a separate process with its own connection to this database, so it
        // would not see the lots without the commit.
        f.commit();
    }
    // This runs even when an ASSERT ended the test early, so documents made up to that point are
    // still checked. The list is empty for a test whose renders all failed.
    void TearDown() override {
        QStringList files;
        for (qsizetype n = 0; n < made.size(); ++n) {
            files << folder.filePath(QStringLiteral("made-%1.pdf").arg(n));
            writePrivate(files.last(), made[n]);
        }
        EXPECT_EQ(test::archiveFailures(files), QString());
    }

    static QString credential(const QString& name) {
        return credentials->filePath(QStringLiteral("c/") + name);
    }

    // Settings whose [signature] section names the certificate and password files.
    QString settings(const QString& certificate, const QString& password) {
        // The path is the same on every call, so a new call replaces the settings of the one
        // before. Render with one set-up before asking for the next.
        const QString path = folder.filePath(QStringLiteral("settings.ini"));
        // The text goes out as UTF-8 because the reason and location contain accented letters.
        writePrivate(path,
                     QStringLiteral("[signature]\ncertificate=%1\npassword_file=%2\nreason=Inspeção ante "
                                    "mortem\nlocation=Frigorífico Teste, SIF 1940\n")
                         .arg(certificate, password)
                         .toUtf8());
        return path;
    }

    // Runs the command as its own process, with its runtime folder, common data and settings all
    // pointing into this test's folder. The options come last on the command line. Without a
    // logSocket, the socket variable is taken out, so a value inherited from the surroundings does
    // not receive the lines.
    Tool render(const QStringList& options, const QString& settingsFile, const QString& logSocket = {}) {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("XDG_RUNTIME_DIR"), folder.path());
        env.insert(QStringLiteral("KESTU_COMMON_APPDATA"), folder.filePath(QStringLiteral("common")));
        env.insert(QStringLiteral("KESTU_SETTINGS"), settingsFile);
        // With both display variables gone, the command has to do its work without a desktop.
        env.remove(QStringLiteral("DISPLAY"));
        env.remove(QStringLiteral("WAYLAND_DISPLAY"));
        env.remove(QStringLiteral("KESTU_SYSLOG_SOCKET"));
        if (!logSocket.isEmpty())
            env.insert(QStringLiteral("KESTU_SYSLOG_SOCKET"), logSocket);
        const Tool done = runTool(
            qEnvironmentVariable("KESTU_BUILD_DIR") + QStringLiteral("/bin/kestu-antemortem"),
            QStringList{QStringLiteral("render"), QStringLiteral("--db"), host->url(),
                        QStringLiteral("--date"), kDay.toString(Qt::ISODate), QStringLiteral("--no-open")} +
                options,
            env);
        const QString merged = folder.filePath(QStringLiteral("kestu-antemortem/AnteMortem.pdf"));
        // A --check run is left out because the merged file of an earlier render may still lie
        // there and would be collected a second time. The bytes are copied at once since the next
        // render uses the same path.
        if (done.exitCode == 0 && !options.contains(QStringLiteral("--check")) && QFile::exists(merged))
            made << system::readWholeFile(merged);
        return done;
    }

    // pdfsig with the test authority trusted; its report.
    Tool pdfsig(const QString& document) {
        const QString store = folder.filePath(QStringLiteral("nss"));
        // The store is created on the first call in a test and reused afterwards, as the folder
        // lasts for the whole test.
        if (!QDir(store).exists()) {
            QDir().mkpath(store);
            const QString db = QStringLiteral("sql:") + store;
            // EXPECT rather than ASSERT, because ASSERT needs a function returning void. The empty
            // password keeps certutil from asking for one.
            EXPECT_EQ(runTool(QStringLiteral("certutil"), {"-N", "-d", db, "--empty-password"}).exitCode, 0);
            // The trust flags mark the test authority as a trusted issuer; without them pdfsig
            // could still find the signature intact but would not call its certificate trusted.
            EXPECT_EQ(runTool(QStringLiteral("certutil"), {"-A", "-d", db, "-n", "Kestu Test CA", "-t",
                                                           "CT,C,C", "-i", credential("ca.crt")})
                          .exitCode,
                      0);
        }
        return runTool(QStringLiteral("pdfsig"),
                       {QStringLiteral("-nssdir"), QStringLiteral("sql:") + store, document});
    }

    // openssl cms -verify over the document's byte range, with the test authority.
    Tool opensslVerify(const QByteArray& pdf, const QString& name) {
        // Leaves name.data and name.p7s in the work folder, and the first test reads the .p7s
        // again afterwards. Use a different name for each document, or the earlier parts are
        // overwritten. A document without a signature gives two empty files, which openssl
        // rejects.
        const SignedParts parts = signedParts(pdf);
        const QString data = folder.filePath(name + QStringLiteral(".data"));
        const QString cms = folder.filePath(name + QStringLiteral(".p7s"));
        writePrivate(data, parts.covered);
        writePrivate(cms, parts.cms);
        // -binary stops openssl from converting line ends, which would change the digest of a PDF.
        // -purpose any leaves out the test of what the certificate is meant for, so the result
        // rests on the signature and the chain.
        return runTool(QStringLiteral("openssl"),
                       {"cms", "-verify", "-binary", "-inform", "DER", "-in", cms, "-content", data,
                        "-CAfile", credential("ca.crt"), "-purpose", "any", "-out", "/dev/null"});
    }

    std::unique_ptr<test::TestDatabase> host;
    QTemporaryDir folder;
    QList<QByteArray> made;
    // A pointer rather than an object, so the folder is made and removed by the suite's set-up and
    // tear-down and not at program start and exit.
    static QTemporaryDir* credentials;
};

QTemporaryDir* SigningTest::credentials = nullptr;

TEST_P(SigningTest, IndependentReadersFindTheSignatureValidAndAChangedByteBreaksIt) {
    // Each name stands for a .p12 and a .pass file of that name, and goes into the names of the
    // files made here, so the rounds do not overwrite each other's documents.
    for (const char* key : {"signer", "ecdsa", "legacy"}) {
        SCOPED_TRACE(key);
        const QString name = QString::fromLatin1(key);
        const QString ini = settings(credential(name + ".p12"), credential(name + ".pass"));
        const QString archived = folder.filePath(name + QStringLiteral("-signed.pdf"));
        const Tool rendered = render({QStringLiteral("--out"), archived}, ini);
        ASSERT_EQ(rendered.exitCode, 0) << rendered.said.toStdString();
        const QByteArray pdf = system::readWholeFile(archived);

        const Tool valid = pdfsig(archived);
        EXPECT_TRUE(valid.said.contains(QStringLiteral("Signature Validation: Signature is Valid.")))
            << valid.said.toStdString();
        EXPECT_TRUE(valid.said.contains(QStringLiteral("Certificate Validation: Certificate is Trusted.")))
            << valid.said.toStdString();
        // pdfsig says this when the byte range reaches to the end of the file, so nothing follows
        // the signed part.
        EXPECT_TRUE(valid.said.contains(QStringLiteral("Total document signed"))) << valid.said.toStdString();
        EXPECT_TRUE(valid.said.contains(QStringLiteral("ETSI.CAdES.detached"))) << valid.said.toStdString();
        EXPECT_TRUE(valid.said.contains(QStringLiteral("SHA-256"))) << valid.said.toStdString();
        const Tool verified = opensslVerify(pdf, name);
        EXPECT_EQ(verified.exitCode, 0) << verified.said.toStdString();
        // PAdES: the signing-certificate-v2 attribute, and the claimed time in /M alone.
        const Tool printed = runTool(QStringLiteral("openssl"), {"cms", "-cmsout", "-print", "-inform", "DER",
                                                                 "-in", folder.filePath(name + ".p7s")});
        EXPECT_TRUE(printed.said.contains(QStringLiteral("id-smime-aa-signingCertificateV2")));
        EXPECT_FALSE(printed.said.contains(QStringLiteral("signingTime")));
        EXPECT_TRUE(printed.said.contains(QStringLiteral("Kestu Test CA"))); // the chain travels along
        // Still an archive document (PDF/A-2b allows the signature), and sound for qpdf.
        EXPECT_EQ(test::archiveFailures({archived}), QString());
        const Tool checked = runTool(QStringLiteral("qpdf"), {QStringLiteral("--check"), archived});
        EXPECT_EQ(checked.exitCode, 0) << checked.said.toStdString();

        // ini still names this round's credentials, because settings() has not been called again
        // since the render.
        const Tool same = render({QStringLiteral("--check"), archived}, ini);
        EXPECT_EQ(same.exitCode, 0) << same.said.toStdString();
        EXPECT_TRUE(same.said.startsWith(archived + QStringLiteral(": same document, signed by ")))
            << same.said.toStdString();

        // A digit of the document's date changed, inside what the signature covers.
        QByteArray changed = pdf;
        // The searched text is 17 characters long, so at lands on the first digit of the year. If
        // the text is missing, indexOf gives -1 and at becomes 16, which the assertion catches.
        const qsizetype at = changed.indexOf("/CreationDate (D:") + 17;
        ASSERT_GT(at, 17);
        // One digit replaces another, so a year 2031 becomes 3031 and a leading 9 becomes 8. The
        // file keeps its length, so its offsets and byte range still fit and the digest alone no
        // longer agrees.
        changed[at] = changed[at] == '9' ? '8' : char(changed[at] + 1);
        const QString tampered = folder.filePath(name + QStringLiteral("-changed.pdf"));
        writePrivate(tampered, changed);
        const Tool broken = pdfsig(tampered);
        EXPECT_FALSE(broken.said.contains(QStringLiteral("Signature is Valid.")))
            << broken.said.toStdString();
        EXPECT_NE(opensslVerify(changed, name + QStringLiteral("-changed")).exitCode, 0);
        const Tool stale = render({QStringLiteral("--check"), tampered}, ini);
        EXPECT_EQ(stale.exitCode, 1) << stale.said.toStdString();
        EXPECT_TRUE(stale.said.contains(QStringLiteral("is not validly signed"))) << stale.said.toStdString();
    }
    // --no-sign makes the unsigned document, which the check compares byte for byte.
    const Tool unsigned_ =
        render({QStringLiteral("--no-sign")}, settings(credential("signer.p12"), credential("signer.pass")));
    // The settings name a working certificate, so the missing signature comes from the option and
    // not from a lack of credentials.
    ASSERT_EQ(unsigned_.exitCode, 0) << unsigned_.said.toStdString();
    // made.last() is the document of the render just above, which was collected because it ended
    // with exit code 0.
    EXPECT_FALSE(made.last().contains("/ByteRange"));
}

// Every way the set-up can be wrong: the command fails with one line and exit 1, the window's run
// with the message in the session's language; neither writes the document, and both leave an
// audit line saying signing failed.
TEST_P(SigningTest, EveryBadSetUpFailsWithoutADocument) {
    const QString c = credentials->filePath(QStringLiteral("c/"));
    // Written with the default mode 0600, so the content is the one thing wrong with this file.
    writePrivate(c + "wrong.pass", "senha errada\n");
    // Copies are opened up to mode 0644 so that the signer's own files keep their permissions for
    // the other cases.
    QFile::copy(c + "signer.p12", c + "shared.p12");
    ::chmod(QFile::encodeName(c + "shared.p12").constData(), 0644);
    QFile::copy(c + "signer.pass", c + "shared.pass");
    ::chmod(QFile::encodeName(c + "shared.pass").constData(), 0644);
    // One row drives both halves of the test: what labels the failure output, the two paths form
    // the set-up, and the two texts are the expected wordings.
    struct Case {
        const char* what;
        QString certificate, password;
        const char* said;    // in the command's line
        const char* english; // the window's message, in English
    };
    // A case departs from a working set-up in one respect, so the expected message can have no
    // other cause. The command tells a missing certificate from a missing password file, while the
    // window has one message for both, and likewise for files others can read. The last row passes
    // a password file as the certificate.
    const Case cases[] = {
        {"wrong password", c + "signer.p12", c + "wrong.pass", "the password does not open",
         "The password does not open the digital certificate."},
        {"missing certificate", c + "missing.p12", c + "signer.pass", "cannot read the certificate file",
         "The digital certificate or its password file cannot be read."},
        {"missing password file", c + "signer.p12", c + "missing.pass", "cannot read the password file",
         "The digital certificate or its password file cannot be read."},
        {"certificate others can read", c + "shared.p12", c + "signer.pass", "can be read by other users",
         "Other users can read the digital certificate or its password file."},
        {"password others can read", c + "signer.p12", c + "shared.pass", "can be read by other users",
         "Other users can read the digital certificate or its password file."},
        {"expired", c + "expired.p12", c + "expired.pass", "has expired",
         "The digital certificate has expired."},
        {"not yet valid", c + "future.p12", c + "future.pass", "is not valid yet",
         "The digital certificate is not valid yet."},
        {"key usage without signing", c + "nousage.p12", c + "nousage.pass", "does not allow signing",
         "The digital certificate does not allow signing."},
        {"no key", c + "nokey.p12", c + "nokey.pass", "holds no private key",
         "The digital certificate file holds no private key."},
        {"two keys", c + "twokeys.p12", c + "twokeys.pass", "holds 2 private keys",
         "The digital certificate file holds more than one private key."},
        {"key of another certificate", c + "mismatch.p12", c + "mismatch.pass",
         "belongs to none of its certificates",
         "The private key does not belong to the digital certificate."},
        {"not a PKCS#12 file", c + "signer.pass", c + "signer.pass", "is not a PKCS#12 file",
         "The digital certificate file is not a PKCS#12 certificate (.pfx, .p12)."},
    };
    const QString socket = folder.filePath(QStringLiteral("log.sock"));
    // Bound before the first run so that no line is lost, and used by both halves of the test.
    test::LogListener log(socket);
    ASSERT_TRUE(log.bound());
    const QString out = folder.filePath(QStringLiteral("archive.pdf"));
    const QString merged = folder.filePath(QStringLiteral("kestu-antemortem/AnteMortem.pdf"));
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        const Tool failed =
            render({QStringLiteral("--out"), out}, settings(k.certificate, k.password), socket);
        EXPECT_EQ(failed.exitCode, 1);
        // said joins both output streams, so a single newline means one line in total, on
        // whichever stream.
        EXPECT_EQ(failed.said.count(u'\n'), 1) << failed.said.toStdString();
        EXPECT_TRUE(failed.said.startsWith(QStringLiteral("kestu-antemortem: cannot sign the document: ")))
            << failed.said.toStdString();
        EXPECT_TRUE(failed.said.contains(QString::fromUtf8(k.said))) << failed.said.toStdString();
        // The passwords written in this file contain this word and the file names do not, so
        // finding it would mean the password itself had been printed.
        EXPECT_FALSE(failed.said.contains(QStringLiteral("senha"))) << "the password is never told";
        EXPECT_FALSE(QFile::exists(out));
        EXPECT_FALSE(QFile::exists(merged));
        const QStringList lines = log.lines();
        // The listener is shared by the cases, so a count of one relies on lines() handing over
        // just what has arrived since the previous call.
        EXPECT_TRUE(lines.size() == 1 && lines.first().contains(QStringLiteral("signing failed")))
            << lines.join(u'\n').toStdString();
    }

    // The window's run, in the session's language (English here).
    test::RunFolders folders;
    // The second half runs inside the test process, so the socket has to be set in this process's
    // own environment rather than in one made for a child.
    qputenv("KESTU_SYSLOG_SOCKET", QFile::encodeName(socket));
    i18n::LanguageDispatcher language;
    language.setActiveLanguage(i18n::LanguageDispatcher::English);
    // The previous dispatcher is kept so it can be put back: language is a local object and must
    // not stay the main one after the test returns.
    i18n::LanguageDispatcher* before = i18n::LanguageDispatcher::main();
    i18n::LanguageDispatcher::setMain(&language);
    test::AttachedSession session(host->url());
    AnteMortemDatasets data;
    shell::ScriptedShell desktop;
    ui::ScriptedDialogs dialogs;
    pdfmerge::ComponentPdfMerge component;
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        // The second function returns kDay instead of the real date, the same day the lots were
        // set up with, so the outcome does not depend on the clock.
        AnteMortemRunServices services{dialogs, desktop, component,
                                       [] { return system::userTempFolder(session::productName()); },
                                       [] {
                                           return kDay;
                                       }};
        // The set-up comes straight from the case and not from settings.ini; the two remaining
        // fields stay empty. The lambda below captures its own copy.
        const signature::SignatureSettings set{k.certificate, k.password, {}, {}};
        services.signature = [set] {
            return set;
        };
        AnteMortemRun run(data, services);
        try {
            // Returning normally counts as a failure, and an exception of another type is not
            // caught here, so googletest would report it as one too.
            run.run({.company = 1, .date = kDay});
            ADD_FAILURE() << "the run made a document";
        } catch (const ui::UserError& e) {
            // The whole message is compared: the sentence for the case, then an ending that is the
            // same for every case.
            EXPECT_EQ(e.message(),
                      QString::fromUtf8(k.english) +
                          QStringLiteral(" The report was not made. Please contact the IT department."));
        }
        // The error reaches the caller as the exception alone. The run itself has shown no dialog,
        // and the desktop was not asked to do anything either.
        EXPECT_TRUE(dialogs.texts().isEmpty()) << dialogs.texts().join(u'|').toStdString();
        EXPECT_FALSE(QFile::exists(folders.file(AnteMortemRun::kMergedFile)));
        EXPECT_TRUE(desktop.calls().isEmpty());
        const QStringList lines = log.lines();
        EXPECT_TRUE(lines.size() == 1 && lines.first().contains(QStringLiteral("signing failed")))
            << lines.join(u'\n').toStdString();
    }
    // Both changes last beyond this function, so the dispatcher and the environment variable are
    // undone here for whatever runs next in the process.
    i18n::LanguageDispatcher::setMain(before);
    qunsetenv("KESTU_SYSLOG_SOCKET");
}

// The database kind is the test parameter; another one added to Values would run both tests again
// against it.
INSTANTIATE_TEST_SUITE_P(Sqlite, SigningTest, ::testing::Values(Backend::Sqlite), test::BackendName());

} // namespace
