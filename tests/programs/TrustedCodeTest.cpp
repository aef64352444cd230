// Code the programs run with the user's rights, as the administrator's when they run so: the
// registration program, the add-on and the host database's extension. What is planted where they
// are looked for (another user's folder early on the search path, a file others may change,
// a library named in the environment) never runs; each refusal is one line. The planted libraries
// are the trust probe, which records its loading, so a load shows even where it then fails.

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

struct Outcome {
    int exitCode = -1;
    QString err;
};

QString built(const QString& path) {
    return qEnvironmentVariable("KESTU_BUILD_DIR") + u'/' + path;
}

Outcome run(const QString& program, const QStringList& arguments, const QProcessEnvironment& env) {
    QProcess p;
    p.setProcessEnvironment(env);
    p.start(program, arguments);
    if (!p.waitForFinished(120000)) {
        p.kill();
        p.waitForFinished();
        return {-1, QStringLiteral("timed out")};
    }
    return {p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1,
            QString::fromUtf8(p.readAllStandardError())};
}

class TrustedCodeTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(dir.isValid());
        env = QProcessEnvironment::systemEnvironment();
        for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM", "KESTU_SQLITE_EXTENSION"})
            env.remove(QString::fromLatin1(name));
        env.insert(QStringLiteral("TMPDIR"), dir.path());
        env.insert(QStringLiteral("XDG_RUNTIME_DIR"), mkdir(QStringLiteral("run"), 0700));
        env.insert(QStringLiteral("KESTU_COMMON_APPDATA"), dir.filePath(QStringLiteral("common")));
        env.insert(QStringLiteral("KESTU_SETTINGS"), dir.filePath(QStringLiteral("none.ini")));
        env.insert(QStringLiteral("KESTU_TRUST_PROBE"), marker());
        db = QStringLiteral("sqlite:") + dir.filePath(QStringLiteral("host.db"));
        ASSERT_EQ(run(built(QStringLiteral("bin/kestu-host")),
                      {"init-db", "--db", db, "--demo", "--first-date", "2026-12-01"}, env)
                      .exitCode,
                  0);
    }

    QString mkdir(const QString& name, mode_t mode) const {
        const QString path = dir.filePath(name);
        EXPECT_TRUE(QDir().mkpath(path));
        EXPECT_EQ(::chmod(QFile::encodeName(path).constData(), mode), 0);
        return path;
    }
    QString marker() const { return dir.filePath(QStringLiteral("planted-code-ran")); }
    // Gives a planted file or folder to another user where the test may (as root), and opens it to
    // everybody's writing in any case.
    static void giveAway(const QString& path, mode_t mode) {
        if (::geteuid() == 0) {
            ASSERT_EQ(::chown(QFile::encodeName(path).constData(), 65534, 65534), 0);
        }
        ASSERT_EQ(::chmod(QFile::encodeName(path).constData(), mode), 0);
    }
    // A copy of the programs' installed tree (bin/ and lib/) without the registration program,
    // with the library file named in lib/ replaced by the one given.
    QString installedCopy(const QString& name, const QString& libraryFrom = QString(),
                          const QString& libraryName = QString()) const {
        const QString root = mkdir(name, 0755);
        QDir().mkpath(root + QStringLiteral("/bin"));
        QDir().mkpath(root + QStringLiteral("/lib"));
        for (const char* file : {"bin/kestu-antemortem", "bin/PDFSplitMerge.DLL", "bin/pdfkit.dll",
                                 "lib/libkestu-db.so", "lib/kestu-host-sqlite.so"}) {
            const QString relative = QString::fromLatin1(file);
            const QString target = root + u'/' + relative;
            const QString source =
                relative == QStringLiteral("lib/") + libraryName ? libraryFrom : built(relative);
            EXPECT_TRUE(QFile::copy(source, target)) << file;
            QFile::setPermissions(target, QFileInfo(built(relative)).permissions());
        }
        return root;
    }

    QTemporaryDir dir;
    QProcessEnvironment env;
    QString db;
};

// With no registration program shipped beside the add-on, the one found first on the search path
// (another user's, in a folder everybody may write to) is never started: the document is refused
// with one line saying the shipped program is missing.
TEST_F(TrustedCodeTest, OnlyTheShippedRegistrationProgramRuns) {
    const QString root = installedCopy(QStringLiteral("copy"));
    const QString planted = mkdir(QStringLiteral("planted"), 0777);
    const QString program = planted + QStringLiteral("/kestu-regsvr");
    QFile script(program);
    ASSERT_TRUE(script.open(QIODevice::WriteOnly));
    script.write("#!/bin/sh\necho ran >> '" + QFile::encodeName(marker()) + "'\nexit 0\n");
    script.close();
    giveAway(program, 0777);
    giveAway(planted, 0777);
    QProcessEnvironment e = env;
    e.insert(QStringLiteral("PATH"), planted + u':' + env.value(QStringLiteral("PATH")));
    const Outcome o = run(root + QStringLiteral("/bin/kestu-antemortem"),
                          {"render", "--db", db, "--date", "2026-12-01", "--no-open", "--out",
                           dir.filePath(QStringLiteral("day.pdf"))},
                          e);
    EXPECT_FALSE(QFileInfo::exists(marker())) << "the planted registration program ran";
    EXPECT_EQ(o.exitCode, 1) << o.err.toStdString();
    EXPECT_TRUE(o.err.contains(root + QStringLiteral("/bin/kestu-regsvr is missing"))) << o.err.toStdString();
    EXPECT_FALSE(QFileInfo::exists(dir.filePath(QStringLiteral("day.pdf"))));
}

// The host database's extension is code: the one beside the database layer and one named in the
// environment pass the same trust check as the merge component, and a refusal is one line.
TEST_F(TrustedCodeTest, TheDatabaseExtensionIsLoadedOnlyWhenTrusted) {
    const QString probe = built(QStringLiteral("bin/kestu_trust_probe.so"));
    const QString open = mkdir(QStringLiteral("open"), 0777);
    const QString named = open + QStringLiteral("/kestu-host-sqlite.so");
    ASSERT_TRUE(QFile::copy(probe, named));
    giveAway(named, 0666);
    giveAway(open, 0777);
    const QString beside =
        installedCopy(QStringLiteral("beside"), probe, QStringLiteral("kestu-host-sqlite.so"));
    giveAway(beside + QStringLiteral("/lib/kestu-host-sqlite.so"), 0666);
    const QString trusted = installedCopy(QStringLiteral("trusted"));

    const struct {
        const char* name;
        QString program;
        QString extension; // KESTU_SQLITE_EXTENSION, or none
        int exitCode;
    } cases[] = {
        {"named in the environment, open to all", built(QStringLiteral("bin/kestu-antemortem")), named, 1},
        {"beside the database layer, open to all", beside + QStringLiteral("/bin/kestu-antemortem"),
         QString(), 1},
        {"the shipped one", trusted + QStringLiteral("/bin/kestu-antemortem"), QString(), 0},
        {"the shipped one, named", built(QStringLiteral("bin/kestu-antemortem")),
         built(QStringLiteral("lib/kestu-host-sqlite.so")), 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        QProcessEnvironment e = env;
        if (!c.extension.isEmpty())
            e.insert(QStringLiteral("KESTU_SQLITE_EXTENSION"), c.extension);
        const Outcome o = run(c.program, {"datasets", "--db", db, "--date", "2026-12-01"}, e);
        EXPECT_EQ(o.exitCode, c.exitCode) << o.err.toStdString();
        EXPECT_FALSE(QFileInfo::exists(marker())) << "the planted extension ran";
        if (c.exitCode != 0) {
            EXPECT_TRUE(o.err.contains(QStringLiteral("refused"))) << o.err.toStdString();
            EXPECT_TRUE(o.err.contains(QStringLiteral("may be changed by other users")) ||
                        o.err.contains(QStringLiteral("belongs to another user")))
                << o.err.toStdString();
            EXPECT_EQ(o.err.trimmed().count(u'\n'), 0) << o.err.toStdString();
        }
    }
}

} // namespace
