// The add-on as a host sees it: loading, the exports, LibExit and unloading, in child processes
// so that the real shared library's load and unload hooks run.

#include "library/Library.h"
#include "integration/FieldMap.h"
#include "library/SharedObjects.h"
#include "lookup/TF_PesquisaGlobal.h"
#include "lookup/TF_PesquisaGlobal2.h"
#include "lookup/TF_PesquisaGlobal5.h"
#include "platform/i18n/FormatSettings.h"
#include "platform/soap/InvokableRegistry.h"
#include "platform/ui/ComponentPack.h"
#include "session/DataModule_Library.h"
#include "support/TestDatabase.h"

#include <QFileInfo>
#include <QPointer>
#include <QProcess>
#include <gtest/gtest.h>

using namespace kestu;
using test::Backend;
using test::TestDatabase;

namespace {

QString buildPath(const QString& relative) {
    return qEnvironmentVariable("KESTU_BUILD_DIR") + u'/' + relative;
}

struct ProcessRun {
    int exitCode;
    QString out;
    QString err;
};

// Runs the program; its standard output goes to outFile when one is named.
ProcessRun run(const QString& program, const QStringList& arguments, const QString& outFile = {}) {
    QProcess p;
    if (!outFile.isEmpty())
        p.setStandardOutputFile(outFile);
    p.start(program, arguments);
    EXPECT_TRUE(p.waitForFinished(60000)) << program.toStdString();
    return {p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1,
            QString::fromUtf8(p.readAllStandardOutput()), QString::fromUtf8(p.readAllStandardError())};
}

const QString kNeedFinalize = QStringLiteral("Need call dxFinalize before free library!");

TEST(LibraryUnload, ReportsAMissingLibExitOnlyWhenItWasNotCalledAndNeverCrashes) {
    const QString probe = buildPath(QStringLiteral("bin/unload_probe"));
    const QString library = buildPath(QStringLiteral("lib/libkestu-antemortem.so"));
    qputenv("KESTU_SETTINGS", "/nonexistent/kestu-antemortem.ini"); // no stored connection
    // With "window" a report window is still alive (hidden: the clock could not be read) when the
    // library is released and unloaded; the host's Qt application outlives the library.
    const struct {
        QString mode;
        QString window;
        int needFinalize;
    } cases[] = {
        {QStringLiteral("with-libexit"), QString(), 0},
        {QStringLiteral("without-libexit"), QString(), 1},
        {QStringLiteral("with-libexit"), QStringLiteral("window"), 0},
        {QStringLiteral("without-libexit"), QStringLiteral("window"), 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE((c.mode + u' ' + c.window).toStdString());
        QStringList arguments{library, c.mode};
        if (!c.window.isEmpty())
            arguments << c.window;
        const ProcessRun r = run(probe, arguments);
        EXPECT_EQ(r.exitCode, 0) << r.err.toStdString();
        EXPECT_TRUE(r.out.trimmed().endsWith(QStringLiteral("unloaded"))) << r.out.toStdString();
        EXPECT_EQ(r.err.count(kNeedFinalize), c.needFinalize) << r.err.toStdString();
    }
    qunsetenv("KESTU_SETTINGS");
}

// What a host can look up in the add-on is the host contract's three entry points and nothing
// else: no template copy, type information or linker-made symbol of the modules inside it.
TEST(LibraryExports, AreTheThreeEntryPointsOfTheHostContract) {
    const ProcessRun nm =
        run(QStringLiteral("nm"), {QStringLiteral("-D"), QStringLiteral("--defined-only"),
                                   buildPath(QStringLiteral("lib/libkestu-antemortem.so"))});
    ASSERT_EQ(nm.exitCode, 0) << nm.err.toStdString();
    // A local symbol (a lower-case type) binds nothing outside the add-on; the undefined-behaviour
    // sanitizer leaves its function types' information in the dynamic table as such.
    QStringList defined;
    for (const QString& line : nm.out.split(u'\n', Qt::SkipEmptyParts)) {
        const QString symbol = line.section(u' ', 1);
        if (!symbol.isEmpty() && !symbol.front().isLower())
            defined.append(symbol);
    }
    defined.sort();
    EXPECT_EQ(defined.join(u'\n').toStdString(), "T DBSync\nT Ex_F_RAnteMortemV2\nT LibExit");
}

TEST(LibraryLoad, CreatesTheSharedObjectsAndSetsTheDateFormatWithoutDatabaseWork) {
    i18n::FormatSettings::current().shortDateFormat = QStringLiteral("yyyy-MM-dd");
    library::load();
    EXPECT_EQ(library::state(), library::State::Loaded);
    ASSERT_NE(session::DataModule_Library, nullptr);
    EXPECT_FALSE(session::DataModule_Library->Database1.isConnected());
    EXPECT_EQ(i18n::FormatSettings::current().formatDate(QDate(2026, 12, 5)), QStringLiteral("05/12/2026"));
    EXPECT_GT(ui::ComponentPack::pendingShutdowns(), 0);
    // The modules' start-up sections ran first: contracts registered, field map built.
    EXPECT_EQ(soap::InvokableRegistry::instance().units().size(), 12);
    ASSERT_NE(integration::CamposBoleto(), nullptr);
    EXPECT_EQ(integration::CamposBoleto()->count(), 58);

    // The lookup dialogs come first, hidden windows of the application object.
    QStringList order;
    for (const library::SharedObject& shared : library::sharedObjects())
        order.append(QString::fromLatin1(shared.name));
    EXPECT_EQ(order.mid(0, 3),
              (QStringList{QStringLiteral("F_PesquisaGlobal"), QStringLiteral("F_PesquisaGlobal2"),
                           QStringLiteral("F_PesquisaGlobal5")}));
    EXPECT_EQ(order.last(), QStringLiteral("DataModule_Library"));
    const QList<QPointer<QWidget>> dialogs{lookup::F_PesquisaGlobal, lookup::F_PesquisaGlobal2,
                                           lookup::F_PesquisaGlobal5};
    for (const QPointer<QWidget>& dialog : dialogs) {
        ASSERT_FALSE(dialog.isNull());
        EXPECT_FALSE(dialog->isVisible());
    }

    QPointer<QObject> module = session::DataModule_Library;
    library::LibExit();
    EXPECT_EQ(lookup::F_PesquisaGlobal, nullptr);
    EXPECT_EQ(lookup::F_PesquisaGlobal2, nullptr);
    EXPECT_EQ(lookup::F_PesquisaGlobal5, nullptr);
    for (const QPointer<QWidget>& dialog : dialogs)
        EXPECT_TRUE(dialog.isNull()) << "freed by LibExit";
    EXPECT_EQ(session::DataModule_Library, nullptr);
    EXPECT_TRUE(module.isNull()) << "freed, not leaked";
    EXPECT_EQ(ui::ComponentPack::pendingShutdowns(), 0);
    EXPECT_EQ(library::state(), library::State::Released);

    library::unload(); // the shutdown sections free the field map
    EXPECT_EQ(integration::CamposBoleto(), nullptr);
}

// The host program drives the real add-on end to end: hand-over rows written, read and deleted,
// DBSync, LibExit and unload, with clear failures for what it cannot open.
class HostRunTest : public ::testing::TestWithParam<Backend> {};

TEST_P(HostRunTest, HandsTheSessionToTheAddOn) {
    TestDatabase host(GetParam(), TestDatabase::Empty);
    const QString kestuHost = buildPath(QStringLiteral("bin/kestu-host"));
    const ProcessRun init =
        run(kestuHost, {QStringLiteral("init-db"), QStringLiteral("--db"), host.url(),
                        QStringLiteral("--demo"), QStringLiteral("--days"), QStringLiteral("2")});
    ASSERT_EQ(init.exitCode, 0) << init.err.toStdString();
    EXPECT_TRUE(init.out.contains(QStringLiteral("3 companies"))) << init.out.toStdString();

    const ProcessRun again = run(kestuHost, {QStringLiteral("init-db"), QStringLiteral("--db"), host.url()});
    EXPECT_NE(again.exitCode, 0) << "an existing host database is never overwritten";
    EXPECT_TRUE(again.err.contains(QStringLiteral("refusing"))) << again.err.toStdString();

    const ProcessRun ok = run(kestuHost, {QStringLiteral("run"), QStringLiteral("--db"), host.url(),
                                          QStringLiteral("--language"), QStringLiteral("2"),
                                          QStringLiteral("--company"), QStringLiteral("3")});
    EXPECT_EQ(ok.exitCode, 0) << ok.err.toStdString();
    EXPECT_TRUE(ok.out.contains(QStringLiteral("0 rows left"))) << ok.out.toStdString();
    EXPECT_FALSE(ok.err.contains(kNeedFinalize));
    EXPECT_EQ(host.scalar(QStringLiteral("select count(*) from kestu.kestu_session")), QStringLiteral("0"));

    const ProcessRun noLibrary =
        run(kestuHost, {QStringLiteral("run"), QStringLiteral("--db"), host.url(),
                        QStringLiteral("--library"), QStringLiteral("/nonexistent/libkestu-antemortem.so")});
    EXPECT_EQ(noLibrary.exitCode, 1);
    EXPECT_TRUE(noLibrary.err.contains(QStringLiteral("cannot load the add-on")))
        << noLibrary.err.toStdString();
}

// A run of init-db that fails after it has made the database - here it cannot say it is done -
// takes it away again: the file and what SQLite made beside it, the schemas on PostgreSQL. Trying
// again then works, and does not meet "already exists".
TEST_P(HostRunTest, AFailedInitDbLeavesNoDatabaseBehind) {
    TestDatabase host(GetParam(), TestDatabase::Empty);
    const QString kestuHost = buildPath(QStringLiteral("bin/kestu-host"));
    const QStringList initDb{QStringLiteral("init-db"), QStringLiteral("--db"),   host.url(),
                             QStringLiteral("--demo"),  QStringLiteral("--days"), QStringLiteral("2")};
    const ProcessRun failed = run(kestuHost, initDb, QStringLiteral("/dev/full"));
    EXPECT_EQ(failed.exitCode, 1);
    EXPECT_TRUE(failed.err.startsWith(QStringLiteral("kestu-host: cannot write standard output: ")))
        << failed.err.toStdString();
    if (GetParam() == Backend::Sqlite) {
        const QString file = host.url().mid(7);
        for (const QString& suffix : {QString(), QStringLiteral("-wal"), QStringLiteral("-shm")})
            EXPECT_FALSE(QFileInfo::exists(file + suffix)) << suffix.toStdString();
    } else {
        EXPECT_EQ(
            host.scalar(QStringLiteral("select count(*) from pg_namespace where nspname like 'kestu%'")),
            QStringLiteral("0"));
    }
    const ProcessRun again = run(kestuHost, initDb);
    EXPECT_EQ(again.exitCode, 0) << again.err.toStdString();
    EXPECT_TRUE(again.out.contains(QStringLiteral("3 companies"))) << again.out.toStdString();
}

TEST(HostRun, UnreachableDatabaseIsAClearFailure) {
    const ProcessRun r =
        run(buildPath(QStringLiteral("bin/kestu-host")),
            {QStringLiteral("run"), QStringLiteral("--db"), QStringLiteral("sqlite:/nonexistent/host.db")});
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_TRUE(r.err.startsWith(QStringLiteral("kestu-host: "))) << r.err.toStdString();
    EXPECT_EQ(r.err.count(u'\n'), 1) << "one line";
}

KESTU_ON_BOTH_BACKENDS(HostRunTest);

} // namespace
