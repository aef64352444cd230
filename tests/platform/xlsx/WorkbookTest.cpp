/*
 * Saves workbooks to a temporary folder and reads them back with readWorkbook, and checks the
 * exceptions and desktop calls of the cases that write nothing. One cell has three addresses here:
 * the worksheet takes column then row from 0, the reader takes row then column from 0, and the
 * automation takes row then column from 1. The tests of failing saves change state of the whole
 * process, such as standard error and TMPDIR, and keep each change inside a scope that undoes it.
 */
#include "WorkbookReader.h"

#include "support/FileSizeLimit.h"

#include "platform/shell/ScriptedShell.h"
#include "platform/xlsx/SpreadsheetAutomation.h"
#include "platform/xlsx/Workbook.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <QTemporaryFile>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <gtest/gtest.h>
#include <unistd.h>

using namespace kestu;
using test::ReadCell;

namespace {

class WorkbookTest : public ::testing::Test {
protected:
    QString path(const QString& name) const { return dir.filePath(name); }
    // Each test runs on a fixture object of its own, so each gets a new folder, removed with its
    // files at the end.
    QTemporaryDir dir;
};

TEST_F(WorkbookTest, WritesEveryCellKindAndEveryWorksheetInOrder) {
    xlsx::Workbook book;
    ASSERT_EQ(book.sheetCount(), 1);
    EXPECT_EQ(book.sheet(0).name(), QStringLiteral("Sheet1"));
    xlsx::Worksheet& first = book.sheet(0);
    first.setText(0, 0, QStringLiteral("Razão <social> & \"cia\""));
    first.setFloat(1, 0, 2.5);
    // Beyond the 32-bit range, so the value must pass through 64 bits; a double still holds it
    // exactly.
    first.setInteger(2, 0, 4000000000LL);
    // The serial counts days, with the time as a fraction: 6:00 is 6/24, the .25 checked below.
    // The Qt pattern's MM and HH come back in lower case as the spreadsheet's format code.
    first.setDateTime(3, 0, xlsx::dateTimeSerial(QDateTime(QDate(2026, 12, 15), QTime(6, 0))),
                      xlsx::spreadsheetDateFormat(QStringLiteral("dd/MM/yyyy HH:mm:ss")));
    first.setText(0, 2, QString());
    first.setColumnWidth(1, 20);
    book.addSheet();
    book.renameSheet(0, QStringLiteral("Relatório"));
    // The default name follows the number of sheets: the third is Sheet3 even though the rename
    // has freed Sheet1.
    EXPECT_EQ(book.addSheet().name(), QStringLiteral("Sheet3"));
    // Column 4, row 9 here is cell(9, 4) for the reader.
    book.sheet(2).setText(4, 9, QStringLiteral("last"));
    book.setFileName(path(QStringLiteral("out.xlsx")));
    book.save();

    const auto sheets = test::readWorkbook(path(QStringLiteral("out.xlsx")));
    ASSERT_EQ(sheets.size(), 3);
    EXPECT_EQ(sheets[0].name, QStringLiteral("Relatório"));
    EXPECT_EQ(sheets[1].name, QStringLiteral("Sheet2"));
    EXPECT_EQ(sheets[2].name, QStringLiteral("Sheet3"));
    EXPECT_EQ(sheets[0].cell(0, 0).text, QStringLiteral("Razão <social> & \"cia\""));
    EXPECT_EQ(sheets[0].cell(0, 1).kind, ReadCell::Kind::Number);
    EXPECT_DOUBLE_EQ(sheets[0].cell(0, 1).number, 2.5);
    EXPECT_DOUBLE_EQ(sheets[0].cell(0, 2).number, 4000000000.0);
    const ReadCell date = sheets[0].cell(0, 3);
    EXPECT_TRUE(date.isDate());
    EXPECT_EQ(date.format, QStringLiteral("dd/mm/yyyy hh:mm:ss"));
    EXPECT_DOUBLE_EQ(date.number, 46371.25); // 2026-12-15 06:00
    // Only a lower bound, as the stored width may be larger than the one asked for.
    EXPECT_GE(sheets[0].widths.value(1), 20.0);
    // Nothing was written to the second sheet, yet it must be in the file and keep its place.
    EXPECT_TRUE(sheets[1].cells.isEmpty());
    EXPECT_EQ(sheets[2].cell(9, 4).text, QStringLiteral("last"));
}

TEST_F(WorkbookTest, KeepsWorksheetsUntilClearedAndOverwritesOnSave) {
    xlsx::Workbook book;
    book.sheet(0).setText(0, 0, QStringLiteral("old"));
    // If clear() left this cell behind, rowCount() would be 4 instead of 1 and the file would hold
    // two cells.
    book.sheet(0).setText(3, 3, QStringLiteral("old tail"));
    book.sheet(0).clear();
    book.sheet(0).setText(0, 0, QStringLiteral("new"));
    EXPECT_EQ(book.sheet(0).rowCount(), 1);
    const QString file = path(QStringLiteral("again.xlsx"));
    // The name is already taken by a file that is no workbook; saving has to replace it, not
    // refuse or append.
    QFile existing(file);
    ASSERT_TRUE(existing.open(QIODevice::WriteOnly));
    existing.write("not a workbook");
    existing.close();
    book.saveAs(file);
    const auto sheets = test::readWorkbook(file);
    ASSERT_EQ(sheets.size(), 1);
    EXPECT_EQ(sheets[0].cells.size(), 1);
    EXPECT_EQ(sheets[0].cell(0, 0).text, QStringLiteral("new"));
}

// A link planted at the file's name is replaced by the workbook, never written through; a save that
// fails keeps the previous file whole and leaves nothing beside it.
TEST_F(WorkbookTest, ASaveNeverWritesThroughALinkAndAFailedOneKeepsTheFile) {
    xlsx::Workbook book;
    book.sheet(0).setText(0, 0, QStringLiteral("lotes"));
    const QString victim = path(QStringLiteral("victim.txt"));
    const QString file = path(QStringLiteral("planted.xlsx"));
    QFile original(victim);
    ASSERT_TRUE(original.open(QIODevice::WriteOnly));
    original.write("kept");
    original.close();
    ASSERT_TRUE(QFile::link(victim, file));
    book.saveAs(file);
    EXPECT_FALSE(QFileInfo(file).isSymLink());
    EXPECT_EQ(test::readWorkbook(file).value(0).cell(0, 0).text, QStringLiteral("lotes"));
    ASSERT_TRUE(original.open(QIODevice::ReadOnly));
    EXPECT_EQ(original.readAll(), QByteArray("kept"));
    original.close();

    // A save that cannot be completed (a full disk) fails and keeps the saved workbook as it was.
    const QByteArray before = [&] {
        QFile f(file);
        // An unreadable file gives an empty array, which the size check below turns into a
        // failure.
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }();
    // The saved file has to be larger than the 2000 bytes allowed below, or the next save might
    // fit within the limit and not fail.
    ASSERT_GT(before.size(), 2000);
    book.sheet(0).setText(0, 1, QStringLiteral("mais uma linha"));
    {
        const test::FileSizeLimit full(2000);
        EXPECT_THROW(book.saveAs(file), std::runtime_error);
    }
    QFile again(file);
    ASSERT_TRUE(again.open(QIODevice::ReadOnly));
    EXPECT_EQ(again.readAll(), before);
    // Hidden and system entries are listed too, so a leftover scratch file with a dot name would
    // show. The list comes sorted by name.
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden | QDir::System),
              (QStringList{QStringLiteral("planted.xlsx"), QStringLiteral("victim.txt")}));
}

// What this process writes to standard error while the object lives, kept in a file instead.
class StandardErrorCapture {
public:
    StandardErrorCapture() {
        // Text already buffered belongs to the real standard error and has to leave before the
        // descriptor is switched.
        std::fflush(stderr);
        m_saved = ::dup(2);
        // The file has no descriptor until it is opened, so this comes before dup2.
        m_file.open();
        ::dup2(m_file.handle(), 2);
    }
    // Puts standard error back even when text() was never called; after text() it does nothing.
    ~StandardErrorCapture() { restore(); }
    // Ends the capture: what is printed after this call goes to the real standard error again.
    QByteArray text() {
        restore();
        // Descriptor 2 shared this file's offset, so captured text has moved it to the end;
        // reading starts over from 0.
        m_file.seek(0);
        return m_file.readAll();
    }

private:
    void restore() {
        if (m_saved < 0)
            return;
        // Flushed while descriptor 2 still leads to the file, so that buffered text lands in the
        // capture.
        std::fflush(stderr);
        ::dup2(m_saved, 2);
        ::close(m_saved);
        // Marks the capture as ended, so a second call neither switches nor closes a descriptor
        // again.
        m_saved = -1;
    }
    QTemporaryFile m_file;
    int m_saved = -1;
};

// The writer library prints lines of its own on standard error when it cannot write its scratch
// files (up to its version 1.1.4 it cannot be told not to). A save that cannot be completed says
// why in its one message, with the system's reason, and nothing reaches standard error: neither
// when the files may not grow (EFBIG) nor, where a small disk can be mounted, when the disk is full.
TEST_F(WorkbookTest, AFailedSaveSaysWhyInItsMessageAloneAndPrintsNothing) {
    xlsx::Workbook book;
    // Enough rows for the scratch files to outgrow both limits set below.
    for (int r = 0; r < 200; ++r) {
        book.sheet(0).setText(0, r, QStringLiteral("lote %1").arg(r));
        book.sheet(0).setFloat(1, r, r * 1.5);
    }
    const QString file = path(QStringLiteral("out.xlsx"));
    // Runs one save and returns its message with the captured output. A save that does not throw
    // leaves the message empty, which fails the comparisons below.
    const auto failure = [&] {
        StandardErrorCapture capture;
        QString what;
        try {
            book.saveAs(file);
        } catch (const std::runtime_error& e) {
            what = QString::fromUtf8(e.what());
        }
        return std::make_pair(what, capture.text());
    };

    {
        // Holds for this block only; the last save of the test needs to write freely.
        const test::FileSizeLimit limit(4096);
        const auto [what, printed] = failure();
        EXPECT_EQ(what.toStdString(), QStringLiteral("Cannot write the workbook %1: %2")
                                          .arg(file, QString::fromLocal8Bit(std::strerror(EFBIG)))
                                          .toStdString());
        EXPECT_EQ(printed.toStdString(), std::string());
    }

    // Mounting takes root rights; for other users the full-disk half is skipped.
    if (::geteuid() == 0) {
        const QString small = path(QStringLiteral("small"));
        ASSERT_TRUE(QDir().mkpath(small));
        ASSERT_EQ(QProcess::execute(QStringLiteral("mount"),
                                    {QStringLiteral("-t"), QStringLiteral("tmpfs"), QStringLiteral("-o"),
                                     QStringLiteral("size=64k"), QStringLiteral("tmpfs"), small}),
                  0);
        // Restores TMPDIR and unmounts in its destructor, so this also happens when a failed
        // ASSERT leaves the test early.
        const struct Mounted {
            QString folder;
            // Read when the object is made, before TMPDIR is pointed at the small disk.
            QByteArray temporary = qgetenv("TMPDIR");
            ~Mounted() {
                // A null array means the variable was not set, which differs from set but empty,
                // so it is removed again instead of being set to nothing.
                if (temporary.isNull())
                    qunsetenv("TMPDIR");
                else
                    qputenv("TMPDIR", temporary);
                QProcess::execute(QStringLiteral("umount"), {folder});
            }
        } mounted{small};
        // Two pages of the disk left: fewer than the scratch files take.
        QFile filler(small + QStringLiteral("/filler"));
        ASSERT_TRUE(filler.open(QIODevice::WriteOnly));
        // 64 KB less 56 KB leaves 8 KB.
        filler.write(QByteArray(56 * 1024, 'x'));
        filler.close();
        // Sends the scratch files to the small disk. The workbook's own folder lies outside the
        // mount, so it is the scratch files that run out of space.
        qputenv("TMPDIR", QFile::encodeName(small));
        const auto [what, printed] = failure();
        EXPECT_EQ(what.toStdString(), QStringLiteral("Cannot write the workbook %1: %2")
                                          .arg(file, QString::fromLocal8Bit(std::strerror(ENOSPC)))
                                          .toStdString());
        EXPECT_EQ(printed.toStdString(), std::string());
    }
    EXPECT_FALSE(QFileInfo::exists(file));
    // The same object saves once the limits are gone, and its last row, 199, shows that the failed
    // attempts lost no data.
    book.saveAs(file);
    EXPECT_EQ(test::readWorkbook(file).value(0).cell(199, 0).text, QStringLiteral("lote 199"));
}

TEST_F(WorkbookTest, RefusesWhatTheFormatCannotHold) {
    xlsx::Workbook book;
    book.addSheet();
    // In turn: empty, a slash, brackets, apostrophes at the ends, 32 characters where 31 are
    // allowed, and the other sheet's name in another case.
    for (const QString& bad : {QString(), QStringLiteral("a/b"), QStringLiteral("[x]"),
                               QStringLiteral("'quoted'"), QString(32, u'x'), QStringLiteral("SHEET2")})
        EXPECT_THROW(book.renameSheet(0, bad), std::runtime_error) << bad.toStdString();
    EXPECT_NO_THROW(book.renameSheet(1, QStringLiteral("sheet2"))); // its own name in another case
    EXPECT_THROW(book.sheet(2), std::out_of_range);
    // MaxColumns is a count, so as an index from 0 it is the first one out of range.
    EXPECT_THROW(book.sheet(0).setText(xlsx::Worksheet::MaxColumns, 0, QStringLiteral("x")),
                 std::out_of_range);
    EXPECT_THROW(book.sheet(0).setFloat(0, -1, 1), std::out_of_range);
    EXPECT_THROW(book.save(), std::runtime_error); // no file name
    // Saving does not create the folders missing from the path.
    EXPECT_THROW(book.saveAs(path(QStringLiteral("missing/folder/out.xlsx"))), std::runtime_error);
}

TEST_F(WorkbookTest, AutomationStandInWritesAWorkbookThroughItsObjectModel) {
    auto app = xlsx::SpreadsheetAutomation::create(QStringLiteral("Excel.Application"));
    // A plain 1 is refused; the call below passes the single-worksheet constant instead.
    EXPECT_THROW(app->addWorkbook(1), std::runtime_error);
    app->addWorkbook(xlsx::SpreadsheetAutomation::SingleWorksheetTemplate);
    // Workbooks and worksheets count from 1, so with one of each, 2 is already out of range.
    EXPECT_THROW(app->workbook(2), std::runtime_error);
    EXPECT_THROW(app->workbook(1).worksheet(2), std::runtime_error);
    xlsx::AutomationSheet& sheet = app->workbook(1).worksheet(1);
    EXPECT_DOUBLE_EQ(sheet.columnWidth(1), xlsx::Worksheet::DefaultColumnWidth);
    // Column 2 here is key 1 in the widths read back.
    sheet.setColumnWidth(2, 17);
    EXPECT_DOUBLE_EQ(sheet.columnWidth(2), 17);
    sheet.setCell(1, 1, QStringLiteral("Nome"));
    sheet.setCell(2, 1, 12.5);
    sheet.setCell(2, 2, QDate(2026, 12, 15));
    sheet.setCell(2, 3, QDateTime(QDate(2026, 12, 15), QTime(0, 0)));
    sheet.setCell(2, 4, QDateTime(QDate(2026, 12, 15), QTime(12, 0)));
    // Rows start at 1, so row 0 is refused.
    EXPECT_THROW(sheet.setCell(0, 1, 1), std::runtime_error);
    app->workbook(1).saveAs(path(QStringLiteral("auto.xlsx")));
    app->quit();

    const auto sheets = test::readWorkbook(path(QStringLiteral("auto.xlsx")));
    ASSERT_EQ(sheets.size(), 1);
    const test::ReadSheet& s = sheets[0];
    EXPECT_EQ(s.cell(0, 0).text, QStringLiteral("Nome"));
    EXPECT_DOUBLE_EQ(s.cell(1, 0).number, 12.5);
    EXPECT_EQ(s.cell(1, 1).format, QStringLiteral("dd/mm/yyyy"));
    EXPECT_DOUBLE_EQ(s.cell(1, 1).number, 46371);
    EXPECT_EQ(s.cell(1, 2).format, QStringLiteral("dd/mm/yyyy")); // a date-time at midnight shows as a date
    EXPECT_EQ(s.cell(1, 3).format, QStringLiteral("dd/mm/yyyy hh:mm:ss"));
    // Noon is half a day, hence the .5 after the same day number as above.
    EXPECT_DOUBLE_EQ(s.cell(1, 3).number, 46371.5);
    EXPECT_GE(s.widths.value(1), 17.0);
}

TEST_F(WorkbookTest, AutomationShowsOpenedWorkbooksThroughTheDesktop) {
    // Records the requests to open files, so the test can inspect them.
    shell::ScriptedShell shell;
    auto app = xlsx::SpreadsheetAutomation::create(QStringLiteral("Excel.Application"));
    app->openWorkbook(QStringLiteral("/tmp/a.xlsx"));
    EXPECT_TRUE(shell.calls().isEmpty()); // nothing shows until the program is made visible
    app->setVisible(true);
    ASSERT_EQ(shell.calls().size(), 1);
    EXPECT_EQ(shell.calls()[0].arguments, QStringList{QStringLiteral("/tmp/a.xlsx")});

    // From here on opening fails. openWorkbook() still succeeds, and the error appears only when
    // the program is made visible.
    shell.setOpenFileWorks(false);
    auto other = xlsx::SpreadsheetAutomation::create(QStringLiteral("Excel.Application"));
    other->openWorkbook(QStringLiteral("/tmp/b.xlsx"));
    EXPECT_THROW(other->setVisible(true), std::runtime_error);

    EXPECT_THROW(xlsx::SpreadsheetAutomation::create(QStringLiteral("Nope.Application")), std::runtime_error);
}

} // namespace
