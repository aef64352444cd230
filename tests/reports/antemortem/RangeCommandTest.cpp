// kestu-antemortem render over a range of days, on both backends, as a plant archives a year: a
// document per day with lots, the same bytes as that day's own render; a day without lots and a
// day that fails each one line, the others rendered all the same; a second run rewrites only the
// day whose data changed and leaves the others' files untouched; SHA256SUMS passes `sha256sum -c`
// after every run and keeps the lines of documents of other ranges still in the folder.

#include "LotFixture.h"

#include "support/ArchiveCheck.h"

#include <QCryptographicHash>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <sys/stat.h>

using namespace kestu;
using test::Backend;
using test::LotFixture;
using test::TestDatabase;

namespace {
// Named: the suite's files are compiled as one, and their helpers' names are theirs.
namespace range_command {

struct Outcome {
    int exitCode = -1;
    QString out;
    QString err;
};

QByteArray contents(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

void write(const QString& path, const QByteArray& bytes) {
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size()) << path.toStdString();
}

struct stat statOf(const QString& path) {
    struct stat info {};
    EXPECT_EQ(::stat(QFile::encodeName(path).constData(), &info), 0) << path.toStdString();
    return info;
}

class RangeCommandTest : public ::testing::TestWithParam<Backend> {
protected:
    // Four days: lots on the first, second and fourth, none on the third.
    static inline const QDate kFirst{2026, 12, 14};
    static inline const QDate kNoLots{2026, 12, 16};
    static inline const QDate kLast{2026, 12, 17};

    void SetUp() override {
        ASSERT_TRUE(folder.isValid());
        host = std::make_unique<TestDatabase>(GetParam());
        LotFixture f(*host);
        f.standardCatalogue();
        f.config(1);
        for (const QDate& day : {kFirst, kFirst.addDays(1), kLast}) {
            const int order = f.order({1, std::nullopt, std::nullopt});
            lastLot = f.lot({order, day, 1, day.day(), 0, 1, std::nullopt});
            f.place(lastLot, f.item(f.receipt(order, 4.5), LotFixture::Boi, 5), 5);
        }
        f.commit();
        out = folder.filePath(QStringLiteral("archive"));
    }

    Outcome run(const QStringList& arguments) const {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("TMPDIR"), folder.path());
        env.insert(QStringLiteral("XDG_RUNTIME_DIR"), folder.path());
        env.insert(QStringLiteral("KESTU_COMMON_APPDATA"), folder.filePath(QStringLiteral("common")));
        env.insert(QStringLiteral("KESTU_SETTINGS"), folder.filePath(QStringLiteral("none.ini")));
        for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY", "SOURCE_DATE_EPOCH", "KESTU_SYSLOG_SOCKET"})
            env.remove(QString::fromLatin1(name));
        QProcess p;
        p.setProcessEnvironment(env);
        p.start(qEnvironmentVariable("KESTU_BUILD_DIR") + QStringLiteral("/bin/kestu-antemortem"),
                QStringList{QStringLiteral("render"), QStringLiteral("--db"), host->url(),
                            QStringLiteral("--summary")} +
                    arguments);
        EXPECT_TRUE(p.waitForFinished(300000));
        return {p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1,
                QString::fromUtf8(p.readAllStandardOutput()), QString::fromUtf8(p.readAllStandardError())};
    }
    Outcome range(const QDate& from, const QDate& to) const {
        return run({QStringLiteral("--from"), from.toString(Qt::ISODate), QStringLiteral("--to"),
                    to.toString(Qt::ISODate), QStringLiteral("--out-dir"), out});
    }
    QString document(const QDate& day) const {
        return out + QStringLiteral("/AnteMortem-") + day.toString(Qt::ISODate) + QStringLiteral(".pdf");
    }
    // `sha256sum -c SHA256SUMS` in the folder: its exit code, and what it said.
    std::pair<int, QString> verifySums() const {
        QProcess p;
        p.setWorkingDirectory(out);
        p.start(QStringLiteral("sha256sum"),
                {QStringLiteral("-c"), QStringLiteral("--strict"), QStringLiteral("SHA256SUMS")});
        EXPECT_TRUE(p.waitForFinished(60000));
        return {p.exitCode(), QString::fromUtf8(p.readAllStandardOutput() + p.readAllStandardError())};
    }
    QStringList sumNames() const {
        QStringList names;
        for (const QByteArray& line : contents(out + QStringLiteral("/SHA256SUMS")).split('\n'))
            if (!line.isEmpty())
                names << QString::fromUtf8(line.mid(66));
        return names;
    }

    QTemporaryDir folder;
    std::unique_ptr<TestDatabase> host;
    QString out;
    int lastLot = 0; // the lot of kLast
};

TEST_P(RangeCommandTest, WritesEachDayOnceSkipsAndSurvivesFailuresAndKeepsTheSums) {
    const QDate second = kFirst.addDays(1);
    // The folder already holds a document of another range, listed, and the line of one since
    // removed; where the second day's document goes there is a folder, so that day cannot be
    // written.
    ASSERT_TRUE(QDir().mkpath(document(second)));
    write(document(QDate(2026, 11, 30)), "an earlier range's document");
    write(out + QStringLiteral("/SHA256SUMS"),
          "0000000000000000000000000000000000000000000000000000000000000000  AnteMortem-2026-11-29.pdf\n" +
              QCryptographicHash::hash("an earlier range's document", QCryptographicHash::Sha256).toHex() +
              "  AnteMortem-2026-11-30.pdf\n");

    const Outcome first = range(kFirst, kLast);
    EXPECT_EQ(first.exitCode, 1) << first.err.toStdString();
    EXPECT_EQ(first.out, document(kFirst) + u'\n' + document(kLast) +
                             QStringLiteral("\n4 days: 2 written, 0 unchanged, 1 without lots, 1 failed\n"));
    const QStringList said = first.err.split(u'\n', Qt::SkipEmptyParts);
    ASSERT_EQ(said.size(), 2) << first.err.toStdString();
    EXPECT_TRUE(said[0].startsWith(QStringLiteral("kestu-antemortem: 2026-12-15: ")) &&
                said[0].contains(document(second)))
        << said[0].toStdString();
    EXPECT_EQ(said[1], QStringLiteral("kestu-antemortem: 2026-12-16: Não existem dados a serem exibidos para "
                                      "a data informada."));
    EXPECT_FALSE(QFileInfo::exists(document(kNoLots)));
    EXPECT_EQ(verifySums().first, 0) << verifySums().second.toStdString();
    EXPECT_EQ(sumNames(), (QStringList{"AnteMortem-2026-11-30.pdf", "AnteMortem-2026-12-14.pdf",
                                       "AnteMortem-2026-12-17.pdf"}));

    // Each document is the one a render of its day alone gives.
    const QString alone = folder.filePath(QStringLiteral("alone.pdf"));
    const Outcome single = run({QStringLiteral("--date"), kFirst.toString(Qt::ISODate),
                                QStringLiteral("--no-open"), QStringLiteral("--out"), alone});
    ASSERT_EQ(single.exitCode, 0) << single.err.toStdString();
    EXPECT_TRUE(contents(alone) == contents(document(kFirst)));
    EXPECT_EQ(test::archiveFailures({document(kFirst), document(kLast)}), QString());

    // Again, with the way to the second day clear, the last day's head count changed and the first
    // day's file dated in the past: only the second and the last day are written.
    ASSERT_TRUE(QDir(document(second)).removeRecursively());
    host->exec(QStringLiteral("UPDATE kestu_pec.lote_abate_curral SET quantidade = quantidade + 1 WHERE "
                              "id_lote_abate = %1")
                   .arg(lastLot));
    const QDateTime past(QDate(2020, 1, 1), QTime(0, 0), Qt::UTC);
    {
        QFile file(document(kFirst));
        ASSERT_TRUE(file.open(QIODevice::ReadWrite) &&
                    file.setFileTime(past, QFileDevice::FileModificationTime));
    }
    const struct stat kept = statOf(document(kFirst));
    const struct stat replaced = statOf(document(kLast));
    const QByteArray before = contents(document(kLast));

    const Outcome again = range(kFirst, kLast);
    EXPECT_EQ(again.exitCode, 0) << again.err.toStdString();
    EXPECT_EQ(again.out, document(kFirst) + QStringLiteral(": same document\n") + document(second) + u'\n' +
                             document(kLast) +
                             QStringLiteral("\n4 days: 2 written, 1 unchanged, 1 without lots, 0 failed\n"));
    EXPECT_EQ(again.err.count(u'\n'), 1) << again.err.toStdString(); // the day without lots
    const struct stat after = statOf(document(kFirst));
    EXPECT_EQ(after.st_ino, kept.st_ino);
    EXPECT_EQ(after.st_mtime, kept.st_mtime);
    EXPECT_EQ(QFileInfo(document(kFirst)).lastModified().toUTC(), past);
    EXPECT_NE(statOf(document(kLast)).st_ino, replaced.st_ino);
    EXPECT_NE(contents(document(kLast)), before);
    EXPECT_EQ(verifySums().first, 0) << verifySums().second.toStdString();
    EXPECT_EQ(sumNames(), (QStringList{"AnteMortem-2026-11-30.pdf", "AnteMortem-2026-12-14.pdf",
                                       "AnteMortem-2026-12-15.pdf", "AnteMortem-2026-12-17.pdf"}));

    // A run over part of the range checks its days and keeps the lines of the others.
    const QByteArray sums = contents(out + QStringLiteral("/SHA256SUMS"));
    const Outcome part = range(second, kNoLots);
    EXPECT_EQ(part.exitCode, 0) << part.err.toStdString();
    EXPECT_TRUE(
        part.out.endsWith(QStringLiteral("2 days: 0 written, 1 unchanged, 1 without lots, 0 failed\n")))
        << part.out.toStdString();
    EXPECT_EQ(QString::fromUtf8(contents(out + QStringLiteral("/SHA256SUMS"))), QString::fromUtf8(sums));
    EXPECT_EQ(verifySums().first, 0) << verifySums().second.toStdString();

    // Days without lots alone: nothing to render, the code of its own.
    const Outcome none = range(QDate(2026, 12, 20), QDate(2026, 12, 21));
    EXPECT_EQ(none.exitCode, 3) << none.err.toStdString();
    EXPECT_EQ(none.out, QStringLiteral("2 days: 0 written, 0 unchanged, 2 without lots, 0 failed\n"));
    EXPECT_EQ(none.err.count(u'\n'), 2) << none.err.toStdString();
}

KESTU_ON_BOTH_BACKENDS(RangeCommandTest);

// A range is its own way of rendering: its three options go together, forwards, into a folder,
// and never with the options of one day's document. Each refusal is a usage error on one line.
TEST(RangeCommand, ARangeIsCompleteForwardsAndAloneOrRefused) {
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("file.pdf"));
    write(file, "x");
    const QString db = QStringLiteral("sqlite:") + dir.filePath(QStringLiteral("host.db"));
    const QStringList range{"--from", "2026-12-01", "--to", "2026-12-02", "--out-dir", dir.path()};
    const struct {
        QStringList arguments;
        QString message;
    } cases[] = {
        {{"--from", "2026-12-01", "--to", "2026-12-02"}, "--from, --to and --out-dir go together"},
        {{"--out-dir", dir.path()}, "--from, --to and --out-dir go together"},
        {{"--from", "2026-12-02", "--to", "2026-12-01", "--out-dir", dir.path()},
         "--to 2026-12-01 is before --from 2026-12-02"},
        {{"--from", "2026-12-01", "--to", "2026-12-02", "--out-dir", file},
         "--out-dir " + file + " is not a folder"},
        {{"--from", "2026-13-01", "--to", "2026-12-02", "--out-dir", dir.path()},
         "--from takes a date YYYY-MM-DD, not \"2026-13-01\""},
        {range + QStringList{"--date", "2026-12-01"},
         "--date is for one day; a range (--from, --to, --out-dir) excludes it"},
        {range + QStringList{"--out", file},
         "--out is for one day; a range (--from, --to, --out-dir) excludes it"},
        {range + QStringList{"--check", file},
         "--check is for one day; a range (--from, --to, --out-dir) excludes it"},
        {range + QStringList{"--timing"},
         "--timing is for one day; a range (--from, --to, --out-dir) excludes it"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.arguments.join(u' ').toStdString());
        QProcess p;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("KESTU_SETTINGS"), dir.filePath(QStringLiteral("none.ini")));
        p.setProcessEnvironment(env);
        p.start(qEnvironmentVariable("KESTU_BUILD_DIR") + QStringLiteral("/bin/kestu-antemortem"),
                QStringList{"render", "--db", db} + c.arguments);
        ASSERT_TRUE(p.waitForFinished(60000));
        const QString err = QString::fromUtf8(p.readAllStandardError());
        EXPECT_EQ(p.exitCode(), 2);
        EXPECT_EQ(err, "kestu-antemortem: " + c.message + " (see kestu-antemortem --help)\n");
        EXPECT_TRUE(p.readAllStandardOutput().isEmpty());
    }
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::NoDotAndDotDot | QDir::AllEntries), QStringList{"file.pdf"});
}

} // namespace range_command
} // namespace
