// The five programs as a user meets them: each with --help, --version, no arguments, an unknown
// option, a bad value and a good minimal call, checking the exit code, which stream speaks, its
// first line, and that the other stream stays empty. Runs without XDG_RUNTIME_DIR or a display, as
// a cron job does, so nothing of Qt's own may reach standard error. And the README's copy of each
// program's help is the help the program prints.

#include "platform/ui/QtPrinters.h"
#include "support/ArchiveCheck.h"
#include "support/FileSizeLimit.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <algorithm>
#include <cstring>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

namespace {

struct Outcome {
    int exitCode = -1;
    QString out;
    QString err;
};

QString binary(const QString& program) {
    return qEnvironmentVariable("KESTU_BUILD_DIR") + QStringLiteral("/bin/") + program;
}

// Runs the program; its standard output goes to outFile when one is named, else to the outcome.
Outcome run(const QString& program, const QStringList& arguments, const QProcessEnvironment& env,
            const QString& outFile = {}) {
    QProcess p;
    p.setProcessEnvironment(env);
    if (!outFile.isEmpty())
        p.setStandardOutputFile(outFile);
    p.start(binary(program), arguments);
    if (!p.waitForFinished(120000)) {
        p.kill();
        p.waitForFinished();
        return {-1, {}, QStringLiteral("timed out")};
    }
    return {p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1,
            QString::fromUtf8(p.readAllStandardOutput()), QString::fromUtf8(p.readAllStandardError())};
}

class CommandLineTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(dir.isValid());
        env = QProcessEnvironment::systemEnvironment();
        for (const char* name :
             {"XDG_RUNTIME_DIR", "DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM", "SOURCE_DATE_EPOCH"})
            env.remove(QString::fromLatin1(name));
        env.insert(QStringLiteral("TMPDIR"), dir.path());
        env.insert(QStringLiteral("KESTU_COMMON_APPDATA"), dir.filePath(QStringLiteral("common")));
        env.insert(QStringLiteral("KESTU_SETTINGS"), dir.filePath(QStringLiteral("none.ini")));
    }

    QString expand(QString text) const {
        return text.replace(QStringLiteral("{dir}"), dir.path())
            .replace(QStringLiteral("{bin}"), binary(QString()).chopped(1));
    }

    QTemporaryDir dir;
    QProcessEnvironment env;
};

TEST_F(CommandLineTest, EveryProgramFollowsTheConvention) {
    enum Stream { Out, Err };
    const struct {
        const char* program;
        QStringList arguments;
        int exitCode;
        Stream stream;
        const char* firstLine; // {dir}: the test's folder, {bin}: the programs' folder
    } cases[] = {
        {"kestu-host", {"--help"}, 0, Out, "Usage: kestu-host COMMAND [OPTION]..."},
        {"kestu-host", {"-h"}, 0, Out, "Usage: kestu-host COMMAND [OPTION]..."},
        {"kestu-host", {"--version"}, 0, Out, "kestu-host " KESTU_VERSION},
        {"kestu-host", {}, 2, Err, "kestu-host: missing command: init-db or run (see kestu-host --help)"},
        {"kestu-host",
         {"run", "--bogus"},
         2,
         Err,
         "kestu-host: unknown option --bogus (see kestu-host --help)"},
        {"kestu-host",
         {"fly"},
         2,
         Err,
         "kestu-host: unknown command \"fly\", expected init-db or run (see kestu-host --help)"},
        {"kestu-host", {"run"}, 2, Err, "kestu-host: --db URL is required (see kestu-host --help)"},
        {"kestu-host",
         {"run", "--db", "sqlite:{dir}/host.db", "--language", "9"},
         2,
         Err,
         "kestu-host: --language takes 1, 2 or 3, not \"9\" (see kestu-host --help)"},
        {"kestu-host",
         {"run", "--db", "sqlite:{dir}/host.db", "--company", "1x"},
         2,
         Err,
         "kestu-host: --company takes a whole number of 0 or more, not \"1x\" (see kestu-host --help)"},
        {"kestu-host",
         {"init-db", "--db", "sqlite:{dir}/host.db", "--first-date", "2026-12-01x"},
         2,
         Err,
         "kestu-host: --first-date takes a date YYYY-MM-DD, not \"2026-12-01x\" (see kestu-host --help)"},
        {"kestu-host",
         {"run", "--db", "sqlite:{dir}/host.db", "--open", "maybe"},
         2,
         Err,
         "kestu-host: --open takes modal, modeless or none, not \"maybe\" (see kestu-host --help)"},
        // A connection string of a kind no backend takes is a usage error, naming only its scheme.
        {"kestu-host",
         {"run", "--db", "{dir}/host.db"},
         2,
         Err,
         "kestu-host: --db takes sqlite:PATH or a PostgreSQL URI (postgresql://...), not a name without a "
         "scheme (see kestu-host --help)"},
        {"kestu-host",
         {"init-db", "--db", "sqlite:{dir}/host.db", "--demo", "--first-date", "2026-12-01"},
         0,
         Out,
         "host database created: sqlite:{dir}/host.db"},
        {"kestu-host",
         {"run", "--db", "sqlite:{dir}/host.db", "--open", "none"},
         0,
         Out,
         "session handed over: 3 parameters read by the add-on, 0 rows left; language 1, company 1"},
        // A database's multi-line message is folded to one line.
        {"kestu-host",
         {"run", "--db", "postgresql:///kestu?host={dir}/nowhere"},
         1,
         Err,
         "kestu-host: connection to server on socket \"{dir}/nowhere/.s.PGSQL.5432\" failed: No such file or "
         "directory; Is the server running locally and accepting connections on that socket? "
         "(postgresql:///kestu?host={dir}/nowhere)"},

        {"kestu-antemortem", {"--help"}, 0, Out, "Usage: kestu-antemortem COMMAND [OPTION]..."},
        {"kestu-antemortem", {"render", "--help"}, 0, Out, "Usage: kestu-antemortem COMMAND [OPTION]..."},
        {"kestu-antemortem", {"--version"}, 0, Out, "kestu-antemortem " KESTU_VERSION},
        {"kestu-antemortem",
         {},
         2,
         Err,
         "kestu-antemortem: missing command: datasets or render (see kestu-antemortem --help)"},
        {"kestu-antemortem",
         {"render", "--format", "csv"},
         2,
         Err,
         "kestu-antemortem: unknown option --format (see kestu-antemortem --help)"},
        {"kestu-antemortem",
         {"render", "--db", "sqlite:{dir}/host.db", "--date", "2026-12-01x"},
         2,
         Err,
         "kestu-antemortem: --date takes a date YYYY-MM-DD, not \"2026-12-01x\" (see kestu-antemortem "
         "--help)"},
        {"kestu-antemortem",
         {"render", "--db", "sqlite:{dir}/host.db", "--date", "2026-12-01\n"},
         2,
         Err,
         "kestu-antemortem: --date takes a date YYYY-MM-DD, not \"2026-12-01\\n\" (see kestu-antemortem "
         "--help)"},
        {"kestu-antemortem",
         {"datasets", "--db", "sqlite:{dir}/host.db", "--date", "2026-12-01", "--company", "1\n"},
         2,
         Err,
         "kestu-antemortem: --company takes a whole number of 0 or more, not \"1\\n\" (see kestu-antemortem "
         "--help)"},
        {"kestu-antemortem",
         {"datasets", "--db", "sqlite:{dir}/host.db", "--date", "2026-12-01", "--company", "1.5"},
         2,
         Err,
         "kestu-antemortem: --company takes a whole number of 0 or more, not \"1.5\" (see kestu-antemortem "
         "--help)"},
        {"kestu-antemortem",
         {"render", "--db", "sqlite:{dir}/host.db", "--date", "2026-12-01", "--out"},
         2,
         Err,
         "kestu-antemortem: --out needs a value (see kestu-antemortem --help)"},
        {"kestu-antemortem",
         {"render", "--db", "sqlite:{dir}/host.db", "--date", "2026-12-01", "--no-open", "--out",
          "{dir}/day.pdf"},
         0,
         Out,
         "{dir}/day.pdf"},
        {"kestu-antemortem",
         {"render", "--db", "sqlite:{dir}/host.db", "--date", "2026-12-01", "--check", "{dir}/day.pdf"},
         0,
         Out,
         "{dir}/day.pdf: same document"},
        {"kestu-antemortem",
         {"render", "--db", "sqlite:{dir}/host.db", "--date", "2026-12-02", "--check", "{dir}/day.pdf"},
         1,
         Err,
         nullptr},
        // Nothing to render is neither done nor a failure: a code of its own, the form's words.
        {"kestu-antemortem",
         {"render", "--db", "sqlite:{dir}/host.db", "--date", "2026-11-01", "--no-open"},
         3,
         Err,
         "kestu-antemortem: Não existem dados a serem exibidos para a data informada."},
        {"kestu-antemortem",
         {"datasets", "--db", "mysql://kestu:s3cret@plant-db/kestu", "--date", "2026-12-01"},
         2,
         Err,
         "kestu-antemortem: --db takes sqlite:PATH or a PostgreSQL URI (postgresql://...), not \"mysql:...\" "
         "(see kestu-antemortem --help)"},
        {"kestu-antemortem",
         {"datasets", "--db", "sqlite:{dir}/host.db", "--date", "2026-12-01", "--dataset", "Q_Resumo",
          "--format", "csv"},
         0,
         Out,
         nullptr},

        {"kestu-forms", {"--help"}, 0, Out, "Usage: kestu-forms COMMAND [OPTION]..."},
        {"kestu-forms", {"--version"}, 0, Out, "kestu-forms " KESTU_VERSION},
        {"kestu-forms",
         {},
         2,
         Err,
         "kestu-forms: missing command: list, snapshot, lookup or preview (see kestu-forms --help)"},
        {"kestu-forms",
         {"list", "--bogus"},
         2,
         Err,
         "kestu-forms: unknown option --bogus (see kestu-forms --help)"},
        {"kestu-forms",
         {"snapshot", "--window", "TF_Print_Form5", "--out", "{dir}/w.png", "--language", "99"},
         2,
         Err,
         "kestu-forms: --language takes 1, 2 or 3, not \"99\" (see kestu-forms --help)"},
        {"kestu-forms",
         {"snapshot", "--window", "TF_Print_Form5", "--out", "{dir}/w.gif"},
         2,
         Err,
         "kestu-forms: --out {dir}/w.gif: cannot tell the picture format; name a .png, .jpg, .jpeg or .bmp "
         "file "
         "(see kestu-forms --help)"},
        {"kestu-forms",
         {"snapshot", "--out", "{dir}/w.png"},
         2,
         Err,
         "kestu-forms: --window NAME is required (see kestu-forms --help)"},
        {"kestu-forms", {"list"}, 0, Out, "TF_Consult_Form5\t398 x 210"},
        {"kestu-forms",
         {"list", "--db", "oracle://plant-db/kestu"},
         2,
         Err,
         "kestu-forms: --db takes sqlite:PATH or a PostgreSQL URI (postgresql://...), not \"oracle:...\" "
         "(see "
         "kestu-forms --help)"},
        // A window that fails as it is shown (it reads the database, and none was given) is no
        // picture to take.
        {"kestu-forms",
         {"snapshot", "--window", "TF_RAnteMortemV2", "--out", "{dir}/report-window.png"},
         1,
         Err,
         "kestu-forms: TF_RAnteMortemV2: Database 'Data_Base' not found; try --db"},

        {"kestu-contracts", {"--help"}, 0, Out, "Usage: kestu-contracts COMMAND [OPTION]..."},
        {"kestu-contracts", {"--version"}, 0, Out, "kestu-contracts " KESTU_VERSION},
        {"kestu-contracts",
         {},
         2,
         Err,
         "kestu-contracts: missing command: list, fieldmap, sample, request, wsdl or xsd (see "
         "kestu-contracts "
         "--help)"},
        {"kestu-contracts",
         {"list", "--xml"},
         2,
         Err,
         "kestu-contracts: unknown option --xml (see kestu-contracts --help)"},
        {"kestu-contracts",
         {"sample", "NoSuchType"},
         2,
         Err,
         "kestu-contracts: no registered type NoSuchType (see kestu-contracts --help)"},
        {"kestu-contracts",
         {"wsdl", "NoSuchUnit"},
         2,
         Err,
         "kestu-contracts: no registered contract unit NoSuchUnit (see kestu-contracts --help)"},
        {"kestu-contracts", {"sample"}, 2, Err, "kestu-contracts: missing TYPE (see kestu-contracts --help)"},
        {"kestu-contracts",
         {"list"},
         0,
         Out,
         "WS_CEP  (1 / 0 / 1: data classes / enumerations / array types)"},

        {"kestu-regsvr", {"--help"}, 0, Out, "Usage: kestu-regsvr [OPTION]... LIBRARY"},
        {"kestu-regsvr", {"--version"}, 0, Out, "kestu-regsvr " KESTU_VERSION},
        {"kestu-regsvr", {}, 2, Err, "kestu-regsvr: missing LIBRARY (see kestu-regsvr --help)"},
        {"kestu-regsvr",
         {"--bogus", "x"},
         2,
         Err,
         "kestu-regsvr: unknown option --bogus (see kestu-regsvr --help)"},
        {"kestu-regsvr",
         {"{bin}/PDFSplitMerge.DLL", "{bin}/pdfkit.dll"},
         2,
         Err,
         "kestu-regsvr: unexpected argument \"{bin}/pdfkit.dll\" (see kestu-regsvr --help)"},
        {"kestu-regsvr",
         {"{dir}/missing.so"},
         1,
         Err,
         "kestu-regsvr: cannot load {dir}/missing.so: {dir}/missing.so refused: {dir}/missing.so: No such "
         "file "
         "or directory"},
        {"kestu-regsvr",
         {"{bin}/PDFSplitMerge.DLL"},
         0,
         Out,
         "kestu-regsvr: DllRegisterServer of {bin}/PDFSplitMerge.DLL succeeded"},
        {"kestu-regsvr",
         {"/u", "{bin}/PDFSplitMerge.DLL"},
         0,
         Out,
         "kestu-regsvr: DllUnregisterServer of {bin}/PDFSplitMerge.DLL succeeded"},
        {"kestu-regsvr", {"/s", "{dir}/missing.so"}, 1, Out, ""},
    };
    for (const auto& c : cases) {
        QStringList arguments;
        for (const QString& a : c.arguments)
            arguments << expand(a);
        const QString program = QString::fromLatin1(c.program);
        SCOPED_TRACE((program + u' ' + arguments.join(u' ')).toStdString());
        const Outcome r = run(program, arguments, env);
        EXPECT_EQ(r.exitCode, c.exitCode) << r.err.toStdString();
        const QString& spoken = c.stream == Out ? r.out : r.err;
        const QString& silent = c.stream == Out ? r.err : r.out;
        EXPECT_EQ(silent, QString()) << "the other stream says nothing";
        if (c.firstLine) {
            EXPECT_EQ(spoken.section(u'\n', 0, 0), expand(QString::fromUtf8(c.firstLine)));
        } else {
            EXPECT_FALSE(spoken.isEmpty());
        }
        if (c.exitCode != 0) {
            EXPECT_LE(spoken.count(u'\n'), 1) << "an error is one line: " << spoken.toStdString();
        }
    }
    // The document the table rendered passes the archive check.
    EXPECT_EQ(kestu::test::archiveFailures({dir.filePath(QStringLiteral("day.pdf"))}), QString());
}

// A display that nobody answers on: what needs no window never opens it; what needs one says so in
// one line and exits 1, never aborting. The programs' own options never reach Qt (--style is the
// lookup's own option, not Qt's -style).
TEST_F(CommandLineTest, AnUnreachableDisplayIsOneLineNeverAnAbort) {
    const QString db = QStringLiteral("sqlite:") + QDir(dir.path()).filePath(QStringLiteral("host.db"));
    QProcessEnvironment away = env;
    away.insert(QStringLiteral("DISPLAY"), QStringLiteral(":95"));
    const QString sql = QStringLiteral("select Codigo_Empresa \"Código\", Razao_Social \"Razão Social\" from "
                                       "Kestu_Fis.Empresa");
    const QString refusal = QStringLiteral(
        "cannot open the display :95: no display server answers there, it "
        "refused the connection, or Qt cannot drive it (unset DISPLAY and WAYLAND_DISPLAY to run "
        "without windows)");
    const struct {
        const char* program;
        QStringList arguments;
        int exitCode;
        QString err; // the whole of standard error
    } cases[] = {
        {"kestu-host", {"--version"}, 0, QString()},
        {"kestu-host", {"init-db", "--db", db, "--demo", "--first-date", "2026-12-01"}, 0, QString()},
        {"kestu-host", {"run", "--db", db, "--open", "none"}, 1, "kestu-host: " + refusal + "\n"},
        {"kestu-antemortem",
         {"render", "--db", db, "--date", "2026-12-01", "--out", dir.filePath("day.pdf")},
         0,
         QString()},
        {"kestu-forms", {"list"}, 0, QString()},
        {"kestu-forms",
         {"lookup", "--db", db, "--sql", sql, "--accept"},
         1,
         "kestu-forms: " + refusal + "\n"},
        {"kestu-forms", {"preview", "--db", db, "--date", "2026-12-01"}, 1, "kestu-forms: " + refusal + "\n"},
        {"kestu-contracts", {"list"}, 0, QString()},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(
            QStringLiteral("%1 %2").arg(QLatin1String(c.program), c.arguments.join(u' ')).toStdString());
        const Outcome o = run(QString::fromLatin1(c.program), c.arguments, away);
        EXPECT_EQ(o.exitCode, c.exitCode) << o.err.toStdString();
        if (!c.err.isNull()) {
            EXPECT_EQ(o.err, c.err);
        }
    }

    // Offscreen, --style is read by the lookup itself: a bad value is a usage error, a good one works.
    const QStringList lookup{"lookup", "--db", db, "--sql", sql, "--search", "planta", "--accept"};
    Outcome o = run(QStringLiteral("kestu-forms"), lookup + QStringList{"--style", "single"}, env);
    EXPECT_EQ(o.exitCode, 0) << o.err.toStdString();
    EXPECT_FALSE(o.err.contains(QStringLiteral("style"))) << o.err.toStdString();
    o = run(QStringLiteral("kestu-forms"), lookup + QStringList{"--style", "fancy"}, env);
    EXPECT_EQ(o.exitCode, 2);
    EXPECT_TRUE(o.err.startsWith(QStringLiteral("kestu-forms: --style takes"))) << o.err.toStdString();
}

// What --help promises: every option with its meaning and default, and the exit codes.
// Every file a program writes goes through the one safe writer: a device or a FIFO at the name is
// refused (never written to, never replaced by a regular file), and an output that could not be
// written fails the run with exit code 1. kestu-host init-db makes the database file itself,
// exclusively: never over a device, never through a link.
TEST_F(CommandLineTest, OutputsReplaceOnlyRegularFilesAndAFailedOneExitsOne) {
    const QDir d(dir.path());
    const QString db = QStringLiteral("sqlite:") + d.filePath(QStringLiteral("host.db"));
    ASSERT_EQ(run(QStringLiteral("kestu-host"),
                  {"init-db", "--db", db, "--demo", "--first-date", "2026-12-01"}, env)
                  .exitCode,
              0);
    const QByteArray fifo = QFile::encodeName(d.filePath(QStringLiteral("pipe.png")));
    ASSERT_EQ(::mkfifo(fifo.constData(), 0600), 0);
    const bool root = ::geteuid() == 0;
    const QByteArray device = QFile::encodeName(d.filePath(QStringLiteral("null.png")));
    if (root) {
        ASSERT_EQ(::mknod(device.constData(), S_IFCHR | 0666, makedev(1, 3)), 0); // as /dev/null
    }
    const QString sql = QStringLiteral("SELECT codigo_empresa, razao_social FROM kestu_fis.empresa");
    QStringList targets{QString::fromLocal8Bit(fifo), d.filePath(QStringLiteral("missing/x.png"))};
    if (root)
        targets << QString::fromLocal8Bit(device);
    for (const QString& target : targets) {
        SCOPED_TRACE(target.toStdString());
        const QList<std::pair<QString, QStringList>> commands{
            {QStringLiteral("kestu-forms"), {"snapshot", "--window", "TF_Print_Form5", "--out", target}},
            {QStringLiteral("kestu-forms"),
             {"lookup", "--db", db, "--sql", sql, "--accept", "--snapshot", target}},
            {QStringLiteral("kestu-forms"),
             {"preview", "--db", db, "--date", "2026-12-01", "--snapshot", target}},
        };
        for (const auto& [program, arguments] : commands) {
            SCOPED_TRACE(arguments.first().toStdString());
            const Outcome o = run(program, arguments, env);
            EXPECT_EQ(o.exitCode, 1) << o.err.toStdString();
            EXPECT_TRUE(o.err.contains(target)) << o.err.toStdString();
        }
    }
    struct stat info {};
    ASSERT_EQ(::lstat(fifo.constData(), &info), 0);
    EXPECT_TRUE(S_ISFIFO(info.st_mode));
    if (root) {
        ASSERT_EQ(::lstat(device.constData(), &info), 0);
        EXPECT_TRUE(S_ISCHR(info.st_mode));
    }

    // init-db: not over a device, not through a link (even one leading nowhere yet).
    const QString aside = d.filePath(QStringLiteral("aside.db"));
    ASSERT_TRUE(QFile::link(aside, d.filePath(QStringLiteral("planted.db"))));
    QStringList refused{d.filePath(QStringLiteral("planted.db"))};
    if (root)
        refused << QString::fromLocal8Bit(device);
    for (const QString& path : refused) {
        const Outcome o =
            run(QStringLiteral("kestu-host"), {"init-db", "--db", QStringLiteral("sqlite:") + path}, env);
        EXPECT_EQ(o.exitCode, 1) << path.toStdString() << ": " << o.out.toStdString();
        EXPECT_TRUE(o.err.contains(QStringLiteral("already exists; refusing to overwrite a host database")))
            << o.err.toStdString();
    }
    EXPECT_FALSE(QFileInfo::exists(aside));
    if (root) {
        ASSERT_EQ(::lstat(device.constData(), &info), 0);
        EXPECT_TRUE(S_ISCHR(info.st_mode));
    }
}

// The system's text for an error, as the programs print it (the tests run them in the C locale).
QString reason(int error) {
    return QString::fromLocal8Bit(std::strerror(error));
}

// Standard output that cannot take what a program prints (a full disk, a file grown to its limit)
// fails the run: exit 1 and one line with the system's reason, whatever the program printed and
// however it printed it, its help included; never a cut-short result with exit 0.
TEST_F(CommandLineTest, OutputThatCannotBeWrittenFailsTheRunWithTheReason) {
    env.insert(QStringLiteral("LC_ALL"), QStringLiteral("C"));
    const QString db = QStringLiteral("sqlite:") + dir.filePath(QStringLiteral("host.db"));
    ASSERT_EQ(run(QStringLiteral("kestu-host"),
                  {"init-db", "--db", db, "--demo", "--first-date", "2026-12-01"}, env)
                  .exitCode,
              0);
    const QString sql = QStringLiteral("SELECT codigo_empresa, razao_social FROM kestu_fis.empresa");
    const QString day = QStringLiteral("2026-12-01");
    const struct {
        const char* program;
        QStringList arguments;
    } cases[] = {
        {"kestu-host", {"--help"}},
        {"kestu-host", {"init-db", "--db", "sqlite:{dir}/new.db"}},
        {"kestu-antemortem", {"--version"}},
        {"kestu-antemortem", {"render", "--db", db, "--date", day, "--no-open"}},
        {"kestu-antemortem", {"datasets", "--db", db, "--date", day}},
        {"kestu-antemortem", {"datasets", "--db", db, "--date", day, "--out", "{dir}/datasets.json"}},
        {"kestu-forms", {"list"}},
        {"kestu-forms", {"lookup", "--db", db, "--sql", sql, "--accept"}},
        {"kestu-contracts", {"list"}},
        {"kestu-contracts", {"wsdl", "WS_CEP"}},
        {"kestu-contracts", {"request", "IKAVCep", "ConsultaCep", R"({"cep": "01001000"})"}},
        {"kestu-regsvr", {"{bin}/PDFSplitMerge.DLL"}},
    };
    for (const auto& c : cases) {
        QStringList arguments;
        for (const QString& a : c.arguments)
            arguments << expand(a);
        const QString program = QString::fromLatin1(c.program);
        SCOPED_TRACE((program + u' ' + arguments.join(u' ')).toStdString());
        const Outcome o = run(program, arguments, env, QStringLiteral("/dev/full"));
        EXPECT_EQ(o.exitCode, 1);
        EXPECT_EQ(o.err.toStdString(),
                  (program + QStringLiteral(": cannot write standard output: ") + reason(ENOSPC) + u'\n')
                      .toStdString());
    }
    // The database whose making could not be told is not left behind.
    EXPECT_FALSE(QFileInfo::exists(dir.filePath(QStringLiteral("new.db"))));

    // A file that stops growing half-way (as on a disk with little room left): what was written is
    // a part, and the run says so.
    const QString list = dir.filePath(QStringLiteral("contracts.txt"));
    Outcome cut;
    {
        const kestu::test::FileSizeLimit full(50000);
        cut = run(QStringLiteral("kestu-contracts"), {QStringLiteral("list")}, env, list);
    }
    EXPECT_EQ(cut.exitCode, 1);
    EXPECT_EQ(cut.err.toStdString(),
              (QStringLiteral("kestu-contracts: cannot write standard output: ") + reason(EFBIG) + u'\n')
                  .toStdString());
    EXPECT_LE(QFileInfo(list).size(), 50000);
    const Outcome whole = run(QStringLiteral("kestu-contracts"), {QStringLiteral("list")}, env, list);
    EXPECT_EQ(whole.exitCode, 0) << whole.err.toStdString();
    EXPECT_GT(QFileInfo(list).size(), 50000);
}

// The files of a unit import each other: the schemas, and the service description with the SOAP
// encoding's schema it imports, are written all or none. A disk that takes some of them leaves the
// folder as it was (the previous file, no new or half-written one), and the failure gives the
// system's reason.
TEST_F(CommandLineTest, TheFilesOfAUnitAreWrittenAllOrNone) {
    env.insert(QStringLiteral("LC_ALL"), QStringLiteral("C"));
    const struct {
        const char* command;
        QStringList arguments; // before the folder
        const char* entry;     // the file whose path is printed
        QStringList written;
    } cases[] = {
        // The entry schema and the first import fit; the second import does not.
        {"xsd",
         {QStringLiteral("xsd"), QStringLiteral("WS_CEP")},
         "WS_CEP.xsd",
         {QStringLiteral("WS_CEP-1.xsd"), QStringLiteral("WS_CEP-2.xsd"), QStringLiteral("WS_CEP.xsd"),
          QStringLiteral("soap-encoding.xsd")}},
        {"wsdl",
         {QStringLiteral("wsdl"), QStringLiteral("WS_CEP"), QStringLiteral("--out")},
         "WS_CEP.wsdl",
         {QStringLiteral("WS_CEP.wsdl"), QStringLiteral("soap-encoding.xsd")}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.command);
        const QDir folder(dir.filePath(QLatin1String(c.command)));
        ASSERT_TRUE(QDir().mkpath(folder.path()));
        QFile previous(folder.filePath(QLatin1String(c.entry)));
        ASSERT_TRUE(previous.open(QIODevice::WriteOnly));
        previous.write("previous");
        previous.close();
        const QStringList arguments = c.arguments + QStringList{folder.path()};
        const auto names = [&] {
            QStringList all =
                folder.entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
            std::sort(all.begin(), all.end());
            return all;
        };
        Outcome o;
        {
            const kestu::test::FileSizeLimit full(800);
            o = run(QStringLiteral("kestu-contracts"), arguments, env);
        }
        EXPECT_EQ(o.exitCode, 1);
        EXPECT_TRUE(o.err.startsWith(QStringLiteral("kestu-contracts: Cannot write ") + folder.path()))
            << o.err.toStdString();
        EXPECT_TRUE(o.err.endsWith(QStringLiteral(": ") + reason(EFBIG) + u'\n')) << o.err.toStdString();
        EXPECT_EQ(o.out, QString());
        EXPECT_EQ(names(), QStringList{QLatin1String(c.entry)});
        ASSERT_TRUE(previous.open(QIODevice::ReadOnly));
        EXPECT_EQ(previous.readAll(), QByteArray("previous"));
        previous.close();

        o = run(QStringLiteral("kestu-contracts"), arguments, env);
        EXPECT_EQ(o.exitCode, 0) << o.err.toStdString();
        EXPECT_EQ(o.out, folder.filePath(QLatin1String(c.entry)) + u'\n');
        QStringList written = c.written;
        std::sort(written.begin(), written.end());
        EXPECT_EQ(names(), written);
    }
}

// A failed init-db takes away what it made - the database, the files SQLite made beside it, the
// folders made for it - and only that: trying again works, and nothing that was there before
// (a file of another database, what a link leads to) is touched.
TEST_F(CommandLineTest, AFailedInitDbLeavesNothingBehind) {
    const QDir d(dir.path());
    const auto initDb = [this](const QString& path, bool demo = true) {
        QStringList arguments{QStringLiteral("init-db"), QStringLiteral("--db"),
                              QStringLiteral("sqlite:") + path};
        if (demo)
            arguments << QStringLiteral("--demo") << QStringLiteral("--first-date")
                      << QStringLiteral("2026-12-01");
        return run(QStringLiteral("kestu-host"), arguments, env);
    };
    const auto entries = [](const QString& folder) {
        return QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
    };

    // A disk that fills up as the demo data goes in, in a folder the run makes.
    const QString deep = d.filePath(QStringLiteral("made/for/it/host.db"));
    Outcome o;
    {
        const kestu::test::FileSizeLimit full(64 * 1024);
        o = initDb(deep);
    }
    EXPECT_EQ(o.exitCode, 1);
    EXPECT_EQ(o.err.count(u'\n'), 1) << o.err.toStdString();
    EXPECT_FALSE(QFileInfo::exists(d.filePath(QStringLiteral("made"))))
        << entries(d.path()).join(u' ').toStdString();
    o = initDb(deep);
    EXPECT_EQ(o.exitCode, 0) << o.err.toStdString();

    // A folder link on the way: refused, and nothing made where it leads.
    ASSERT_TRUE(d.mkdir(QStringLiteral("real")));
    ASSERT_TRUE(QFile::link(d.filePath(QStringLiteral("real")), d.filePath(QStringLiteral("linked"))));
    o = initDb(d.filePath(QStringLiteral("linked/host.db")), false);
    EXPECT_EQ(o.exitCode, 1);
    EXPECT_TRUE(o.err.contains(QStringLiteral("is a link"))) << o.err.toStdString();
    EXPECT_EQ(entries(d.filePath(QStringLiteral("real"))), QStringList());
    o = initDb(d.filePath(QStringLiteral("real/host.db")), false);
    EXPECT_EQ(o.exitCode, 0) << o.err.toStdString();

    // Another database's write-ahead log where this one's would go: refused, and kept.
    QFile log(d.filePath(QStringLiteral("other.db-wal")));
    ASSERT_TRUE(log.open(QIODevice::WriteOnly));
    log.write("another database's log");
    log.close();
    o = initDb(d.filePath(QStringLiteral("other.db")), false);
    EXPECT_EQ(o.exitCode, 1);
    EXPECT_FALSE(QFileInfo::exists(d.filePath(QStringLiteral("other.db"))));
    ASSERT_TRUE(log.open(QIODevice::ReadOnly));
    EXPECT_EQ(log.readAll(), QByteArray("another database's log"));
}

// What a program says on a line of its own never carries a control character from outside - a
// settings key, a file name, an argument - to the terminal: each is written as an escape.
TEST_F(CommandLineTest, MessagesWriteControlCharactersEscaped) {
    const QString db = QStringLiteral("sqlite:") + dir.filePath(QStringLiteral("host.db"));
    ASSERT_EQ(run(QStringLiteral("kestu-host"), {"init-db", "--db", db}, env).exitCode, 0);
    const QString settings = dir.filePath(QStringLiteral("escape.ini"));
    QFile file(settings);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("[database]\nkey\x1b[31mred\x07=\"unclosed\n");
    file.close();
    QProcessEnvironment badSettings = env;
    badSettings.insert(QStringLiteral("KESTU_SETTINGS"), settings);
    const QString escape = QStringLiteral("\x1b[2J");
    const struct {
        const char* program;
        QStringList arguments;
        bool withBadSettings;
        const char* shown; // how the control characters read in the message
    } cases[] = {
        {"kestu-contracts", {"list"}, true, "key\\x1b[31mred\\x07"},
        {"kestu-antemortem", {"datasets", "--db", db, "--date", "2026-12-01"}, true, "key\\x1b[31mred\\x07"},
        {"kestu-forms",
         {"snapshot", "--window", "TF_Print_Form5", "--db", db, "--out", "{dir}/w.png"},
         true,
         "key\\x1b[31mred\\x07"},
        // Told by the add-on the host loads, not by the host itself.
        {"kestu-host", {"run", "--db", db, "--open", "none"}, true, "key\\x1b[31mred\\x07"},
        {"kestu-antemortem",
         {"render", "--db", "sqlite:{dir}/no" + escape + ".db", "--date", "2026-12-01"},
         false,
         "no\\x1b[2J.db"},
        {"kestu-regsvr", {"{dir}/component" + escape + ".so"}, false, "component\\x1b[2J.so"},
        {"kestu-contracts", {"wsdl", "unit" + escape}, false, "unit\\x1b[2J"},
    };
    for (const auto& c : cases) {
        QStringList arguments;
        for (const QString& a : c.arguments)
            arguments << expand(a);
        const QString program = QString::fromLatin1(c.program);
        SCOPED_TRACE((program + u' ' + arguments.join(u' ')).toStdString());
        const Outcome o = run(program, arguments, c.withBadSettings ? badSettings : env);
        EXPECT_TRUE(o.err.contains(QString::fromLatin1(c.shown))) << o.err.toStdString();
        static const QRegularExpression control(QStringLiteral("[\\x00-\\x09\\x0b-\\x1f\\x7f]"));
        EXPECT_FALSE(o.err.contains(control)) << o.err.toStdString();
    }
}

TEST_F(CommandLineTest, HelpListsOptionsDefaultsAndExitCodes) {
    const Outcome host = run(QStringLiteral("kestu-host"), {QStringLiteral("--help")}, env);
    for (const char* line :
         {"  --days N                 Demo slaughter days (default: 21).",
          "  --language N    1 Portuguese, 2 Spanish, 3 English (default: 1).",
          "  -h, --help  Prints this help and exits.", "Exit codes:",
          "  2  usage error (unknown option, missing or bad value); one line on standard error "
          "says which"})
        EXPECT_TRUE(host.out.contains(QString::fromUtf8(line) + u'\n')) << line << '\n'
                                                                        << host.out.toStdString();
    // A command's help shows that command alone.
    const Outcome render =
        run(QStringLiteral("kestu-antemortem"), {QStringLiteral("render"), QStringLiteral("-h")}, env);
    EXPECT_TRUE(render.out.contains(QStringLiteral("\nkestu-antemortem render [OPTION]...\n")));
    EXPECT_TRUE(render.out.contains(QStringLiteral("--order ORDER")));
    EXPECT_FALSE(render.out.contains(QStringLiteral("kestu-antemortem datasets")));
    EXPECT_TRUE(render.out.contains(QStringLiteral("Exit codes:")));
}

// The README carries each program's --help between markers; it must be what the program prints
// (scripts/help-text.sh rewrites it).
TEST_F(CommandLineTest, TheReadmeShowsWhatHelpPrints) {
    QFile readme(qEnvironmentVariable("KESTU_SOURCE_DIR") + QStringLiteral("/README.md"));
    ASSERT_TRUE(readme.open(QIODevice::ReadOnly));
    const QString text = QString::fromUtf8(readme.readAll());
    for (const char* name :
         {"kestu-host", "kestu-antemortem", "kestu-forms", "kestu-contracts", "kestu-regsvr"}) {
        const QString program = QString::fromLatin1(name);
        SCOPED_TRACE(name);
        const QRegularExpression block(QStringLiteral("<!-- help: %1 -->\n```text\n(.*?)```\n<!-- /help -->")
                                           .arg(QRegularExpression::escape(program)),
                                       QRegularExpression::DotMatchesEverythingOption);
        const QRegularExpressionMatch match = block.match(text);
        ASSERT_TRUE(match.hasMatch()) << "README has no help block for " << name;
        const Outcome help = run(program, {QStringLiteral("--help")}, env);
        ASSERT_EQ(help.exitCode, 0);
        EXPECT_EQ(match.captured(1), help.out) << "run scripts/help-text.sh to bring the README up to date";
    }
}

} // namespace
