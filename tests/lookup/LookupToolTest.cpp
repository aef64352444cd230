// kestu-forms lookup: the dialog opened for real (offscreen), the accepted value on stdout.

#include "support/TestDatabase.h"

#include <QImage>
#include <QProcess>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace kestu;

namespace {

// Runs the tool as a child process and judges it from outside, by its exit code and streams. Code
// 0 comes with the accepted value and a newline, code 1 with nothing on stdout.
class LookupTool : public ::testing::TestWithParam<test::Backend> {
protected:
    void SetUp() override {
        host = std::make_unique<test::TestDatabase>(GetParam());
        // Two names begin with FAZENDA and one with FRI, so faz gives an ambiguous search and fri
        // a unique one.
        host->exec(QStringLiteral("create table firma (codigo integer, razao_social varchar(60));"
                                  "insert into firma values (1, 'FRIGORÍFICO KESTU');"
                                  "insert into firma values (2, 'FAZENDA BOA VISTA');"
                                  "insert into firma values (3, 'FAZENDA SANTA FÉ');"));
    }
    struct Run {
        int exitCode;
        QString out;
        QString err;
    };
    // Puts the subcommand and the database url ahead of args, so a test lists just its own
    // options.
    Run run(const QStringList& args) {
        QProcess p;
        p.start(QStringLiteral(KESTU_FORMS_TOOL),
                QStringList{QStringLiteral("lookup"), QStringLiteral("--db"), host->url()} + args);
        // EXPECT rather than ASSERT, as ASSERT returns without a value and does not compile in a
        // function that returns Run. After a timeout the results are read all the same.
        EXPECT_TRUE(p.waitForFinished(60000));
        return {p.exitCode(), QString::fromUtf8(p.readAllStandardOutput()),
                QString::fromUtf8(p.readAllStandardError())};
    }
    // Held by the fixture, so the database outlives the child processes of a test.
    std::unique_ptr<test::TestDatabase> host;
    const QString sql =
        QStringLiteral("SELECT codigo AS \"Código\", razao_social AS \"Razão Social\" FROM firma");
};

TEST_P(LookupTool, PrintsTheAcceptedValueOrNothingOnCancel) {
    const struct {
        QStringList args;
        int exitCode;
        const char* out;
    } cases[] = {
        {{QStringLiteral("--default-field"), QStringLiteral("2"), QStringLiteral("--search"),
          QStringLiteral("fri")},
         0,
         "1\n"},
        {{QStringLiteral("--result"), QStringLiteral("2"), QStringLiteral("--default-field"),
          QStringLiteral("2"), QStringLiteral("--search"), QStringLiteral("fri")},
         0,
         "FRIGORÍFICO KESTU\n"},
        // Two rows: the dialog stays open on the first; --accept takes it.
        {{QStringLiteral("--default-field"), QStringLiteral("2"), QStringLiteral("--search"),
          QStringLiteral("faz"), QStringLiteral("--order"), QStringLiteral("Código"),
          QStringLiteral("--accept")},
         0,
         "2\n"},
        {{QStringLiteral("--default-field"), QStringLiteral("2"), QStringLiteral("--search"),
          QStringLiteral("faz")},
         1,
         ""},
        {{QStringLiteral("--style"), QStringLiteral("single"), QStringLiteral("--order"),
          QStringLiteral("Razão Social"), QStringLiteral("--accept")},
         0,
         "2\n"},
        // The earlier dialog never accepts by itself, the simple one takes the statement as it is.
        {{QStringLiteral("--dialog"), QStringLiteral("2"), QStringLiteral("--default-field"),
          QStringLiteral("2"), QStringLiteral("--search"), QStringLiteral("fri")},
         1,
         ""},
        {{QStringLiteral("--dialog"), QStringLiteral("2"), QStringLiteral("--default-field"),
          QStringLiteral("2"), QStringLiteral("--search"), QStringLiteral("fri"), QStringLiteral("--accept")},
         0,
         "1\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.args.join(u' ').toStdString());
        const Run r = run(QStringList{QStringLiteral("--sql"), sql} + c.args);
        // The tool's error text is streamed so that a failed case shows what it complained about.
        EXPECT_EQ(r.exitCode, c.exitCode) << r.err.toStdString();
        EXPECT_EQ(r.out, QString::fromUtf8(c.out));
    }
}

TEST_P(LookupTool, TheSimpleDialogFillsItsParameterAndARefusedStatementFails) {
    // santa stands in the middle of FAZENDA SANTA FÉ, so the value put in :WordSearch must gain a
    // wildcard on both sides to reach row 3. On PostgreSQL, whose LIKE minds the case, it must
    // gain capitals too.
    Run r = run(
        {QStringLiteral("--dialog"), QStringLiteral("1"), QStringLiteral("--sql"),
         QStringLiteral("SELECT codigo, razao_social FROM firma WHERE upper(razao_social) LIKE :WordSearch"),
         QStringLiteral("--search"), QStringLiteral("santa"), QStringLiteral("--accept")});
    EXPECT_EQ(r.exitCode, 0) << r.err.toStdString();
    EXPECT_EQ(r.out, QStringLiteral("3\n"));

    r = run({QStringLiteral("--sql"), QStringLiteral("SELECT nada FROM nenhuma")});
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_TRUE(r.out.isEmpty());
    // A cancel exits with 1 as well, so the error stream is checked too.
    EXPECT_FALSE(r.err.isEmpty());
}

TEST_P(LookupTool, SnapshotsTheFilledDialog) {
    QTemporaryDir dir;
    const QString png = dir.filePath(QStringLiteral("lookup.png"));
    const Run r = run({QStringLiteral("--sql"), sql, QStringLiteral("--snapshot"), png});
    // The image is written although no row is accepted, which is why the exit code is that of a
    // cancel.
    EXPECT_EQ(r.exitCode, 1) << r.err.toStdString();
    const QImage image(png);
    // QImage stays null if the file is absent or unreadable. The directory goes when dir leaves
    // its scope, so the image is loaded inside the test.
    ASSERT_FALSE(image.isNull());
    EXPECT_GE(image.width(), 540);
}

KESTU_ON_BOTH_BACKENDS(LookupTool);

} // namespace
