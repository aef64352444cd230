/*
 * Exports a small table of lots through the print window and reads the written workbooks back cell
 * by cell. exportar_excel2 chooses a cell's kind by field type, then asks whether to view the file
 * and, on Yes, tries the desktop's program before LibreOffice. exportar_excel goes through a
 * spreadsheet automation, decides per cell from the value's text and asks before it overwrites.
 * Their failures differ too: the first turns them into a message, the second lets the exception
 * out. Dialogs and started programs are scripted, so no test waits for a user.
 */
#include "SqlWindowsTest.h"

#include "platform/xlsx/WorkbookReader.h"
#include "support/FieldKinds.h"

#include "forms/TF_Print_Form5.h"

#include "ExportTexts.h"
#include "platform/db/DatabaseError.h"
#include "platform/i18n/FormatSettings.h"
#include "platform/shell/ScriptedShell.h"
#include "platform/ui/ScriptedDialogs.h"

#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

using namespace kestu;
using test::exported;
using test::overwriteQuestion;
using test::ReadCell;
using test::viewQuestion;
using ui::DialogButton;

namespace {

class Export : public test::SqlWindowsTest {
protected:
    void SetUp() override {
        SqlWindowsTest::SetUp();
        w.reset(ui::Application::instance().createForm<forms::TF_Print_Form5>());
        query.setSql(
            QStringLiteral("select codigo, nome, peso, abate, chegada, obs from lote order by codigo"));
        // Gives nome a header of its own in the workbook; the other columns show their field
        // names.
        query.setDisplayLabel(QStringLiteral("nome"), QStringLiteral("Nome do lote"));
        query.open();
        query.next(); // exports start from the first row wherever the query stands
    }
    void TearDown() override {
        w.reset();
        SqlWindowsTest::TearDown();
    }
    QString path(const QString& name) const { return dir.filePath(name); }
    // Turns the six cells of a row into texts that one comparison can cover. Text stays bare,
    // while numbers and dates get a prefix; twelve significant digits make 06:30 on day 46371 read
    // 46371.2708333, as 390 / 1440 of a day is 0.2708333.
    static QStringList row(const test::ReadSheet& sheet, int r) {
        QStringList texts;
        for (int c = 0; c < 6; ++c) {
            const ReadCell cell = sheet.cell(r, c);
            texts.append(cell.kind == ReadCell::Kind::Text    ? cell.text
                         : cell.kind == ReadCell::Kind::Empty ? QStringLiteral("<empty>")
                         : cell.isDate() ? QStringLiteral("date ") + QString::number(cell.number, 'g', 12)
                                         : QStringLiteral("number ") + QString::number(cell.number, 'g', 12));
        }
        return texts;
    }

    QTemporaryDir dir;
    std::unique_ptr<forms::TF_Print_Form5> w;
};

const QStringList header{QStringLiteral("codigo"), QStringLiteral("Nome do lote"), QStringLiteral("peso"),
                         QStringLiteral("abate"),  QStringLiteral("chegada"),      QStringLiteral("obs")};

TEST_P(Export, WorkbookComponentWritesTypedCellsAndKeepsItsWorksheets) {
    ui::ScriptedDialogs dialogs;
    // Queues the answer to the question about viewing the file that follows a successful export,
    // so that no program is started.
    dialogs.answer(DialogButton::No);
    const QString file = path(QStringLiteral("lotes.xlsx"));
    w->exportar_excel2(query, file);
    auto sheets = test::readWorkbook(file);
    ASSERT_EQ(sheets.size(), 2);
    EXPECT_EQ(sheets[0].name, QStringLiteral("Relatório"));
    EXPECT_TRUE(sheets[1].cells.isEmpty());
    EXPECT_EQ(row(sheets[0], 0), header);
    // By field type: numbers, dates as date-times, texts as shown; nulls as the type's zero.
    EXPECT_EQ(row(sheets[0], 1), (QStringList{QStringLiteral("number 1"), QStringLiteral("Boi"),
                                              QStringLiteral("number 480.5"), QStringLiteral("date 46371"),
                                              QStringLiteral("date 46371.2708333"), QStringLiteral("12,5")}));
    // Lot 3 has nulls: the number and both dates come out as 0, but the null text leaves its cell
    // empty.
    EXPECT_EQ(row(sheets[0], 3),
              (QStringList{QStringLiteral("number 3"), QStringLiteral("Novilha"), QStringLiteral("number 0"),
                           QStringLiteral("date 0"), QStringLiteral("date 0"), QStringLiteral("<empty>")}));
    EXPECT_EQ(sheets[0].rowCount(), 4);
    ASSERT_EQ(dialogs.shown().size(), 1);
    EXPECT_EQ(dialogs.shown()[0].request.caption, QStringLiteral(".:: Processo Concluído ::."));
    EXPECT_EQ(dialogs.shown()[0].request.text, viewQuestion);

    // Again on the same window, over the file it wrote: no question before overwriting, one more
    // empty worksheet.
    dialogs.answer(DialogButton::No);
    w->exportar_excel2(query, file);
    sheets = test::readWorkbook(file);
    // Three worksheets now: the window keeps those of the first export and adds one, while the
    // report is written anew with its four rows.
    ASSERT_EQ(sheets.size(), 3);
    EXPECT_EQ(sheets[0].name, QStringLiteral("Relatório"));
    EXPECT_EQ(sheets[0].rowCount(), 4);
    EXPECT_EQ(sheets[2].name, QStringLiteral("Sheet3"));
    EXPECT_EQ(dialogs.texts(), (QStringList{viewQuestion, viewQuestion}));
}

// What a read-back cell holds, for comparing with a table of expected cells.
QString described(const ReadCell& cell) {
    switch (cell.kind) {
    case ReadCell::Kind::Empty:
        return QStringLiteral("<empty>");
    case ReadCell::Kind::Text:
        return QStringLiteral("text ") + cell.text;
    case ReadCell::Kind::Number:
        break;
    }
    return (cell.isDate() ? QStringLiteral("date ") : QStringLiteral("number ")) +
           QString::number(cell.number, 'g', 12);
}

TEST_P(Export, WorkbookComponentWritesEachFieldKindAsItsOwnCell) {
    host->exec(test::kindsTableScript());
    query.setSql(QStringLiteral("select * from tipos order by ordem"));
    query.open();
    const bool sqlite = GetParam() == test::Backend::Sqlite;
    // Per column: the row of values, the row of nulls and the third row (only an exact decimal).
    const struct {
        const char* column;
        // Whole numbers too long for a double are expected as text: 9007199254740993 is 2^53 + 1,
        // and a numeric cell would lose its last digit.
        QString value;
        // Kinds written as text leave a null empty, while those written as numbers or dates turn
        // it into 0.
        QString null;
    } cases[] = {
        {"pequeno", QStringLiteral("text 7"), QStringLiteral("<empty>")},
        {"inteiro", QStringLiteral("number 42"), QStringLiteral("number 0")},
        {"grande", QStringLiteral("text 9007199254740993"), QStringLiteral("<empty>")},
        {"ativo", QStringLiteral("text True"), QStringLiteral("<empty>")},
        {"simples", QStringLiteral("number 2.5"), QStringLiteral("number 0")},
        {"peso", QStringLiteral("number 480.5"), QStringLiteral("number 0")},
        {"valor", QStringLiteral("text 1234,5"), QStringLiteral("<empty>")},
        {"preco", QStringLiteral("text -R$ 1.234,50"), QStringLiteral("<empty>")},
        {"abate", QStringLiteral("date 46371"), QStringLiteral("date 0")},
        {"chegada", QStringLiteral("date 46371.2708333"), QStringLiteral("date 0")},
        {"hora", QStringLiteral("text 06:30:00"), QStringLiteral("<empty>")},
        {"obs", QStringLiteral("text linha longa"), QStringLiteral("<empty>")},
        {"raca", QStringLiteral("text Boi"), QStringLiteral("<empty>")},
        {"foto", QStringLiteral("<empty>"), QStringLiteral("<empty>")},
    };
    ui::ScriptedDialogs dialogs;
    dialogs.answer(DialogButton::No);
    const QString file = path(QStringLiteral("tipos.xlsx"));
    w->exportar_excel2(query, file);
    const auto sheets = test::readWorkbook(file);
    ASSERT_EQ(sheets.size(), 2);
    const test::ReadSheet& sheet = sheets[0];
    ASSERT_EQ(sheet.rowCount(), 4);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.column);
        const int column = query.fieldIndex(QString::fromLatin1(c.column));
        // Stops on a missing column, since a negative position must not be used to read cells.
        ASSERT_GE(column, 0);
        EXPECT_EQ(sheet.cell(0, column).text, QString::fromLatin1(c.column));
        EXPECT_EQ(described(sheet.cell(1, column)), c.value);
        EXPECT_EQ(described(sheet.cell(2, column)), c.null);
    }
    // An exact decimal keeps every digit the database holds: PostgreSQL's numeric all of them,
    // SQLite's NUMERIC (stored as a double) fifteen.
    EXPECT_EQ(described(sheet.cell(3, query.fieldIndex(QStringLiteral("valor")))),
              sqlite ? QStringLiteral("text 12345678901234,6") : QStringLiteral("text 12345678901234,56"));

    // The automation export reads the value's text, not the display text: money is a number there.
    const QString viaAutomation = path(QStringLiteral("tipos-auto.xlsx"));
    // 0 as the last argument means all columns. The file is new, so the export asks nothing before
    // writing.
    w->exportar_excel(query, viaAutomation, 0);
    const test::ReadSheet automated = test::readWorkbook(viaAutomation)[0];
    EXPECT_EQ(described(automated.cell(1, query.fieldIndex(QStringLiteral("preco")))),
              QStringLiteral("number -1234.5"));
    EXPECT_EQ(described(automated.cell(1, query.fieldIndex(QStringLiteral("ativo")))),
              QStringLiteral("text True"));
    EXPECT_EQ(described(automated.cell(1, query.fieldIndex(QStringLiteral("pequeno")))),
              QStringLiteral("number 7"));
}

// A workbook has no number for NaN or an infinity (a travel time PostgreSQL holds as 'NaN', or
// one SQLite overflowed to infinity): the cell is left empty, as the printed report leaves it,
// never a numeric cell "NAN" or "INF" that spreadsheet programs refuse to open.
TEST_P(Export, NotANumberAndInfinityAreEmptyCells) {
    const bool sqlite = GetParam() == test::Backend::Sqlite;
    // SQLite turns a NaN into null, which is why that row exists for PostgreSQL only. A literal
    // such as 1e999 is beyond a double's range and becomes infinity there.
    host->exec(QStringLiteral("create table viagem (codigo integer, tempo double precision);") +
               (sqlite ? QStringLiteral("insert into viagem values (2, 1e999), (3, -1e999), (4, 2.5);")
                       : QStringLiteral("insert into viagem values (1, 'NaN'), (2, 'Infinity'), "
                                        "(3, '-Infinity'), (4, 2.5);")));
    query.setSql(QStringLiteral("select codigo, tempo from viagem order by codigo"));
    query.open();
    ui::ScriptedDialogs dialogs;
    dialogs.answer(DialogButton::No);
    const QString file = path(QStringLiteral("viagem.xlsx"));
    w->exportar_excel2(query, file);
    const test::ReadSheet sheet = test::readWorkbook(file).value(0);
    const int rows = sqlite ? 3 : 4;
    ASSERT_EQ(sheet.rowCount(), rows + 1);
    // The last row, with 2.5, is left out and checked after the loop; on SQLite the loop covers
    // rows 1 and 2, on PostgreSQL 1 to 3.
    for (int r = 1; r < rows; ++r) {
        SCOPED_TRACE(r);
        // The number beside it shows that the row was written and that the empty cell is not just
        // a missing row.
        EXPECT_EQ(described(sheet.cell(r, 0)).left(7), QStringLiteral("number "));
        EXPECT_EQ(described(sheet.cell(r, 1)), QStringLiteral("<empty>"));
    }
    EXPECT_EQ(described(sheet.cell(rows, 1)), QStringLiteral("number 2.5"));

    // The sheet's XML as spreadsheet programs read it: no value that is not a number.
    QProcess unzip;
    // -p sends the entry to standard output without unpacking it on disk. The unzip program has to
    // be installed; if it cannot start, the wait returns false and the test stops.
    unzip.start(QStringLiteral("unzip"),
                {QStringLiteral("-p"), file, QStringLiteral("xl/worksheets/sheet1.xml")});
    ASSERT_TRUE(unzip.waitForFinished(30000));
    const QByteArray xml = unzip.readAllStandardOutput();
    // Checked first, as an empty or wrong output would pass the search for bad values below.
    ASSERT_TRUE(xml.contains("<v>2.5</v>")) << xml.constData();
    for (const char* bad : {"NAN", "INF", "nan", "inf"})
        EXPECT_FALSE(xml.contains(QByteArray("<v>") + bad) || xml.contains(QByteArray("<v>-") + bad)) << bad;
}

TEST(CurrencyText, GroupsThousandsRoundsToTheCurrencysDecimalsAndDropsTheSignOfZero) {
    const struct {
        double value;
        const char* text;
    } cases[] = {
        {12, "R$ 12,00"},         {0.5, "R$ 0,50"},    {1234567.891, "R$ 1.234.567,89"},
        {999.999, "R$ 1.000,00"}, {-0.004, "R$ 0,00"}, {-100, "-R$ 100,00"},
    };
    // 999.999 rounds up to 1.000,00 and so gains a separator; -0.004 rounds to zero and must lose
    // its minus, while -100 keeps it ahead of the symbol.
    for (const auto& c : cases)
        EXPECT_EQ(i18n::FormatSettings::current().formatCurrency(c.value), QString::fromUtf8(c.text))
            << c.value;
}

TEST_P(Export, WorkbookComponentOpensTheFileOrWarns) {
    const QString file = path(QStringLiteral("abrir.xlsx"));
    // The desktop's opener gets the plain path, but the programs started by name get this file
    // URL.
    const QString url = QUrl::fromLocalFile(file).toString();
    const QString warning = QStringLiteral("Não foi possível iniciar o Microsoft Excel ou o OpenOffice.\r\n"
                                           "Verifique se algum destes softwares estão instalado!");
    const struct {
        const char* name;
        bool defaultHandler;
        QStringList programs;
        // Attempts that fail are in the list too, so it shows the order: desktop first, then
        // libreoffice, then soffice, ending at the first that works.
        QStringList calls; // program (or "open") and arguments
        bool warned;
    } cases[] = {
        {"the desktop's program", true, {}, {QStringLiteral("open ") + file}, false},
        {"LibreOffice second",
         false,
         {QStringLiteral("libreoffice")},
         {QStringLiteral("open ") + file, QStringLiteral("libreoffice --calc ") + url},
         false},
        {"soffice when that is its name",
         false,
         {QStringLiteral("soffice")},
         {QStringLiteral("open ") + file, QStringLiteral("libreoffice --calc ") + url,
          QStringLiteral("soffice --calc ") + url},
         false},
        {"neither",
         false,
         {},
         {QStringLiteral("open ") + file, QStringLiteral("libreoffice --calc ") + url,
          QStringLiteral("soffice --calc ") + url},
         true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Created anew for each case, so counts and calls start at zero. Neither this nor the
        // shell is passed to the window; that they exist is enough for the export to use them.
        ui::ScriptedDialogs dialogs;
        shell::ScriptedShell shell;
        shell.setOpenFileWorks(c.defaultHandler);
        for (const QString& p : c.programs)
            shell.addProgram(p);
        dialogs.answer(DialogButton::Yes);
        w->exportar_excel2(query, file);
        QStringList calls;
        // An empty program name marks a call that opens a file with the desktop's handler.
        for (const auto& call : shell.calls())
            calls.append((call.program.isEmpty() ? QStringLiteral("open") : call.program) + u' ' +
                         call.arguments.join(u' '));
        EXPECT_EQ(calls, c.calls);
        ASSERT_EQ(dialogs.shown().size(), c.warned ? 2 : 1);
        if (c.warned) {
            EXPECT_EQ(dialogs.shown()[1].request.caption, QStringLiteral(".:: Advertência ::."));
            EXPECT_EQ(dialogs.shown()[1].request.text, warning);
            EXPECT_EQ(dialogs.shown()[1].request.kind, ui::DialogKind::Warning);
        }
    }
    EXPECT_TRUE(reported.isEmpty());
}

TEST_P(Export, WorkbookComponentReportsEveryFailureWithItsOneMessage) {
    ui::ScriptedDialogs dialogs;
    // The folders do not exist, so saving fails; the single dialog shows that the question about
    // viewing is skipped.
    w->exportar_excel2(query, path(QStringLiteral("missing/folder/lotes.xlsx")));
    ASSERT_EQ(dialogs.shown().size(), 1);
    EXPECT_EQ(dialogs.shown()[0].request.text,
              QStringLiteral("Erro ao Gerar Arquivo! Por favor verifique se esta "
                             "instalado o programa: Office ou OpenOffice."));
    EXPECT_EQ(dialogs.shown()[0].request.kind, ui::DialogKind::Information);

    // A database failure is caught the same way.
    dialogs.clear();
    // Any statement now throws, so the export fails on the query rather than on the file.
    db::Query::setFaultInjector(
        [](const QString&) { throw db::DatabaseError(QStringLiteral("connection lost")); });
    w->exportar_excel2(query, path(QStringLiteral("lotes.xlsx")));
    ASSERT_EQ(dialogs.shown().size(), 1);
    EXPECT_TRUE(dialogs.shown()[0].request.text.startsWith(QStringLiteral("Erro ao Gerar Arquivo!")));
    // Both errors were caught inside the export: neither got as far as the handler that fills
    // reported.
    EXPECT_TRUE(reported.isEmpty());
}

TEST_P(Export, AutomationDecidesNumberDateOrTextPerCell) {
    ui::ScriptedDialogs dialogs;
    const QString file = path(QStringLiteral("auto.xlsx"));
    w->exportar_excel(query, file, 0);
    EXPECT_EQ(dialogs.texts(), QStringList{exported});
    const auto sheets = test::readWorkbook(file);
    ASSERT_EQ(sheets.size(), 1);
    const test::ReadSheet& s = sheets[0];
    EXPECT_EQ(row(s, 0), header);
    // A date-time with a time of day does not read as a date; one at midnight does. The text
    // column holds a number in one row and a word in the next.
    EXPECT_EQ(row(s, 1), (QStringList{QStringLiteral("number 1"), QStringLiteral("Boi"),
                                      QStringLiteral("number 480.5"), QStringLiteral("date 46371"),
                                      QStringLiteral("15/12/2026 06:30:00"), QStringLiteral("number 12.5")}));
    EXPECT_EQ(row(s, 2), (QStringList{QStringLiteral("number 2"), QStringLiteral("Vaca"),
                                      QStringLiteral("number 390.25"), QStringLiteral("date 46370"),
                                      QStringLiteral("date 46370"), QStringLiteral("abc")}));
    EXPECT_EQ(s.cell(1, 3).format, QStringLiteral("dd/mm/yyyy"));
    // Widths grow to the header (+3) and to the longest value (+10), never shrink.
    EXPECT_NEAR(s.widths.value(1), 15, 1); // "Nome do lote"
    EXPECT_NEAR(s.widths.value(4), 29, 1); // "15/12/2026 06:30:00"
    EXPECT_NEAR(s.widths.value(3), 20, 1); // "15/12/2026"
    EXPECT_FALSE(s.widths.contains(0));    // "codigo" and its values fit the default width
    EXPECT_FALSE(s.widths.contains(2));    // so do "peso", "480,5" and "390,25"

    // The first columns only, when asked; more than the query has fails on the first missing one.
    const QString two = path(QStringLiteral("two.xlsx"));
    w->exportar_excel(query, two, 2);
    EXPECT_EQ(test::readWorkbook(two)[0].cell(0, 2).kind, ReadCell::Kind::Empty);
    EXPECT_EQ(test::readWorkbook(two)[0].cell(1, 1).text, QStringLiteral("Boi"));
    // The query has six fields, so a seventh fails, and the export throws before a file is
    // written.
    EXPECT_THROW(w->exportar_excel(query, path(QStringLiteral("seven.xlsx")), 7), db::DatabaseError);
    EXPECT_FALSE(QFile::exists(path(QStringLiteral("seven.xlsx"))));
    EXPECT_EQ(w->cursor().shape(), Qt::ArrowCursor);
}

TEST_P(Export, OnlyTheAutomationExportAsksBeforeOverwriting) {
    const QString file = path(QStringLiteral("existente.xlsx"));
    // ASSERT_TRUE returns from the function it stands in, here the lambda alone, which therefore
    // has to return void.
    auto writeMarker = [&] {
        QFile f(file);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("marker");
    };
    auto content = [&] {
        QFile f(file);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    };
    writeMarker();
    ui::ScriptedDialogs dialogs;
    dialogs.answer(DialogButton::No);
    w->exportar_excel(query, file, 0);
    EXPECT_EQ(content(), QByteArray("marker"));
    // One dialog in all: after No there is no message about a finished export.
    ASSERT_EQ(dialogs.shown().size(), 1);
    EXPECT_EQ(dialogs.shown()[0].request.text, overwriteQuestion);
    EXPECT_EQ(dialogs.shown()[0].request.kind, ui::DialogKind::Warning);
    EXPECT_EQ(dialogs.shown()[0].request.buttons, (QList<DialogButton>{DialogButton::Yes, DialogButton::No}));

    dialogs.answer(DialogButton::Yes);
    w->exportar_excel(query, file, 0);
    EXPECT_EQ(test::readWorkbook(file)[0].cell(1, 1).text, QStringLiteral("Boi"));
    EXPECT_EQ(dialogs.texts().last(), exported);

    // Puts the marker back, so that reading Boi below proves this export overwrote the file.
    writeMarker();
    dialogs.clear();
    dialogs.answer(DialogButton::No); // "view it?", the only question
    w->exportar_excel2(query, file);
    EXPECT_EQ(dialogs.texts(), QStringList{viewQuestion});
    EXPECT_EQ(test::readWorkbook(file)[0].cell(1, 1).text, QStringLiteral("Boi"));
}

// An automation whose worksheet fails at the second data row and notes the window's cursor.
class FailingAutomation : public xlsx::SpreadsheetAutomation,
                          public xlsx::AutomationWorkbook,
                          public xlsx::AutomationSheet {
public:
    // Keeps both pointers without owning them; the window and the variable have to outlive the
    // export.
    explicit FailingAutomation(QWidget* window, Qt::CursorShape* seen)
        : m_window(window)
        , m_seen(seen) {}
    // One object plays application, workbook and sheet, so the calls that hand out a workbook or a
    // sheet return the object itself.
    AutomationWorkbook& addWorkbook(int) override { return *this; }
    AutomationWorkbook& openWorkbook(const QString&) override { return *this; }
    AutomationWorkbook& workbook(int) override { return *this; }
    void setVisible(bool) override {}
    void quit() override {}
    AutomationSheet& worksheet(int) override { return *this; }
    void saveAs(const QString&) override {}
    // Wider than the texts of the test's rows, the longest having 19 characters, so there is no
    // reason to widen a column.
    double columnWidth(int) const override { return 100; }
    void setColumnWidth(int, double) override {}
    // The cursor is noted before the throw, so the last value kept is the one at the moment of
    // failure. Rows count from 1 with the header first, which makes row 3 the second data row.
    void setCell(int row, int, const QVariant&) override {
        *m_seen = m_window->cursor().shape();
        if (row == 3)
            throw std::runtime_error("automation failed");
    }

private:
    QWidget* m_window;
    Qt::CursorShape* m_seen;
};

TEST_P(Export, AutomationShowsTheSqlWaitCursorAndRestoresItOnFailure) {
    Qt::CursorShape seen = Qt::ArrowCursor;
    // Takes over the class name the export asks for, and hands out the failing object in its
    // place.
    xlsx::SpreadsheetAutomation::registerClass(QStringLiteral("Excel.Application"), [&] {
        return std::unique_ptr<xlsx::SpreadsheetAutomation>(new FailingAutomation(w.get(), &seen));
    });
    // EXPECT rather than ASSERT, so that the registration below is put back even if this check
    // fails; it is shared beyond this test.
    EXPECT_THROW(w->exportar_excel(query, path(QStringLiteral("x.xlsx")), 0), std::runtime_error);
    xlsx::SpreadsheetAutomation::registerClass(QStringLiteral("Excel.Application"),
                                               xlsx::createSpreadsheetStandIn);
    EXPECT_EQ(seen, Qt::BusyCursor);
    EXPECT_EQ(w->cursor().shape(), Qt::ArrowCursor);
}

// Does not cover CurrencyText, a plain TEST that runs once without a backend.
KESTU_ON_BOTH_BACKENDS(Export);

} // namespace
