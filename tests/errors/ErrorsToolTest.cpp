// The error path from outside, as a person demonstrates it: kestu-forms lists and photographs both
// windows over a host database. (A library window's handler failing after DBSync is shown in
// ErrorWindowTest, in the test program: the add-on exports nothing that raises.)

#include "support/TestDatabase.h"

#include <QDir>
#include <QImage>
#include <QProcess>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace kestu;
using test::Backend;
using test::TestDatabase;

namespace {

// Runs the built kestu-forms program as a separate process against a host database and checks its
// exit code, its output and the pictures it writes. runTool() starts the program and gathers the
// result, and the fixture prepares one translated message and one pending inconsistency. The
// single test depends on its order: the ordinary error leaves the pending row alone, the first
// accounting error uses it up, and the second finds none.
struct ToolRun {
    int exitCode;
    QString out;
    QString err;
};

// Takes the program from bin under KESTU_BUILD_DIR, which must be set in the environment. An exit
// code of -1 stands for a run that did not finish within 60 seconds or ended by a crash, so it
// cannot be mistaken for the tool's own 0 or 1.
ToolRun runTool(const QString& tool, const QStringList& arguments) {
    QProcess process;
    process.start(qEnvironmentVariable("KESTU_BUILD_DIR") + QStringLiteral("/bin/") + tool, arguments);
    if (!process.waitForFinished(60000))
        return {-1, {}, QStringLiteral("timed out")};
    return {process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1,
            QString::fromUtf8(process.readAllStandardOutput()),
            QString::fromUtf8(process.readAllStandardError())};
}

class ErrorsToolTest : public ::testing::TestWithParam<Backend> {
protected:
    void SetUp() override {
        host = std::make_unique<TestDatabase>(GetParam());
        // The \n is a real line break inside the SQL text, so the stored message has two lines.
        host->exec(
            QStringLiteral("insert into kestu.erro_mensagem (id_erro_mensagem, chave, mensagem) values "
                           "(1, 'ORA-02292', 'Este registro possui dependentes.\nExclua-os antes.')"));
        addPending();
    }
    void addPending() {
        host->exec(
            QStringLiteral("insert into kestu_fis.inconsistencia_contabil_pendente (codigo_empresa, data, "
                           "chave, especie, documento, descricao_erro) values "
                           "(1, '2026-12-14', 'CTB-1', 'NFE', '000123', 'Conta não parametrizada')"));
    }
    // Counts through the test's own connection, and so sees what the tool's process left in the
    // database.
    int recorded() const {
        return host->scalar(QStringLiteral("select count(*) from kestu_fis.inconsistencia_contabilizacao"))
            .toInt();
    }

    std::unique_ptr<TestDatabase> host;
    // Removed with its pictures when the test ends.
    QTemporaryDir dir;
};

TEST_P(ErrorsToolTest, FormsToolPhotographsBothWindowsOverTheHostDatabase) {
    const ToolRun list = runTool(QStringLiteral("kestu-forms"), {"list", "--db", host->url()});
    ASSERT_EQ(list.exitCode, 0) << list.err.toStdString();
    // Name and size are parted by a tab, and the line break in the expected text pins the end of
    // the entry.
    EXPECT_TRUE(list.out.contains(QStringLiteral("TF_Erro\t479 x 208\n"))) << list.out.toStdString();
    EXPECT_TRUE(list.out.contains(QStringLiteral("TF_ProcessarContabilizacaoInconsistencia\t885 x 560\n")));

    const QString message = dir.filePath(QStringLiteral("mensagem.png"));
    const ToolRun errorRun =
        runTool(QStringLiteral("kestu-forms"), {"snapshot", "--window", "TF_Erro", "--out", message, "--db",
                                                host->url(), "--message", "ORA-02292: child record found"});
    ASSERT_EQ(errorRun.exitCode, 0) << errorRun.err.toStdString();
    // The picture has exactly the window's size, which tells the error window (479 x 208) from the
    // listing (885 x 560).
    EXPECT_EQ(QImage(message).size(), QSize(479, 208));

    // The accounting branch shows the listing of what the recording block stored, then resets.
    const QString listing = dir.filePath(QStringLiteral("listagem.png"));
    const ToolRun ctb =
        runTool(QStringLiteral("kestu-forms"), {"snapshot", "--window", "TF_Erro", "--out", listing, "--db",
                                                host->url(), "--message", "CTB_ONLINE"});
    ASSERT_EQ(ctb.exitCode, 0) << ctb.err.toStdString();
    EXPECT_EQ(QImage(listing).size(), QSize(885, 560));
    EXPECT_EQ(recorded(), 0);

    // The same command again: the run before has reset the pending row, so nothing is recorded, no
    // listing opens and the tool has nothing to photograph.
    const ToolRun nothing =
        runTool(QStringLiteral("kestu-forms"), {"snapshot", "--window", "TF_Erro", "--out", listing, "--db",
                                                host->url(), "--message", "CTB_ONLINE"});
    EXPECT_EQ(nothing.exitCode, 1);
    EXPECT_TRUE(nothing.err.contains(QStringLiteral("no window was shown"))) << nothing.err.toStdString();
}

KESTU_ON_BOTH_BACKENDS(ErrorsToolTest);

} // namespace
