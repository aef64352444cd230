// The ante-mortem document is reproducible, on both backends: two renders of the same day in two
// processes give the same bytes (front pages, verso and the merged document), dated with the
// slaughter day or SOURCE_DATE_EPOCH, never the wall clock; a changed head count changes them,
// and `render --check` tells an archived document that still matches the database from one that
// no longer does. Every merged document they make passes the archive check.

#include "KestuVersion.h"
#include "LotFixture.h"

#include "program/HostSession.h"
#include "support/ArchiveCheck.h"
#include "support/LogListener.h"
#include "support/PdfProbe.h"
#include "support/XmlLint.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QThread>
#include <algorithm>
#include <gtest/gtest.h>
#include <unistd.h>

using namespace kestu;
using test::Backend;
using test::kDay;
using test::LogListener;
using test::LotFixture;
using test::TestDatabase;

namespace {

struct Render {
    int exitCode = -1;
    QString out;
    QString err;
    QByteArray front, verso, merged;
};

QByteArray contents(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

QByteArray creationDate(const QByteArray& pdf) {
    static const QRegularExpression date(QStringLiteral("/CreationDate \\(([^)]*)\\)"));
    return date.match(QString::fromLatin1(pdf)).captured(1).toLatin1();
}

class ReproducibleTest : public ::testing::TestWithParam<Backend> {
protected:
    void SetUp() override {
        host = std::make_unique<TestDatabase>(GetParam());
        LotFixture f(*host);
        f.standardCatalogue();
        f.config(1);
        for (int n = 1; n <= 3; ++n) {
            const int order = f.order({n == 3 ? 2 : 1, std::nullopt, std::nullopt});
            const int lot = f.lot({order, kDay, 100 + n, n, 0, 1, std::nullopt});
            f.place(lot, f.item(f.receipt(order, 4.5), LotFixture::Boi, 5), 5);
        }
        f.commit();
    }
    void TearDown() override {
        QStringList files;
        for (qsizetype n = 0; n < documentsMade.size(); ++n) {
            files << folder.filePath(QStringLiteral("made-%1.pdf").arg(n));
            QFile file(files.last());
            ASSERT_TRUE(file.open(QIODevice::WriteOnly) &&
                        file.write(documentsMade[n]) == documentsMade[n].size());
        }
        EXPECT_EQ(test::archiveFailures(files), QString());
    }

    Render render(const QStringList& options, const QByteArray& sourceDateEpoch = {}) {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("XDG_RUNTIME_DIR"), folder.path());
        env.insert(QStringLiteral("KESTU_COMMON_APPDATA"), folder.filePath(QStringLiteral("common")));
        env.insert(QStringLiteral("KESTU_SETTINGS"), folder.filePath(QStringLiteral("none.ini")));
        env.remove(QStringLiteral("DISPLAY"));
        env.remove(QStringLiteral("WAYLAND_DISPLAY"));
        env.remove(QStringLiteral("SOURCE_DATE_EPOCH"));
        if (!sourceDateEpoch.isEmpty())
            env.insert(QStringLiteral("SOURCE_DATE_EPOCH"), QString::fromLatin1(sourceDateEpoch));
        env.remove(QStringLiteral("KESTU_SYSLOG_SOCKET"));
        if (!logSocket.isEmpty())
            env.insert(QStringLiteral("KESTU_SYSLOG_SOCKET"), logSocket);
        QProcess p;
        p.setProcessEnvironment(env);
        p.start(qEnvironmentVariable("KESTU_BUILD_DIR") + QStringLiteral("/bin/kestu-antemortem"),
                QStringList{QStringLiteral("render"), QStringLiteral("--db"),
                            url.isEmpty() ? host->url() : url, QStringLiteral("--date"),
                            kDay.toString(Qt::ISODate), QStringLiteral("--summary"),
                            QStringLiteral("--no-open")} +
                    options);
        EXPECT_TRUE(p.waitForFinished(120000));
        const QDir run(folder.filePath(QStringLiteral("kestu-antemortem")));
        Render rendered{p.exitCode(),
                        QString::fromUtf8(p.readAllStandardOutput()),
                        QString::fromUtf8(p.readAllStandardError()),
                        contents(run.filePath(QStringLiteral("relatorio.pdf"))),
                        contents(run.filePath(QStringLiteral("verso.pdf"))),
                        contents(run.filePath(QStringLiteral("AnteMortem.pdf")))};
        // A check renders in a folder of its own: what is here is an earlier run's.
        if (rendered.exitCode == 0 && !options.contains(QStringLiteral("--check")) &&
            !documentsMade.contains(rendered.merged))
            documentsMade << rendered.merged;
        return rendered;
    }

    std::unique_ptr<TestDatabase> host;
    QTemporaryDir folder;
    QString logSocket;               // the system log the program writes to, when not the real one
    QString url;                     // the connection string, when not the test database's own
    QList<QByteArray> documentsMade; // each merged document the test's runs made, once
};

TEST_P(ReproducibleTest, TheSameDayGivesTheSameBytesAndAChangedHeadCountOthers) {
    const QString archived = folder.filePath(QStringLiteral("archived.pdf"));
    const Render first = render({QStringLiteral("--out"), archived});
    ASSERT_EQ(first.exitCode, 0) << first.err.toStdString();
    ASSERT_FALSE(first.front.isEmpty());
    ASSERT_FALSE(first.merged.isEmpty());
    EXPECT_EQ(contents(archived), first.merged);
    // Dated with the slaughter day, whatever the clock says.
    EXPECT_EQ(creationDate(first.front), QByteArray("D:20261215000000Z"));
    EXPECT_EQ(creationDate(first.verso), QByteArray("D:20261215000000Z"));
    EXPECT_EQ(creationDate(first.merged), QByteArray("D:20261215000000Z"));

    QThread::msleep(1100); // a clock in the bytes would have moved on by now
    const Render second = render({});
    ASSERT_EQ(second.exitCode, 0) << second.err.toStdString();
    EXPECT_TRUE(second.front == first.front) << "front pages";
    EXPECT_TRUE(second.verso == first.verso) << "verso";
    EXPECT_TRUE(second.merged == first.merged) << "merged document";

    const Render checked = render({QStringLiteral("--check"), archived});
    EXPECT_EQ(checked.exitCode, 0) << checked.err.toStdString();
    EXPECT_EQ(checked.out, archived + QStringLiteral(": same document\n"));
    EXPECT_EQ(checked.err, QString());

    // SOURCE_DATE_EPOCH wins over the slaughter day.
    const Render epoch = render({}, "86400");
    ASSERT_EQ(epoch.exitCode, 0) << epoch.err.toStdString();
    EXPECT_EQ(creationDate(epoch.front), QByteArray("D:19700102000000Z"));
    EXPECT_EQ(creationDate(epoch.merged), QByteArray("D:19700102000000Z"));
    EXPECT_NE(epoch.merged, first.merged);
    // As far as a PDF date reaches, and not a second further: a value out of range is refused in
    // one line, never written as a broken date.
    const Render last = render({}, "253402300799");
    ASSERT_EQ(last.exitCode, 0) << last.err.toStdString();
    EXPECT_EQ(creationDate(last.front), QByteArray("D:99991231235959Z"));
    for (const char* wrong : {"253402300800", "99999999999999999", "-1", "tomorrow"}) {
        const Render refused = render({}, wrong);
        EXPECT_EQ(refused.exitCode, 1) << wrong;
        EXPECT_TRUE(
            refused.err.contains(QStringLiteral("SOURCE_DATE_EPOCH must be a whole number of seconds")))
            << refused.err.toStdString();
        EXPECT_EQ(refused.err.count(u'\n'), 1) << refused.err.toStdString();
    }

    // One more head in the first lot: other bytes, and the archived document no longer matches.
    host->exec(
        QStringLiteral("UPDATE kestu_pec.lote_abate_curral SET quantidade = quantidade + 1 "
                       "WHERE id_lote_abate = (SELECT min(id_lote_abate) FROM kestu_pec.lote_abate_curral)"));
    const Render changed = render({});
    ASSERT_EQ(changed.exitCode, 0) << changed.err.toStdString();
    EXPECT_NE(changed.front, first.front);
    EXPECT_NE(changed.merged, first.merged);
    const Render stale = render({QStringLiteral("--check"), archived});
    EXPECT_EQ(stale.exitCode, 1);
    EXPECT_EQ(stale.out, QString());
    EXPECT_TRUE(stale.err.startsWith(QStringLiteral("kestu-antemortem: ") + archived +
                                     QStringLiteral(" differs from the document rendered now")))
        << stale.err.toStdString();
    EXPECT_EQ(stale.err.count(u'\n'), 1);
}

// The archived document may be the user's last document itself (or a link to it): a check of
// other data leaves it as it was and tells the difference. An archive far larger than memory is
// compared a piece at a time.
TEST_P(ReproducibleTest, ACheckNeverWritesTheDocumentItChecks) {
    const Render first = render({});
    ASSERT_EQ(first.exitCode, 0) << first.err.toStdString();
    const QString last = folder.filePath(QStringLiteral("kestu-antemortem/AnteMortem.pdf"));
    const QString link = folder.filePath(QStringLiteral("link.pdf"));
    ASSERT_TRUE(QFile::link(last, link));
    host->exec(
        QStringLiteral("UPDATE kestu_pec.lote_abate_curral SET quantidade = quantidade + 1 "
                       "WHERE id_lote_abate = (SELECT min(id_lote_abate) FROM kestu_pec.lote_abate_curral)"));
    for (const QString& archived : {last, link}) {
        SCOPED_TRACE(archived.toStdString());
        const Render stale = render({QStringLiteral("--check"), archived});
        EXPECT_EQ(stale.exitCode, 1) << stale.out.toStdString();
        EXPECT_TRUE(stale.err.contains(QStringLiteral(" differs from the document rendered now")))
            << stale.err.toStdString();
        EXPECT_TRUE(contents(last) == first.merged) << "the archived document was replaced";
    }

    const QString huge = folder.filePath(QStringLiteral("huge.pdf"));
    {
        QFile sparse(huge);
        ASSERT_TRUE(sparse.open(QIODevice::WriteOnly));
        ASSERT_TRUE(sparse.resize(qint64(64) << 30)); // 64 GiB, no block of it on the disk
    }
    const Render big = render({QStringLiteral("--check"), huge});
    EXPECT_EQ(big.exitCode, 1);
    EXPECT_TRUE(
        big.err.contains(QStringLiteral(" differs from the document rendered now (68719476736 against ")))
        << big.err.toStdString();
    EXPECT_TRUE(big.err.contains(QStringLiteral("first difference at byte 0)"))) << big.err.toStdString();
}

// The merged document is a record of itself: its information and XMP name the form, the inspection
// numbers of the plants it covers (each of them, for a day of every company), the day and the company
// of a one-company run, and it meets what an open reader can check of an archive document (checked
// by pdf_record_check.py with pikepdf, and by qpdf): every stream's data ends on a line of its own.
TEST_P(ReproducibleTest, TheMergedDocumentIsAnArchiveRecord) {
    const QString merged = folder.filePath(QStringLiteral("kestu-antemortem/AnteMortem.pdf"));
    const QString script = qEnvironmentVariable("KESTU_SOURCE_DIR") +
                           QStringLiteral("/tests/reports/antemortem/pdf_record_check.py");
    struct Case {
        const char* what;
        QStringList options;
        QByteArray sourceDateEpoch;
        QString title, author, date;
    };
    const Case cases[] = {
        {"one company, SOURCE_DATE_EPOCH",
         {QStringLiteral("--company"), QStringLiteral("1")},
         "1781481600",
         QStringLiteral("Ante Mortem — SIF 1940 — 15/12/2026"),
         QStringLiteral("1 - PLANTA UM LTDA"),
         QStringLiteral("D:20260615000000Z")},
        {"every company, the slaughter day",
         {},
         {},
         QStringLiteral("Ante Mortem — SIF 1940, 4507 — 15/12/2026"),
         QString(),
         QStringLiteral("D:20261215000000Z")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const Render rendered = render(c.options, c.sourceDateEpoch);
        ASSERT_EQ(rendered.exitCode, 0) << rendered.err.toStdString();
        EXPECT_EQ(rendered.merged.count("endstream"), rendered.merged.count("\nendstream"));
        QProcess check;
        check.start(QStringLiteral("/usr/bin/python3"),
                    {script, merged, c.title, c.author, c.date, QStringLiteral(KESTU_VERSION)});
        ASSERT_TRUE(check.waitForFinished(60000));
        EXPECT_EQ(check.exitCode(), 0)
            << check.readAllStandardOutput().toStdString() << check.readAllStandardError().toStdString();
        QProcess qpdf;
        qpdf.start(QStringLiteral("qpdf"), {QStringLiteral("--check"), merged});
        ASSERT_TRUE(qpdf.waitForFinished(60000));
        const QString said = QString::fromUtf8(qpdf.readAllStandardOutput() + qpdf.readAllStandardError());
        EXPECT_EQ(qpdf.exitCode(), 0) << said.toStdString();
        EXPECT_TRUE(said.contains(QStringLiteral("No syntax or stream encoding errors found")))
            << said.toStdString();
        EXPECT_FALSE(said.contains(QStringLiteral("WARNING"))) << said.toStdString();
    }
}

// The XMP packet the merged document keeps is well-formed when the company's name holds control
// characters (an escape and a bell; what XML cannot carry is written as U+FFFD).
TEST_P(ReproducibleTest, TheMergedDocumentsXmpIsWellFormedWhateverTheCompanysName) {
    const char* const character = GetParam() == Backend::Sqlite ? "char" : "chr";
    host->exec(
        QStringLiteral("UPDATE kestu_fis.empresa SET razao_social = 'PLANTA <&> ' || %1(27) || %1(7) || "
                       "' UM' WHERE codigo_empresa = 1")
            .arg(QLatin1String(character)));
    const Render rendered = render({QStringLiteral("--company"), QStringLiteral("1")});
    ASSERT_EQ(rendered.exitCode, 0) << rendered.err.toStdString();
    const QByteArray end = "<?xpacket end=\"r\"?>";
    const qsizetype from = rendered.merged.indexOf("<?xpacket begin=");
    const qsizetype to = rendered.merged.indexOf(end, from);
    ASSERT_TRUE(from >= 0 && to > from);
    const QByteArray xmp = rendered.merged.mid(from, to + end.size() - from);
    EXPECT_EQ(test::xmllintErrors(xmp), "") << xmp.toStdString();
    EXPECT_TRUE(xmp.contains("<rdf:li>1 - PLANTA &lt;&amp;&gt; \xEF\xBF\xBD\xEF\xBF\xBD UM</rdf:li>"))
        << xmp.toStdString();
}

// What a text extractor reads from a file.
QString extracted(const QString& program, const QStringList& arguments) {
    return QString::fromUtf8(test::runTool(program, arguments));
}

// Lines that follow one another in a text extractor's reading, somewhere in it.
bool readsInARow(const QStringList& lines, const QStringList& expected) {
    for (qsizetype i = 0; i + expected.size() <= lines.size(); ++i)
        if (lines.mid(i, expected.size()) == expected)
            return true;
    return false;
}

// A text extractor reads each front-page row left to right, its cells one after the other, as the
// form is read: sequence, pens, males, females, owner, property, state, transport, travel time; the
// page header cell by cell, each cell's lines together; and every extractor (poppler's, mupdf's,
// Ghostscript's) reads the spaced-out headings as the words they spell, so that a search of the
// archive finds them.
TEST_P(ReproducibleTest, TheRowsAndCellsReadInOrderAndTheHeadingsAsWordsInEveryExtractor) {
    const Render made = render({});
    ASSERT_EQ(made.exitCode, 0) << made.err.toStdString();
    const QString front = folder.filePath(QStringLiteral("kestu-antemortem/relatorio.pdf"));
    const QString verso = folder.filePath(QStringLiteral("kestu-antemortem/verso.pdf"));
    const QString raw =
        extracted(QStringLiteral("pdftotext"), {QStringLiteral("-raw"), front, QStringLiteral("-")});
    const QStringList lines = raw.split(u'\n');
    const char* const rows[] = {
        // sequence, males, females, transport, travel time (the fixture's lots have no pen or owner)
        "101 5 0 CA 4,5",
        "102 5 0 CA 4,5",
        "103 5 0 CA 4,5",
    };
    for (const char* row : rows)
        EXPECT_TRUE(lines.contains(QString::fromUtf8(row))) << row << " in\n" << raw.toStdString();
    const QStringList cells[] = {
        {"MINISTÉRIO DA AGRICULTURA,", "PECUÁRIA E ABASTECIMENTO", "SERVIÇO DE INSPEÇÃO FEDERAL",
         "FORMULÁRIO DE", "COMUNICAÇÃO DE ABATE", "E DE INSPEÇÃO \"ANTE MORTEM\"", "FORMULÁRIO", "ANTE",
         "MORTEM"},
        {"Nº", "do", "Lote", "Nº", "do", "Curral", "Quantidade"},
        {"GUIA DE", "TRÂNSITO", "ANIMAL (GTA)"},
    };
    for (const QStringList& cell : cells)
        EXPECT_TRUE(readsInARow(lines, cell)) << cell.join(u'|').toStdString() << " in\n"
                                              << raw.toStdString();

    const struct {
        const char* name;
        QString program;
        QStringList before; // the arguments before the file
        QStringList after;
    } extractors[] = {
        {"pdftotext", QStringLiteral("pdftotext"), {}, {QStringLiteral("-")}},
        {"mutool",
         QStringLiteral("mutool"),
         {QStringLiteral("draw"), QStringLiteral("-q"), QStringLiteral("-F"), QStringLiteral("txt"),
          QStringLiteral("-o"), QStringLiteral("-")},
         {}},
        {"ghostscript",
         QStringLiteral("gs"),
         {QStringLiteral("-q"), QStringLiteral("-dSAFER"), QStringLiteral("-sDEVICE=txtwrite"),
          QStringLiteral("-o"), QStringLiteral("-")},
         {}},
    };
    for (const auto& x : extractors) {
        SCOPED_TRACE(x.name);
        const QString first = extracted(x.program, x.before + QStringList{front} + x.after);
        const QString back = extracted(x.program, x.before + QStringList{verso} + x.after);
        // The inspection number's heading, the origin's and, on the verso, the category's beside
        // the six that are not spaced out.
        EXPECT_TRUE(first.contains(QStringLiteral("SIF"))) << first.toStdString();
        EXPECT_TRUE(first.contains(QStringLiteral("PROCEDÊNCIA (1)"))) << first.toStdString();
        EXPECT_EQ(back.count(QStringLiteral("Categoria")), 7) << back.toStdString();
        for (const char* spaced : {"S I F", "P R O C E D", "C a t e g"})
            EXPECT_FALSE((first + back).contains(QString::fromUtf8(spaced))) << spaced;
    }
}

// Each document made and each check leaves one line in the system log: whose, which database and
// day, the document's SHA-256 and where it went; the database's password never.
TEST_P(ReproducibleTest, TheSystemLogRecordsEachDocumentAndNoPassword) {
    const QString secret = QStringLiteral("s3cret-audit");
    logSocket = folder.filePath(QStringLiteral("log.socket"));
    LogListener log(logSocket);
    ASSERT_TRUE(log.bound());
    // Peer authentication lets the password pass unused, so it can be given without harm.
    if (host->url().startsWith(QStringLiteral("postgresql:")))
        url = host->url() + (host->url().contains(u'?') ? u'&' : u'?') + QStringLiteral("password=") + secret;
    const QString archived = folder.filePath(QStringLiteral("archived.pdf"));
    const Render made = render({QStringLiteral("--out"), archived});
    ASSERT_EQ(made.exitCode, 0) << made.err.toStdString();
    const QString hash =
        QString::fromLatin1(QCryptographicHash::hash(contents(archived), QCryptographicHash::Sha256).toHex());
    const QStringList first = log.lines();
    ASSERT_EQ(first.size(), 1) << first.join(u'\n').toStdString();
    const QString line = first.front();
    for (const QString& part :
         {QStringLiteral("<14>"), QStringLiteral(" kestu-antemortem["),
          QStringLiteral("]: document made user=\""), QStringLiteral(" date=\"2026-12-15\""),
          QStringLiteral(" company=\"all\""), QStringLiteral(" sha256=\"") + hash + u'"',
          QStringLiteral(" ") + archived + u'"'})
        EXPECT_TRUE(line.contains(part)) << part.toStdString() << " in " << line.toStdString();
    EXPECT_TRUE(QRegularExpression(QStringLiteral(" database=\"[^\"]+\" ")).match(line).hasMatch())
        << line.toStdString();

    // A check renders in a scratch folder of its own: that is no document made, and the one line
    // is the verdict.
    const Render checked = render({QStringLiteral("--check"), archived});
    ASSERT_EQ(checked.exitCode, 0) << checked.err.toStdString();
    const QStringList second = log.lines();
    ASSERT_EQ(second.size(), 1) << second.join(u'\n').toStdString();
    EXPECT_TRUE(second[0].contains(QStringLiteral("]: document checked user=\""))) << second[0].toStdString();
    EXPECT_TRUE(second[0].contains(QStringLiteral(" verdict=\"same document\""))) << second[0].toStdString();
    EXPECT_TRUE(second[0].contains(QStringLiteral(" sha256=\"") + hash + u'"')) << second[0].toStdString();
    for (const QString& logged : first + second)
        EXPECT_FALSE(logged.contains(secret)) << logged.toStdString();
}

KESTU_ON_BOTH_BACKENDS(ReproducibleTest);

} // namespace
