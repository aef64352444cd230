// The system layer for real: the user's own temporary folder and what is refused in its place,
// files replaced whole, and the folder lock between runs.

#include "support/FileSizeLimit.h"
#include "support/RunFolders.h"

#include "platform/system/AtomicFile.h"
#include "platform/system/FolderLock.h"
#include "platform/system/PrintableText.h"
#include "platform/system/UserTempFolder.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace kestu;

namespace {

// The name the add-on's temporary folder takes.
const QString kName = QStringLiteral("kestu-antemortem");

QByteArray contents(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

class SystemTest : public ::testing::Test {
protected:
    void SetUp() override {
        if (!QCoreApplication::instance()) {
            static int argc = 1;
            static char name[] = "system-test";
            static char* argv[] = {name, nullptr};
            new QCoreApplication(argc, argv);
        }
        ASSERT_TRUE(common.isValid());
        ASSERT_TRUE(work.isValid());
    }

    QString file(const QString& name) const { return work.filePath(name); }

    // The user's temporary folder (XDG_RUNTIME_DIR) inside this test's own, for the test's life;
    // common: another folder of this test's, for links planted in the temporary folder's place.
    test::RunFolders folders;
    QTemporaryDir& common = folders.common;
    QTemporaryDir& work = folders.temp;
};

TEST_F(SystemTest, TheTemporaryFolderIsTheUsersAlone) {
    const QString expected = work.filePath(QStringLiteral("kestu-antemortem")) + u'/';
    const auto mode = [](const QString& path) {
        struct stat info {};
        ::lstat(QFile::encodeName(path).constData(), &info);
        return info.st_mode & 07777;
    };
    EXPECT_EQ(system::userTempFolder(kName), expected);
    EXPECT_EQ(mode(expected), 0700u);
    // Opened up by mistake: closed again.
    ::chmod(QFile::encodeName(expected).constData(), 0777);
    EXPECT_EQ(system::userTempFolder(kName), expected);
    EXPECT_EQ(mode(expected), 0700u);
    // Something else in its place is refused.
    QDir(expected).removeRecursively();
    QFile::link(common.path(), work.filePath(QStringLiteral("kestu-antemortem")));
    EXPECT_THROW(system::userTempFolder(kName), std::runtime_error);
    QFile::remove(work.filePath(QStringLiteral("kestu-antemortem")));
    if (::geteuid() == 0) {
        QDir(work.path()).mkdir(QStringLiteral("kestu-antemortem"));
        ASSERT_EQ(::chown(QFile::encodeName(expected).constData(), 65534, 65534), 0);
        EXPECT_THROW(system::userTempFolder(kName), std::runtime_error);
    }
}

// A name that is not one folder's would make the runtime folder itself, or one above or beside
// it, the folder that is closed and emptied: refused before anything is made or changed.
TEST_F(SystemTest, TheTemporaryFolderNeedsANameOfItsOwn) {
    const QStringList before = QDir(work.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot);
    for (const QString& name : {QString(), QStringLiteral("."), QStringLiteral(".."), QStringLiteral("a/b"),
                                QStringLiteral("../a"), QStringLiteral("/a")}) {
        SCOPED_TRACE(name.toStdString());
        EXPECT_THROW(system::userTempFolder(name), std::invalid_argument);
    }
    EXPECT_EQ(QDir(work.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot), before);
    EXPECT_EQ(system::userTempFolder(QStringLiteral("another")),
              work.filePath(QStringLiteral("another")) + u'/');
}

// Where the folder goes when the session has no runtime folder of the user's own, and what is
// refused: never a place another user could prepare, never the working folder.
TEST_F(SystemTest, TheTemporaryFolderIsNeverOneOthersCouldPrepare) {
    QTemporaryDir root;
    const auto folder = [&](const QString& name, mode_t bits) {
        const QString path = root.filePath(name);
        QDir().mkpath(path);
        ::chmod(QFile::encodeName(path).constData(), bits);
        return path;
    };
    const QString ownRuntime = folder(QStringLiteral("runtime"), 0700);
    const QString openRuntime = folder(QStringLiteral("open-runtime"), 0777);
    const QString home = folder(QStringLiteral("home"), 0700);
    const QString openHome = folder(QStringLiteral("open-home"), 0777);
    const QString cache = folder(QStringLiteral("cache"), 0700);
    const QString here = folder(QStringLiteral("here"), 0700);
    const struct {
        QString runtime, cacheHome, home, tmpdir;
        QString expected; // the folder, or empty when refused
        QString error;
    } cases[] = {
        {ownRuntime, {}, home, {}, ownRuntime + QStringLiteral("/kestu-antemortem/"), {}},
        {{}, {}, home, {}, home + QStringLiteral("/.cache/kestu-antemortem/"), {}},
        {openRuntime, {}, home, {}, home + QStringLiteral("/.cache/kestu-antemortem/"), {}},
        {{}, cache, home, QStringLiteral("/no/such/tmp"), cache + QStringLiteral("/kestu-antemortem/"), {}},
        {{}, {}, {}, QStringLiteral("no-such-tmp"), {}, QStringLiteral("No private temporary folder")},
        {{}, {}, QStringLiteral("relative"), {}, {}, QStringLiteral("No private temporary folder")},
        {{}, {}, openHome, {}, {}, QStringLiteral("may be changed by other users")},
    };
    const QStringList names{"XDG_RUNTIME_DIR", "XDG_CACHE_HOME", "HOME", "TMPDIR"};
    QList<QByteArray> saved;
    for (const QString& name : names)
        saved << qgetenv(name.toLatin1().constData());
    const QString workingFolder = QDir::currentPath();
    QDir::setCurrent(here);
    for (const auto& c : cases) {
        const QString values[] = {c.runtime, c.cacheHome, c.home, c.tmpdir};
        for (int i = 0; i < 4; ++i) {
            if (values[i].isEmpty())
                qunsetenv(names[i].toLatin1().constData());
            else
                qputenv(names[i].toLatin1().constData(), values[i].toUtf8());
        }
        SCOPED_TRACE(values[0].toStdString() + " " + values[1].toStdString() + " " + values[2].toStdString());
        try {
            EXPECT_EQ(system::userTempFolder(kName), c.expected);
        } catch (const std::runtime_error& e) {
            EXPECT_TRUE(c.expected.isEmpty()) << e.what();
            EXPECT_TRUE(QString::fromUtf8(e.what()).contains(c.error)) << e.what();
        }
        EXPECT_TRUE(QDir(here).isEmpty()) << "nothing in the working folder";
    }
    QDir::setCurrent(workingFolder);
    for (int i = 0; i < 4; ++i) {
        if (saved[i].isNull())
            qunsetenv(names[i].toLatin1().constData());
        else
            qputenv(names[i].toLatin1().constData(), saved[i]);
    }
}

// A folder of the right name that others could write in may hold links planted at the run's file
// names: it is closed and emptied, the links' targets untouched. One only the user could write in
// keeps what is in it.
TEST_F(SystemTest, AFolderOthersCouldWriteInIsEmptied) {
    const QString folder = work.filePath(QStringLiteral("kestu-antemortem"));
    const QString victim = file("victim.txt");
    for (const mode_t bits : {mode_t(0777), mode_t(0733), mode_t(0755)}) {
        SCOPED_TRACE(bits);
        QDir(folder).removeRecursively();
        QDir().mkdir(folder);
        ::chmod(QFile::encodeName(folder).constData(), bits);
        {
            QFile target(victim);
            ASSERT_TRUE(target.open(QIODevice::WriteOnly));
            target.write("precious");
        }
        QFile::link(victim, folder + QStringLiteral("/relatorio.pdf"));
        QDir(folder).mkdir(QStringLiteral("sub"));
        EXPECT_EQ(system::userTempFolder(kName), folder + u'/');
        struct stat info {};
        ::lstat(QFile::encodeName(folder).constData(), &info);
        EXPECT_EQ(info.st_mode & 07777, 0700u);
        const bool othersCouldWrite = (bits & 022) != 0;
        EXPECT_EQ(QDir(folder).isEmpty(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot),
                  othersCouldWrite);
        EXPECT_EQ(contents(victim), QByteArray("precious"));
    }
}

// Files are written under a fresh name and renamed: a link at the name is replaced, never
// followed; a failed write (here a file-size limit, as a full disk) keeps the previous file,
// leaves nothing behind and says so.
TEST_F(SystemTest, FilesAreReplacedWhole) {
    const QString target = file("doc.txt"), victim = file("victim.txt");
    {
        QFile f(victim);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("precious");
    }
    ASSERT_TRUE(QFile::link(victim, target));
    system::writeFileAtomically(target, "new");
    EXPECT_FALSE(QFileInfo(target).isSymLink());
    EXPECT_EQ(contents(target), QByteArray("new"));
    EXPECT_EQ(contents(victim), QByteArray("precious"));

    const QByteArray big(64 * 1024, 'x');
    {
        const test::FileSizeLimit full(4096);
        try {
            system::writeFileAtomically(target, big);
            ADD_FAILURE() << "wrote past the limit";
        } catch (const std::runtime_error& e) {
            EXPECT_TRUE(QString::fromUtf8(e.what()).startsWith(QStringLiteral("Cannot write ") + target))
                << e.what();
        }
    }
    EXPECT_EQ(contents(target), QByteArray("new"));
    EXPECT_EQ(QDir(work.path()).entryList(QDir::Files | QDir::Hidden).filter(QStringLiteral("doc.txt")),
              QStringList{QStringLiteral("doc.txt")});
}

// Text from outside shown on a terminal: no control character reaches it raw, a message's lines
// fold into one, and what is not a control character stays as it is.
TEST(PrintableText, EscapesEveryControlCharacterAndFoldsLineBreaks) {
    using system::LineBreaks;
    const struct {
        QString text;
        LineBreaks lineBreaks;
        QString shown;
    } cases[] = {
        {QStringLiteral("key\x1b[31mred\x07"), LineBreaks::Folded, QStringLiteral("key\\x1b[31mred\\x07")},
        {QStringLiteral("a\tb\x7f\u009b2J"), LineBreaks::Folded, QStringLiteral("a b\\x7f\\x9b2J")},
        {QStringLiteral("txt.\u202eexe"), LineBreaks::Folded, QStringLiteral("txt.\\u202eexe")},
        {QStringLiteral("failed: no such file\n\tIs the server running?\r\n"), LineBreaks::Folded,
         QStringLiteral("failed: no such file Is the server running?")},
        {QStringLiteral("/srv/two  spaces/Relatório.pdf"), LineBreaks::Folded,
         QStringLiteral("/srv/two  spaces/Relatório.pdf")},
        {QStringLiteral("2026-12-01\n"), LineBreaks::Shown, QStringLiteral("2026-12-01\\n")},
        {QStringLiteral("a\r\t\x1b"), LineBreaks::Shown, QStringLiteral("a\\r\\t\\x1b")},
    };
    for (const auto& c : cases)
        EXPECT_EQ(system::printable(c.text, c.lineBreaks).toStdString(), c.shown.toStdString())
            << c.text.toStdString();
}

// Runs that share the folder take turns; within one process a second lock is refused rather than
// waited for.
TEST_F(SystemTest, TheFolderLockMakesOtherRunsWait) {
    const QString folder = work.path();
    const auto othersMayLock = [&] {
        return QProcess::execute(QStringLiteral("flock"),
                                 {QStringLiteral("-n"), folder, QStringLiteral("true")}) == 0;
    };
    {
        const system::FolderLock lock(folder);
        EXPECT_FALSE(othersMayLock());
        EXPECT_THROW(system::FolderLock again(folder), std::runtime_error);
    }
    EXPECT_TRUE(othersMayLock());
    const system::FolderLock later(folder);
    EXPECT_THROW(system::FolderLock(QStringLiteral("/no/such/folder")), std::runtime_error);
}

} // namespace
