// kestu-forms preview over a demo day of each backend: the window photographed on the page and zoom
// asked for, its timing, and the refusals.

#include "support/TestDatabase.h"

#include <QImage>
#include <QProcess>
#include <QTemporaryDir>

using namespace kestu;
using test::Backend;

namespace {

struct ToolRun {
    // Stays outside the codes the tests expect (0, 1 and 2), so a run that never finished fails
    // each exit code check.
    int exitCode = -1;
    QString out;
    QString err;
};

// Runs the tool to its end and collects both streams. Output is read only after the process has
// finished, so the strings are complete.
ToolRun preview(const QStringList& arguments) {
    QProcess process;
    process.start(qEnvironmentVariable("KESTU_BUILD_DIR") + QStringLiteral("/bin/kestu-forms"),
                  QStringList{QStringLiteral("preview")} + arguments);
    // Waits at most two minutes. On the early return the QProcess destructor kills a child that is
    // still running.
    if (!process.waitForFinished(120000))
        return {-1, {}, QStringLiteral("timed out")};
    return {process.exitCode(), QString::fromUtf8(process.readAllStandardOutput()),
            QString::fromUtf8(process.readAllStandardError())};
}

class PreviewTool : public ::testing::TestWithParam<Backend> {
protected:
    // Built anew for each test, as is the directory, so no test sees another's data or picture.
    test::TestDatabase host{GetParam(), test::TestDatabase::Demo};
    QTemporaryDir dir;
};

TEST_P(PreviewTool, ShowsADayOnThePageAndZoomAsked) {
    const QString picture = dir.filePath(QStringLiteral("preview.png"));
    const ToolRun run =
        preview({QStringLiteral("--db"), host.url(), QStringLiteral("--date"), QStringLiteral("2026-12-02"),
                 QStringLiteral("--page"), QStringLiteral("2"), QStringLiteral("--zoom"), QStringLiteral("1"),
                 QStringLiteral("--snapshot"), picture, QStringLiteral("--timing")});
    ASSERT_EQ(run.exitCode, 0) << run.err.toStdString();
    const QImage image(picture);
    ASSERT_FALSE(image.isNull());
    // The timing lines, the page count among them.
    const QStringList lines = run.out.split(u'\n', Qt::SkipEmptyParts);
    // Fatal on a mismatch, because lines[3] is indexed next.
    ASSERT_EQ(lines.size(), 5) << run.out.toStdString();
    EXPECT_TRUE(lines[3].startsWith(QStringLiteral("pages ")));
    // Skips the six characters of "pages ": "pages 12" gives 12, and text that is no number gives
    // 0 and fails. Page 2 was asked for, so there must be at least two.
    EXPECT_GE(lines[3].mid(6).toInt(), 2);
}

TEST_P(PreviewTool, RefusesADayWithoutLotsAndBadArguments) {
    // With --timing the run needs no snapshot, so exit code 1 comes from the empty day, not from
    // the arguments.
    const ToolRun empty = preview({QStringLiteral("--db"), host.url(), QStringLiteral("--date"),
                                   QStringLiteral("2027-01-01"), QStringLiteral("--timing")});
    EXPECT_EQ(empty.exitCode, 1);
    EXPECT_TRUE(
        empty.err.contains(QStringLiteral("Não existem dados a serem exibidos para a data informada.")))
        << empty.err.toStdString();
    // Offscreen, nobody could close the window.
    const ToolRun unseen =
        preview({QStringLiteral("--db"), host.url(), QStringLiteral("--date"), QStringLiteral("2026-12-02")});
    EXPECT_EQ(unseen.exitCode, 2);
    // In turn: no date, a month 13, a zoom of 9. The last two carry --timing, so the refusal just
    // above cannot account for their code 2.
    for (const QStringList& bad : {QStringList{QStringLiteral("--db"), host.url()},
                                   QStringList{QStringLiteral("--db"), host.url(), QStringLiteral("--date"),
                                               QStringLiteral("2026-13-02"), QStringLiteral("--timing")},
                                   QStringList{QStringLiteral("--db"), host.url(), QStringLiteral("--date"),
                                               QStringLiteral("2026-12-02"), QStringLiteral("--zoom"),
                                               QStringLiteral("9"), QStringLiteral("--timing")}})
        EXPECT_EQ(preview(bad).exitCode, 2) << bad.join(u' ').toStdString();
}

KESTU_ON_BOTH_BACKENDS(PreviewTool);

} // namespace
