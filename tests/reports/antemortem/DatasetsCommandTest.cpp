// kestu-antemortem datasets as other tools use it: exact JSON and CSV, reproducible workbooks, clear
// failures.

#include "LotFixture.h"

#include "program/HostSession.h"

#include "KestuVersion.h"

#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>
#include <gtest/gtest.h>

using namespace kestu;
using test::Backend;
using test::LotFixture;
using test::TestDatabase;

namespace {

// What one run of the program left behind. The exit code is -1 when the process ended abnormally,
// so a crash can't pass for an ordinary failure with code 1 or 2.
struct Result {
    int exitCode;
    QByteArray out;
    QString err;
};

// Runs the datasets command as a separate process and collects its result. With an output path,
// standard output goes straight to that file and out stays empty; an empty sourceDateEpoch leaves
// the variable unset rather than set to nothing. KESTU_BUILD_DIR must be set, since the program's
// path is built from it.
Result run(const QStringList& arguments, const QString& output = {}, const QByteArray& sourceDateEpoch = {}) {
    QProcess p;
    if (!output.isEmpty())
        p.setStandardOutputFile(output);
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // A settings path that doesn't exist keeps the settings of the machine running the tests out
    // of the results.
    env.insert(QStringLiteral("KESTU_SETTINGS"), QStringLiteral("/nonexistent/kestu.ini"));
    // Build environments often export this variable. An inherited value would replace the
    // slaughter day in the workbook's dates, so only a value passed by the test gets through.
    env.remove(QStringLiteral("SOURCE_DATE_EPOCH"));
    if (!sourceDateEpoch.isEmpty())
        env.insert(QStringLiteral("SOURCE_DATE_EPOCH"), QString::fromLatin1(sourceDateEpoch));
    p.setProcessEnvironment(env);
    p.start(qEnvironmentVariable("KESTU_BUILD_DIR") + QStringLiteral("/bin/kestu-antemortem"),
            QStringList{QStringLiteral("datasets")} + arguments);
    // EXPECT rather than ASSERT, because gtest's ASSERT macros return without a value and can't be
    // used in a function that returns one.
    EXPECT_TRUE(p.waitForFinished(60000));
    return {p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1, p.readAllStandardOutput(),
            QString::fromUtf8(p.readAllStandardError())};
}

// The parameter is the database backend, so each TEST_P below runs its whole body once per backend
// and expects identical output from both.
class DatasetsCommandTest : public ::testing::TestWithParam<Backend> {};

// Builds one lot for 2026-12-15 and follows it through the default JSON, the --out file, the CSV
// of a single dataset and a failing output device.
TEST_P(DatasetsCommandTest, PrintsTheThreeDatasetsAsJsonAndOneAsCsv) {
    TestDatabase host(GetParam());
    LotFixture f(host);
    f.standardCatalogue();
    f.config(2);
    const int o = f.order({1, 5, std::nullopt});
    const int r = f.receipt(o, 4.5);
    // The 7 is the lot number, seen again as NUMERO_LOTE and in the CSV's DESCRICAO_LOTE.
    const int lot = f.lot({o, QDate(2026, 12, 15), 10, 7, 0, 1, std::nullopt});
    // The 11 and 1 placed here add up to the 12 expected in QUANTIDADE_MACHO; the 3 on the next
    // line become QUANTIDADE_FEMEA.
    f.place(lot, f.item(r, LotFixture::Boi, 12), 11, 1);
    f.place(lot, f.item(r, LotFixture::Vaca, 3), 3);
    // The program reads through its own connection in another process, so the rows must be
    // committed before it starts.
    f.commit();
    const QString db = host.url();

    const Result json =
        run({QStringLiteral("--db"), db, QStringLiteral("--date"), QStringLiteral("2026-12-15")});
    ASSERT_EQ(json.exitCode, 0) << json.err.toStdString();
    QJsonParseError error;
    const QJsonObject doc = QJsonDocument::fromJson(json.out, &error).object();
    // A failed parse yields an empty object, so this stops the test before the checks below fail
    // with misleading messages.
    ASSERT_EQ(error.error, QJsonParseError::NoError) << json.out.toStdString();
    // QJsonObject returns its keys sorted, so this proves which datasets are present but not the
    // order they were written in. Column order is checked on the raw bytes further down.
    EXPECT_EQ(doc.keys(), (QStringList{"Q_Relatorio", "Q_Resumo", "Q_verso"}));
    const QJsonArray lots = doc.value("Q_Relatorio").toArray();
    ASSERT_EQ(lots.size(), 1);
    const QJsonObject row = lots[0].toObject();
    EXPECT_EQ(row.value("NUMERO_LOTE"), QJsonValue(7));
    EXPECT_EQ(row.value("QUANTIDADE_MACHO"), QJsonValue(12));
    EXPECT_EQ(row.value("QUANTIDADE_FEMEA"), QJsonValue(3));
    EXPECT_EQ(row.value("TEMPO_VIAGEM"), QJsonValue(4.5));
    EXPECT_EQ(row.value("DATA"), QJsonValue("2026-12-15"));
    // The communication date is the day before the slaughter: 2026-12-15 gives 2026-12-14.
    EXPECT_EQ(row.value("P_DATA_COMUNICACAO"), QJsonValue("2026-12-14"));
    EXPECT_EQ(row.value("PECUARISTA"), QJsonValue("ENTIDADE 5"));
    // A missing key would read as undefined, for which isNull() is false. The check therefore
    // demands that the column is present and holds an explicit null.
    EXPECT_TRUE(row.value("PROPRIEDADE").isNull());
    // Connected as the add-on does: its after-connect set the session's date format.
    EXPECT_TRUE(row.value("P_DATA_ABATE").toString().contains("15/12/2026"));
    // Keys in column order, exactly as the datasets name them.
    EXPECT_TRUE(json.out.contains(
        "{\"EMPRESA\": \"1 - PLANTA UM LTDA\", \"LOCALIZACAO\": \"GURUPI/TO\", \"SIF\": \"1940\""))
        << json.out.toStdString();
    EXPECT_EQ(doc.value("Q_Resumo").toArray().size(), 1);
    EXPECT_EQ(doc.value("Q_verso").toArray().size(), 1);

    // With --out the same bytes go to the file, which is named on standard output.
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("datasets.json"));
    const Result written = run({QStringLiteral("--db"), db, QStringLiteral("--date"),
                                QStringLiteral("2026-12-15"), QStringLiteral("--out"), file});
    ASSERT_EQ(written.exitCode, 0) << written.err.toStdString();
    // Standard output carries the path and a newline and nothing else, so a calling tool can read
    // the file name from it directly.
    EXPECT_EQ(written.out, file.toUtf8() + '\n');
    QFile saved(file);
    ASSERT_TRUE(saved.open(QIODevice::ReadOnly));
    EXPECT_EQ(saved.readAll(), json.out);

    const Result csv =
        run({QStringLiteral("--db"), db, QStringLiteral("--date"), QStringLiteral("2026-12-15"),
             QStringLiteral("--format"), QStringLiteral("csv"), QStringLiteral("--dataset"),
             QStringLiteral("Q_Resumo"), QStringLiteral("--company"), QStringLiteral("1"),
             QStringLiteral("--order"), QStringLiteral("sequence")});
    ASSERT_EQ(csv.exitCode, 0) << csv.err.toStdString();
    // Lines end in CRLF, the header's included. Males and females of the lot share one row here:
    // 12 + 3 = 15.
    EXPECT_EQ(csv.out, QByteArray("RASTREABILIDADE,DESCRICAO,DESCRICAO_LOTE,QTDE\r\nMODELO B,BOI,7,15\r\n"));

    // Output that cannot be written is a failure, said on one line.
    for (const QStringList& format :
         {QStringList{}, QStringList{"--format", "csv", "--dataset", "Q_verso"}}) {
        // /dev/full is a Linux device that fails every write with "No space left on device".
        // Output this short may stay in a buffer until it is flushed, so an error that shows only
        // at the flush must be reported too.
        const Result full = run(QStringList{"--db", db, "--date", "2026-12-15"} + format, "/dev/full");
        EXPECT_EQ(full.exitCode, 1) << format.join(u' ').toStdString();
        EXPECT_EQ(full.err.trimmed().count(u'\n'), 0) << full.err.toStdString();
        EXPECT_TRUE(full.err.startsWith(QStringLiteral("kestu-antemortem: cannot write")) &&
                    full.err.contains(QStringLiteral("No space left on device")))
            << full.err.toStdString();
    }
}

// The workbook is reproducible as the document is: the same day gives the same bytes whenever it is
// written, dated with the slaughter day or SOURCE_DATE_EPOCH, never the wall clock; it bears the
// title of the day's document (every plant of a day of every company) and names the program and
// version that made it.
TEST_P(DatasetsCommandTest, TheSameDayGivesTheSameWorkbook) {
    TestDatabase host(GetParam());
    LotFixture f(host);
    f.standardCatalogue();
    f.config(1);
    for (int n = 1; n <= 3; ++n) {
        // The first two orders belong to 1 and the third to 2, so the day spans two plants and the
        // title expected below lists two SIF numbers.
        const int order = f.order({n == 3 ? 2 : 1, std::nullopt, std::nullopt});
        f.place(f.lot({order, test::kDay, 100 + n, n, 0, 1, std::nullopt}),
                f.item(f.receipt(order, 4.5), LotFixture::Boi, 5), 5);
    }
    f.commit();
    QTemporaryDir dir;
    // Writes the day's workbook under the given name and returns its bytes, or an empty array when
    // the file can't be opened. Callers must rule out the empty result before comparing.
    const auto workbook = [&](const QString& name, const QByteArray& sourceDateEpoch = {}) {
        const QString file = dir.filePath(name);
        const Result r = run({QStringLiteral("--db"), host.url(), QStringLiteral("--date"),
                              test::kDay.toString(Qt::ISODate), QStringLiteral("--format"),
                              QStringLiteral("xlsx"), QStringLiteral("--out"), file},
                             {}, sourceDateEpoch);
        EXPECT_EQ(r.exitCode, 0) << r.err.toStdString();
        QFile written(file);
        return written.open(QIODevice::ReadOnly) ? written.readAll() : QByteArray();
    };
    // An .xlsx file is a ZIP archive, and unzip -p prints one entry of it to standard output. The
    // test needs unzip on the search path.
    const auto properties = [&](const QString& name) {
        QProcess unzip;
        unzip.start(QStringLiteral("unzip"),
                    {QStringLiteral("-p"), dir.filePath(name), QStringLiteral("docProps/core.xml")});
        EXPECT_TRUE(unzip.waitForFinished(60000));
        return QString::fromUtf8(unzip.readAllStandardOutput());
    };

    const QByteArray first = workbook(QStringLiteral("first.xlsx"));
    // Two workbooks that both failed to appear would compare equal, so an empty first one ends the
    // test here.
    ASSERT_FALSE(first.isEmpty());
    QThread::msleep(1100); // a clock in the bytes would have moved on by now
    // Compared inside EXPECT_TRUE so that a mismatch prints the message and not two binary files.
    EXPECT_TRUE(workbook(QStringLiteral("second.xlsx")) == first) << "two workbooks of the same day differ";
    const QString core = properties(QStringLiteral("first.xlsx"));
    // Both dates are midnight UTC of the slaughter day. KESTU_VERSION is joined to the text at
    // compile time, so the test and the program must be built with the same version.
    for (const QString& part :
         {QStringLiteral("<dc:title>Ante Mortem — SIF 1940, 4507 — 15/12/2026</dc:title>"),
          QStringLiteral("<dc:creator>kestu-antemortem " KESTU_VERSION "</dc:creator>"),
          QStringLiteral(">2026-12-15T00:00:00Z</dcterms:created>"),
          QStringLiteral(">2026-12-15T00:00:00Z</dcterms:modified>")})
        EXPECT_TRUE(core.contains(part)) << part.toStdString() << " in " << core.toStdString();

    // SOURCE_DATE_EPOCH wins over the slaughter day; a value that is no such date is refused.
    EXPECT_FALSE(workbook(QStringLiteral("epoch.xlsx"), "86400") == first);
    // 86400 seconds is exactly one day after the epoch, 1970-01-01, hence the second of January.
    EXPECT_TRUE(properties(QStringLiteral("epoch.xlsx"))
                    .contains(QStringLiteral(">1970-01-02T00:00:00Z</dcterms:created>")));
    const Result refused =
        run({QStringLiteral("--db"), host.url(), QStringLiteral("--date"), test::kDay.toString(Qt::ISODate),
             QStringLiteral("--format"), QStringLiteral("xlsx"), QStringLiteral("--out"),
             dir.filePath(QStringLiteral("bad.xlsx"))},
            {}, "tomorrow");
    EXPECT_EQ(refused.exitCode, 1);
    // Counted without trimming: exactly one newline means a single message line that is properly
    // ended.
    EXPECT_EQ(refused.err.count(u'\n'), 1) << refused.err.toStdString();
    EXPECT_TRUE(refused.err.contains(QStringLiteral("SOURCE_DATE_EPOCH must be a whole number of seconds")))
        << refused.err.toStdString();
    // The refusal must leave no file behind, not even an empty or partial one.
    EXPECT_FALSE(QFileInfo::exists(dir.filePath(QStringLiteral("bad.xlsx"))));
}

// gtest runs a TEST_P only for the parameters a suite is instantiated with. The tests after this
// use plain TEST under another suite name, because gtest doesn't allow one suite to mix fixtures.
KESTU_ON_BOTH_BACKENDS(DatasetsCommandTest);

// What only SQLite can hold (the server refuses both): a name with a NUL inside and an infinite
// travel time. The name comes out whole and the JSON stays JSON.
TEST(DatasetsCommand, ValuesOnlySqliteHoldsComeOutWholeAndValid) {
    TestDatabase host(Backend::Sqlite);
    LotFixture f(host);
    f.standardCatalogue();
    const int o = f.order({1, 5, std::nullopt});
    const int r = f.receipt(o, 1);
    f.place(f.lot({o, QDate(2026, 12, 15), 10, 7, 0, 1, std::nullopt}), f.item(r, LotFixture::Boi, 2), 2);
    f.commit();
    // Entity 5 is the one the order above names. char(0) puts the NUL in on the database's side,
    // so the statement itself contains none.
    host.exec(QStringLiteral(
        "UPDATE kestu_ven.entidade SET nome = 'ANA' || char(0) || 'MARIA' WHERE id_entidade = 5"));
    // 9e999 is beyond the largest double, about 1.8e308, so SQLite stores it as infinity.
    host.exec(QStringLiteral(
                  "UPDATE kestu_pec.recebimento_gado SET tempo_viagem = 9e999 WHERE id_recebimento_gado = %1")
                  .arg(r));

    const Result json =
        run({QStringLiteral("--db"), host.url(), QStringLiteral("--date"), QStringLiteral("2026-12-15"),
             QStringLiteral("--dataset"), QStringLiteral("Q_Relatorio")});
    ASSERT_EQ(json.exitCode, 0) << json.err.toStdString();
    QJsonParseError error;
    const QJsonObject row =
        QJsonDocument::fromJson(json.out, &error).object().value("Q_Relatorio")[0].toObject();
    // JSON has no literal for infinity; a bare one in the output would make this parse fail. That
    // is why the value is expected as the string "Infinity" below.
    ASSERT_EQ(error.error, QJsonParseError::NoError) << json.out.toStdString();
    // All nine characters must survive, 3 + 1 + 5. Code that treated the name as a C string would
    // stop after ANA.
    EXPECT_EQ(row.value("PECUARISTA"),
              QJsonValue(QStringLiteral("ANA") + QChar(0) + QStringLiteral("MARIA")));
    EXPECT_EQ(row.value("TEMPO_VIAGEM"), QJsonValue("Infinity"));
}

// The workbook of a day as a spreadsheet program reads it (openpyxl): a worksheet per dataset,
// counts and travel times as numbers, dates as dates, and the same cells on both backends.
TEST(DatasetsCommand, AWorkbookOfTheSameDayHasTheSameCellsOnBothBackends) {
    const QString compare = qEnvironmentVariable("KESTU_SOURCE_DIR") +
                            QStringLiteral("/tests/reports/antemortem/workbook_compare.py");
    // Runs the comparison script and returns its exit code with standard output and error joined,
    // so a Python traceback shows up in the failure message.
    const auto python = [&](const QStringList& arguments) {
        QProcess p;
        p.start(QStringLiteral("/usr/bin/python3"), QStringList{compare} + arguments);
        EXPECT_TRUE(p.waitForFinished(60000));
        return std::pair{p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1,
                         QString::fromUtf8(p.readAllStandardOutput() + p.readAllStandardError())};
    };
    QTemporaryDir dir;
    // Unlike the helper of the same name above, this returns the file's path, since the script
    // opens the workbooks itself.
    const auto workbook = [&](const TestDatabase& host, const char* date, const QString& name) {
        const QString file = dir.filePath(name);
        const Result r =
            run({QStringLiteral("--db"), host.url(), QStringLiteral("--date"), QString::fromLatin1(date),
                 QStringLiteral("--format"), QStringLiteral("xlsx"), QStringLiteral("--out"), file});
        EXPECT_EQ(r.exitCode, 0) << r.err.toStdString();
        EXPECT_EQ(r.out, file.toUtf8() + '\n');
        return file;
    };
    const TestDatabase sqlite(Backend::Sqlite, TestDatabase::Demo);
    const TestDatabase postgres(Backend::Postgres, TestDatabase::Demo);
    const QString fromSqlite = workbook(sqlite, "2026-12-03", QStringLiteral("sqlite.xlsx"));
    const QString fromPostgres = workbook(postgres, "2026-12-03", QStringLiteral("postgresql.xlsx"));

    // The script's exit code is the verdict: 0 for the same cells, 1 for a difference, with its
    // output as the explanation.
    const auto [same, differences] = python({fromSqlite, fromPostgres});
    EXPECT_EQ(same, 0) << differences.toStdString();
    // The comparison sees a difference when there is one: another day differs.
    EXPECT_EQ(python({fromSqlite, workbook(sqlite, "2026-12-02", QStringLiteral("other.xlsx"))}).first, 1);

    const auto [shown, cells] = python({QStringLiteral("--show"), fromSqlite});
    ASSERT_EQ(shown, 0) << cells.toStdString();
    const QStringList lines = cells.split(u'\n');
    // Finds the line for one cell address and returns what follows it. The space added to the
    // address keeps E1 from matching E10. An unknown address gives an empty string, which fails
    // the prefix checks below.
    const auto cell = [&](const QString& at) {
        for (const QString& line : lines)
            if (line.startsWith(at + u' '))
                return line.mid(at.size() + 1);
        return QString();
    };
    // Row 1 holds the names; columns as the dataset orders them.
    const struct {
        // The whole line expected for the heading cell, except for the number format " General",
        // which the loop appends.
        const char* header;
        const char* at;
        // A prefix of the data cell's description. "n " accepts any number, while the date and the
        // Q_verso entry also pin the value and its format.
        const char* kind;
    } columns[] = {
        {"Q_Relatorio!E1 s 'NUMERO_LOTE'", "Q_Relatorio!E2", "n "},
        {"Q_Relatorio!F1 s 'DATA'", "Q_Relatorio!F2", "d datetime.datetime(2026, 12, 3, 0, 0) dd/mm/yyyy"},
        {"Q_Relatorio!M1 s 'TEMPO_VIAGEM'", "Q_Relatorio!M2", "n "},
        {"Q_Relatorio!P1 s 'QUANTIDADE_MACHO'", "Q_Relatorio!P2", "n "},
        {"Q_Relatorio!U1 s 'QUANTIDADE_TOTAL'", "Q_Relatorio!U2", "n "},
        {"Q_Resumo!D1 s 'QTDE'", "Q_Resumo!D2", "n "},
        {"Q_verso!A1 s '1'", "Q_verso!A2", "n 1 General"},
    };
    for (const auto& c : columns) {
        // Checking the heading first ties the column letter to its name, so a shifted column is
        // reported as such and not as a wrong type.
        EXPECT_TRUE(lines.contains(QString::fromUtf8(c.header) + QStringLiteral(" General"))) << c.header;
        EXPECT_TRUE(cell(QString::fromLatin1(c.at)).startsWith(QString::fromUtf8(c.kind)))
            << c.at << ": " << cell(QString::fromLatin1(c.at)).toStdString();
    }
}

// The database named here doesn't exist, which also tests the order of the checks: bad arguments
// must give exit code 2 before the program tries to open it. Only the last case, whose arguments
// are all valid, gets as far as the database and fails with 1.
TEST(DatasetsCommand, BadInputAndUnreachableDatabaseFailOnOneLine) {
    const QString db = QStringLiteral("sqlite:/nonexistent/host.db");
    const struct {
        QStringList arguments;
        int exitCode;
        const char* says;
    } cases[] = {
        {{"--db", db, "--date", "2026-13-01"}, 2, "--date takes a date YYYY-MM-DD, not \"2026-13-01\""},
        {{"--db", db, "--date", "15/12/2026"}, 2, "--date takes a date YYYY-MM-DD, not \"15/12/2026\""},
        {{"--db", db, "--date", "2026-12-15", "--order", "name"},
         2,
         "--order takes lot or sequence, not \"name\""},
        {{"--db", db, "--date", "2026-12-15", "--format", "xml"}, 2, "--format takes json, csv or xlsx"},
        {{"--db", db, "--date", "2026-12-15", "--format", "csv"}, 2, "needs --dataset"},
        {{"--db", db, "--date", "2026-12-15", "--format", "xlsx"}, 2, "--format xlsx needs --out FILE"},
        {{"--db", db, "--date", "2026-12-15", "--out", "/tmp"}, 2, "is not a regular file; refusing"},
        {{"--date", "2026-12-15"}, 2, "--db URL is required"},
        {{"--db", db, "--date", "2026-12-15"}, 1, "does not exist"},
    };
    for (const auto& c : cases) {
        const Result r = run(c.arguments);
        EXPECT_EQ(r.exitCode, c.exitCode) << c.arguments.join(' ').toStdString();
        // Nothing may reach standard output on failure, or a tool reading it could take the text
        // for data.
        EXPECT_TRUE(r.out.isEmpty());
        // Trimming first keeps the final newline from producing an empty last line. Only the last
        // line is examined, so this check puts no limit on lines before it.
        const QString last = r.err.trimmed().section(u'\n', -1);
        EXPECT_TRUE(last.startsWith(QStringLiteral("kestu-antemortem: ")) &&
                    last.contains(QString::fromUtf8(c.says)))
            << r.err.toStdString();
    }
}

} // namespace
