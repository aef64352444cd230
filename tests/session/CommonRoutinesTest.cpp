// The common routines that start programs, open files and name folders, for real: the arguments
// a program gets, which files reach the desktop's shell, the special folders.

#include "support/GuiApplication.h"
#include "support/RunFolders.h"

#include "platform/shell/ScriptedShell.h"
#include "platform/ui/Application.h"
#include "session/ProductName.h"
#include "session/U_KESTU.h"

#include <QDir>
#include <QFile>
#include <QPainter>
#include <QPdfWriter>
#include <QTemporaryDir>
#include <QTimer>
#include <gtest/gtest.h>

using namespace kestu;

namespace {

// A file that can't be opened reads as empty, so a program that wrote nothing fails the comparison
// with the expected text instead of stopping the test.
QByteArray contents(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

class CommonRoutinesTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Comes first because drawing text further down needs a running GUI application for its
        // fonts.
        test::ensureGuiApplication();
        ui::Application::instance().setProgramName(session::productName());
        ASSERT_TRUE(common.isValid());
        // A document to open.
        QPdfWriter writer(file("a.pdf"));
        // Declared after the writer, so it is destroyed first and ends the painting while its
        // device still exists; a.pdf is complete when SetUp returns.
        QPainter painter(&writer);
        painter.drawText(QPointF(1000, 1000), QStringLiteral("alpha"));
    }

    QString file(const QString& name) const { return work.filePath(name); }

    // The user's temporary folder (XDG_RUNTIME_DIR) and the shared component folder
    // (KESTU_COMMON_APPDATA) inside this test's own, for the test's life.
    test::RunFolders folders;
    // These refer to members of folders, so they are valid only as long as it lives.
    QTemporaryDir& common = folders.common;
    QTemporaryDir& work = folders.temp;
};

TEST_F(CommonRoutinesTest, ProgramsGetTheirArgumentsAsTheyAreWhileEventsKeepFlowing) {
    // Quotes, doubled blanks, $( ) and backticks would each come out changed if a shell parsed
    // this text on the way.
    const QString weird = QStringLiteral("it's a \"path\" with  blanks; $(rm -rf x) `y`");
    const QString out = file("argument.txt");
    bool timerFired = false;
    // Fires only if an event loop runs, and the test runs none itself: the call must process
    // events during the script's 0.2 s sleep.
    QTimer::singleShot(0, [&] { timerFired = true; });
    // After -c and the script, "sh" becomes $0, so weird is $1 and out is $2. printf '%s' adds no
    // newline, which lets the file be compared exactly.
    ASSERT_TRUE(session::ExecutarComoAdministrador(QStringLiteral("/bin/sh"),
                                                   {QStringLiteral("-c"),
                                                    QStringLiteral("sleep 0.2; printf '%s' \"$1\" > \"$2\""),
                                                    QStringLiteral("sh"), weird, out}));
    // Reading at once relies on the call having waited for the program to end.
    EXPECT_EQ(QString::fromUtf8(contents(out)), weird);
    EXPECT_TRUE(timerFired);
    EXPECT_FALSE(session::ExecutarComoAdministrador(QStringLiteral("/no/such/program"), {}));
    EXPECT_FALSE(session::ExecutarComoAdministrador(QStringLiteral("no-such-program-on-the-path"), {}));
}

TEST_F(CommonRoutinesTest, OnlyExistingFilesAreOpened) {
    shell::ScriptedShell desktop;
    desktop.setOpenFileWorks(false); // what the desktop answers does not matter
    QFile::link(file("a.pdf"), file("link.pdf"));
    // gone.pdf is never created, so this link exists but leads nowhere and counts as no file.
    QFile::link(file("gone.pdf"), file("dangling.pdf"));
    const struct {
        QString path;
        bool opened;
    } cases[] = {
        {file("a.pdf"), true},
        {file("link.pdf"), true},
        {file("dangling.pdf"), false},
        {file("missing.pdf"), false},
    };
    for (const auto& c : cases) {
        const qsizetype before = desktop.calls().size();
        EXPECT_EQ(session::AbrirArquivo(c.path), c.opened) << c.path.toStdString();
        // Calls add up over the cases: link.pdf takes the count from 1 to 2, and dangling.pdf must
        // leave it at 2. A fatal check, since last() below needs an entry.
        ASSERT_EQ(desktop.calls().size(), before + (c.opened ? 1 : 0));
        if (c.opened) {
            // The shell gets the path as given: for link.pdf the link itself, not a.pdf.
            EXPECT_EQ(desktop.calls().last().arguments, QStringList{c.path});
        }
    }
}

TEST_F(CommonRoutinesTest, SpecialFolders) {
    EXPECT_EQ(session::PastaDadosComuns(), common.path());
    EXPECT_EQ(session::PastaEspecial(35), common.path());
    EXPECT_EQ(session::PastaEspecial(0x0028), QDir::homePath());
    // An unknown folder number gives an empty path.
    EXPECT_EQ(session::PastaEspecial(9999), QString());
    EXPECT_EQ(session::DiretorioSistema(), QStringLiteral("/usr/bin"));
    const QString here = QDir::currentPath();
    EXPECT_EQ(session::LocalizarRegSvr32(), QString()); // not installed system-wide here
    EXPECT_EQ(QDir::currentPath(), here);               // and the working folder stays
}

} // namespace
