// The desktop's shell opening a file through xdg-open, with stand-ins for xdg-open that end as a
// desktop's would: the viewer started, no program for the type, a viewer that failed.

#include "platform/shell/Shell.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>

using namespace kestu;

namespace {

class OpenFileTest : public ::testing::Test {
protected:
    void SetUp() override {
        if (!QCoreApplication::instance()) {
            static int argc = 1;
            static char name[] = "shell-test";
            static char* argv[] = {name, nullptr};
            new QCoreApplication(argc, argv);
        }
        ASSERT_TRUE(dir.isValid());
        path = qgetenv("PATH");
        qputenv("PATH", QFile::encodeName(dir.path()));
    }
    void TearDown() override { qputenv("PATH", path); }

    // An xdg-open that notes the file it is given and exits with the code given.
    void plantOpener(int exitCode) {
        QFile script(QDir(dir.path()).filePath(QStringLiteral("xdg-open")));
        ASSERT_TRUE(script.open(QIODevice::WriteOnly));
        script.write(QStringLiteral("#!/bin/sh\necho \"$1\" > \"%1/opened\"\nexit %2\n")
                         .arg(dir.path())
                         .arg(exitCode)
                         .toUtf8());
        script.close();
        script.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    }

    QTemporaryDir dir;
    QByteArray path;
};

TEST_F(OpenFileTest, AnOpenerThatGivesUpSoonIsAFailureToOpen) {
    const struct {
        int exitCode;
        QString why; // empty: no failure
    } cases[] = {
        {0, QString()},
        {3, QStringLiteral("xdg-open found no program to open PDF documents (exit code 3)")},
        {4, QStringLiteral("the PDF viewer could not open the document (xdg-open exit code 4)")},
        {1, QStringLiteral("xdg-open ended with exit code 1")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.exitCode);
        plantOpener(c.exitCode);
        QFile::remove(QDir(dir.path()).filePath(QStringLiteral("opened")));
        QStringList told;
        shell::DesktopShell desktop;
        ASSERT_TRUE(desktop.openFile(QStringLiteral("/some/document.pdf"),
                                     [&told](const QString& why) { told << why; }));
        // The opener ran with the file, and its end was seen.
        EXPECT_TRUE(QTest::qWaitFor(
            [&] { return QFile::exists(QDir(dir.path()).filePath(QStringLiteral("opened"))); }));
        QTest::qWait(400);
        EXPECT_EQ(told, c.why.isEmpty() ? QStringList() : QStringList{c.why});
    }
}

TEST_F(OpenFileTest, WithoutAnOpenerNothingStarts) {
    shell::DesktopShell desktop;
    bool told = false;
    EXPECT_FALSE(
        desktop.openFile(QStringLiteral("/some/document.pdf"), [&told](const QString&) { told = true; }));
    QTest::qWait(200);
    EXPECT_FALSE(told) << "a start that did not happen is the caller's to tell, at once";
}

} // namespace
