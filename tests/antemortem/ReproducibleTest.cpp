// The ante-mortem document is reproducible, on both backends: two renders of the same day in two
// processes give the same bytes (front pages, verso and the merged document), dated with the
// slaughter day or SOURCE_DATE_EPOCH, never the wall clock; a changed head count changes them,
// and `render --check` tells an archived document that still matches the database from one that
// no longer does.

#include "LotFixture.h"

#include "program/HostSession.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QThread>
#include <gtest/gtest.h>

using namespace kestu;
using test::Backend;
using test::kDay;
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
        QProcess p;
        p.setProcessEnvironment(env);
        p.start(qEnvironmentVariable("KESTU_BUILD_DIR") + QStringLiteral("/bin/kestu-antemortem"),
                QStringList{QStringLiteral("render"), QStringLiteral("--db"), host->url(),
                            QStringLiteral("--date"), kDay.toString(Qt::ISODate), QStringLiteral("--summary"),
                            QStringLiteral("--no-open")} +
                    options);
        EXPECT_TRUE(p.waitForFinished(120000));
        const QDir run(folder.filePath(QStringLiteral("kestu-antemortem")));
        return {p.exitCode(),
                QString::fromUtf8(p.readAllStandardOutput()),
                QString::fromUtf8(p.readAllStandardError()),
                contents(run.filePath(QStringLiteral("relatorio.pdf"))),
                contents(run.filePath(QStringLiteral("verso.pdf"))),
                contents(run.filePath(QStringLiteral("AnteMortem.pdf")))};
    }

    std::unique_ptr<TestDatabase> host;
    QTemporaryDir folder;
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

KESTU_ON_BOTH_BACKENDS(ReproducibleTest);

} // namespace
