/*
 * Opens lookup dialogs on a test database, works them with simulated keys, clicks and text, and
 * checks the value Open returns, the lines left in Query and what the grid shows. Where a dialog
 * is to appear, the test first hands whenShown a callback, which runs while the dialog is on show;
 * Open then comes back with the result once the dialog has ended. What the callback sees travels
 * out through captured locals. The fixture's reported list gathers error texts, so a test that
 * expects a quiet run checks that it is empty.
 */
#include "LookupFixture.h"

#include "platform/db/DatabaseError.h"

#include <functional>

using namespace kestu;
using namespace kestu::lookup;
using test::LookupDriver;

namespace {

class Lookup5 : public test::LookupTest {};

TEST_P(Lookup5, AUniqueMatchClosesWithItsValueWithoutOK) {
    // Noted inside the callback, because after Open the dialog is hidden however it ended and
    // could not tell a search that closed it from an OK.
    bool closedBySearch = false;
    LookupDriver::whenShown([&](ui::Form* d) {
        LookupDriver::type(d, "Word_Search", QStringLiteral("fri"));
        LookupDriver::key(Qt::Key_Return);
        closedBySearch = !d->isVisible();
    });
    // Result column 1 and search column 2, both counted from 1: the search runs over the names,
    // and the code of the matching row comes back.
    const QVariant value = dialog5->Open(companies(), 1, 2, 1, pgWordSearch, {});
    EXPECT_TRUE(closedBySearch);
    EXPECT_EQ(value.toLongLong(), 1);
    EXPECT_FALSE(dialog5->Query->isActive());
    EXPECT_TRUE(reported.isEmpty()) << reported.join(u'\n').toStdString();
}

TEST_P(Lookup5, SeveralRowsLeaveTheFirstCurrentAndTheFocusInTheSearchText) {
    LookupDriver::whenShown([&](ui::Form* d) {
        LookupDriver::type(d, "Word_Search", QStringLiteral("faz"));
        LookupDriver::key(Qt::Key_Return);
        ASSERT_TRUE(d->isVisible());
        EXPECT_EQ(QApplication::focusWidget(), dialog5->Word_Search.get());
        EXPECT_EQ(dialog5->DBGrid1->currentRow(), 0);
        EXPECT_EQ(column(dialog5->DBGrid1, 0), (QStringList{QStringLiteral("2"), QStringLiteral("3")}));
        // A double click on a row accepts that row.
        ui::DataGrid* grid = dialog5->DBGrid1;
        // Model rows count from 0, so row 1 is the second one, code 3. visualRect answers in
        // viewport coordinates, which is why the mouse events go to the viewport and not to the
        // grid.
        const QPoint second = grid->visualRect(grid->model()->index(1, 1)).center();
        QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, second);
        QTest::mouseDClick(grid->viewport(), Qt::LeftButton, {}, second);
    });
    // The initial order is on a caller's alias, accents and all.
    const QVariant value = dialog5->Open(companies(), 1, 2, 1, pgWordSearch, QStringLiteral(" Código "));
    EXPECT_EQ(value.toLongLong(), 3);
    EXPECT_TRUE(reported.isEmpty()) << reported.join(u'\n').toStdString();
}

// Dark pixels of an image inside a rectangle.
int darkPixels(const QImage& image, const QRect& area) {
    int dark = 0;
    // bottom() and right() of a QRect are the last row and column inside it, hence the <=: a
    // height of 18 from y 20 runs from 20 to 37. Points outside the image are skipped, as pixel()
    // needs a valid position.
    for (int y = area.top(); y <= area.bottom(); ++y)
        for (int x = area.left(); x <= area.right(); ++x)
            if (image.valid(x, y) && qGray(image.pixel(x, y)) < 64)
                ++dark;
    return dark;
}

// Every lookup grid has bold column titles and a narrow row indicator that marks the current row
// and follows it.
TEST_P(Lookup5, TheGridHasBoldTitlesAndARowIndicatorThatMarksTheCurrentRow) {
    for (ui::DataGrid* grid : {dialog1->DBGrid1.get(), dialog2->DBGrid1.get(), dialog5->DBGrid1.get()}) {
        EXPECT_TRUE(grid->horizontalHeader()->font().bold());
        EXPECT_TRUE(grid->indicator());
    }
    QList<int> marks; // dark pixels of rows 0 and 1, with row 0 current, then row 1
    LookupDriver::whenShown([&](ui::Form*) {
        ui::DataGrid* grid = dialog5->DBGrid1;
        QHeaderView* indicator = grid->verticalHeader();
        ASSERT_TRUE(indicator->isVisible());
        EXPECT_LE(indicator->width(), 14);
        EXPECT_GT(indicator->width(), 6);
        grid->readRows(2);
        ASSERT_GE(grid->rowCount(), 2);
        // Qt's stock model answers section + 1 here, 1 for row 0, so the empty text has to come
        // from the model's own headerData.
        EXPECT_EQ(indicator->model()->headerData(0, Qt::Vertical).toString(), QString()) << "no row numbers";
        // Appends four counts in a fixed order: current 0 with rows 0 and 1, then current 1 with
        // rows 0 and 1. The checks after Open read marks by these positions.
        for (int current : {0, 1}) {
            grid->setCurrentRow(current);
            // Grabbed anew once the current row has moved, because the mark moves with it. Section
            // positions are logical pixels and match those of the image at a device pixel ratio of
            // 1.
            const QImage image = indicator->viewport()->grab().toImage();
            for (int row : {0, 1})
                marks << darkPixels(image, QRect(0, indicator->sectionViewportPosition(row),
                                                 indicator->width(), indicator->sectionSize(row)));
        }
        LookupDriver::key(Qt::Key_Escape);
    });
    dialog5->Open(companies(), 1, 2, 1, pgWordSearch, {});
    ASSERT_EQ(marks.size(), 4);
    EXPECT_GT(marks[0], 4);
    EXPECT_EQ(marks[1], 0);
    EXPECT_EQ(marks[2], 0);
    EXPECT_GT(marks[3], 4);
}

// Pixels of a navy caption, antialiased edges included.
int navyPixels(const QImage& image) {
    int navy = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) {
            const QColor c = image.pixelColor(x, y);
            // Plain navy (0, 0, 128) passes. An edge pixel of three parts navy and one part light
            // grey 240 is (60, 60, 156) and passes too, as 156 > 60 + 50. A pure grey has equal
            // channels, so its blue cannot exceed its red and it is not counted.
            if (c.blue() >= 90 && c.red() < 70 && c.green() < 70 && c.blue() > c.red() + 50)
                ++navy;
        }
    return navy;
}

// The menus name Enter as the suite's desktop does and draw their separators as lines only; a
// disabled tool-bar button's caption is grey, not navy.
TEST_P(Lookup5, MenusNameEnterAndDisabledCaptionsAreGrey) {
    EXPECT_EQ(dialog5->OK1->text(), QStringLiteral("OK\tEnter"));
    EXPECT_EQ(dialog5->Cancela1->text(), QStringLiteral("Cancela\tEsc"));
    EXPECT_EQ(dialog5->Localizar1->text(), QStringLiteral("Localizar\tEnter"));
    int separators = 0;
    for (const QAction* action : dialog5->PopupMenu1->actions())
        if (action->isSeparator()) {
            ++separators;
            EXPECT_EQ(action->text(), QString());
        }
    EXPECT_EQ(separators, 1);

    // -1 marks a caption that was not measured: if the callback stops at its ASSERT, both checks
    // at the end fail, where a start of 0 would let the grey check pass.
    int disabledNavy = -1, enabledNavy = -1;
    LookupDriver::whenShown([&](ui::Form*) {
        ASSERT_FALSE(dialog5->B_Localiza->isEnabled());
        disabledNavy = navyPixels(dialog5->B_Localiza->grab().toImage());
        enabledNavy = navyPixels(dialog5->B_OK->grab().toImage());
        LookupDriver::key(Qt::Key_Escape);
    });
    // The search text outlives a call, so it is emptied before Open: B_Localiza is disabled while
    // there is no text, and its caption can be measured in that state.
    dialog5->Word_Search->setText(QString());
    dialog5->Open(companies(), 1, 2, 1, pgWordSearch, {});
    EXPECT_EQ(disabledNavy, 0);
    EXPECT_GT(enabledNavy, 20);
}

TEST_P(Lookup5, NoRowThenOKGivesNull) {
    LookupDriver::whenShown([&](ui::Form* d) {
        LookupDriver::type(d, "Word_Search", QStringLiteral("zzz"));
        LookupDriver::key(Qt::Key_Return);
        ASSERT_TRUE(d->isVisible());
        EXPECT_EQ(dialog5->DBGrid1->rowCount(), 0);
        // The button is clicked because Return in the search text would search again instead of
        // accepting.
        dialog5->B_OK->click();
    });
    const QVariant value = dialog5->Open(companies(), 1, 2, 1, pgWordSearch, {});
    EXPECT_FALSE(value.isValid());
}

TEST_P(Lookup5, F3WithAnEmptyIniciadoKeepsEveryNonNullRowAndEscapeCancels) {
    LookupDriver::whenShown([&](ui::Form* d) {
        EXPECT_FALSE(dialog5->B_Localiza->isEnabled());
        LookupDriver::key(Qt::Key_F3);
        ASSERT_TRUE(d->isVisible());
        // An empty text with Iniciado binds a lone %, which matches any text but not NULL: of the
        // six companies the one without a name drops out.
        EXPECT_EQ(column(dialog5->DBGrid1, 0).size(), 5);
        EXPECT_EQ(dialog5->Query->sql().value(4),
                  QStringLiteral("WHERE Upper(\"Razão Social\") LIKE :kestu_pesquisa ESCAPE '!' "));
        LookupDriver::key(Qt::Key_Escape);
    });
    EXPECT_FALSE(dialog5->Open(companies(), 1, 2, 1, pgWordSearch, {}).isValid());
}

TEST_P(Lookup5, ASingleQuoteInTheValueIsSearchedLiterally) {
    LookupDriver::whenShown([&](ui::Form* d) {
        // The default option turns the letters a to z into capitals, so d matches D; Á lies
        // outside that range and is typed as a capital. The quote travels in the bound value D'Á%
        // and needs no doubling.
        LookupDriver::type(d, "Word_Search", QStringLiteral("d'Á")), LookupDriver::key(Qt::Key_Return);
    });
    EXPECT_EQ(dialog5->Open(companies(), 1, 2, 1, pgWordSearch, {}).toLongLong(), 5);
    EXPECT_TRUE(reported.isEmpty()) << reported.join(u'\n').toStdString();
}

TEST_P(Lookup5, SingleStyleHasNoSearchButTitleClicksSort) {
    LookupDriver::whenShown([&](ui::Form* d) {
        EXPECT_FALSE(dialog5->Panel1->isVisible());
        EXPECT_FALSE(dialog5->B_Localiza->isVisible());
        EXPECT_EQ(QApplication::focusWidget(), dialog5->DBGrid1.get());
        const QStringList before = dialog5->Query->sql();
        LookupDriver::key(Qt::Key_F3);
        EXPECT_EQ(dialog5->Query->sql(), before);
        clickTitle(dialog5->DBGrid1, 1);
        EXPECT_EQ(dialog5->Query->sql().last(), QStringLiteral("ORDER BY \"Razão Social\""));
        // Capitals come before small letters in this order, which puts D'ÁVILA ahead of the
        // company stored as ação animal. The caller's IS NOT NULL matters too: SQLite sorts NULL
        // first and PostgreSQL last, so a nameless row would lead on one backend and not on the
        // other.
        EXPECT_EQ(column(dialog5->DBGrid1, 1).value(0), QStringLiteral("D'ÁVILA CARNES"));
        ASSERT_TRUE(d->isVisible());
        LookupDriver::key(Qt::Key_Return); // Enter in the grid accepts
    });
    const QVariant value =
        dialog5->Open(companies() + QStringLiteral(" WHERE razao_social IS NOT NULL"), 1, 1, 1, pgSingle, {});
    EXPECT_EQ(value.toLongLong(), 5);
    EXPECT_TRUE(reported.isEmpty()) << reported.join(u'\n').toStdString();
}

TEST_P(Lookup5, ARowIdColumnIsHiddenButCountsInThePositions) {
    // PostgreSQL tables have no ROWID; its row address ctid plays the part.
    const QString rowId =
        GetParam() == test::Backend::Sqlite ? QStringLiteral("ROWID") : QStringLiteral("ctid AS ROWID");
    const QString sql =
        QStringLiteral("SELECT %1, codigo AS \"Código\", razao_social AS \"Razão Social\" FROM firma")
            .arg(rowId);
    LookupDriver::whenShown([&](ui::Form*) {
        EXPECT_EQ(dialog5->ComboBox1->count(), 2);
        EXPECT_EQ(dialog5->ComboBox1->itemText(0), QStringLiteral("Código"));
        EXPECT_EQ(dialog5->ComboBox1->currentText(), QStringLiteral("Razão Social"));
        EXPECT_TRUE(dialog5->DBGrid1->isColumnHidden(0));
        EXPECT_FALSE(dialog5->DBGrid1->isColumnHidden(1));
        LookupDriver::type(dialog5.get(), "Word_Search", QStringLiteral("fri"));
        LookupDriver::key(Qt::Key_Return);
    });
    // Positions 2 and 3 count the hidden column as 1: 2 returns the code and 3 searches the names.
    EXPECT_EQ(dialog5->Open(sql, 2, 3, 1, pgWordSearch, {}).toLongLong(), 1);
    EXPECT_TRUE(reported.isEmpty()) << reported.join(u'\n').toStdString();
}

TEST_P(Lookup5, SearchAndOrderKeepEachOtherAndASecondOpenStartsClean) {
    LookupDriver::whenShown([&](ui::Form*) {
        LookupDriver::type(dialog5.get(), "Word_Search", QStringLiteral("faz"));
        LookupDriver::key(Qt::Key_Return);
        clickTitle(dialog5->DBGrid1, 0);
        EXPECT_EQ(
            dialog5->Query->sql().mid(3),
            (QStringList{whereMarker,
                         QStringLiteral("WHERE Upper(\"Razão Social\") LIKE :kestu_pesquisa ESCAPE '!' "),
                         orderByMarker, QStringLiteral("ORDER BY \"Código\"")}));
        EXPECT_EQ(column(dialog5->DBGrid1, 0), (QStringList{QStringLiteral("2"), QStringLiteral("3")}));
        dialog5->ComboBox2->setCurrentText(QStringLiteral("Contendo"));
        LookupDriver::type(dialog5.get(), "Word_Search", QStringLiteral("a"));
        LookupDriver::key(Qt::Key_Return);
        EXPECT_EQ(dialog5->Query->sql().last(), QStringLiteral("ORDER BY \"Código\""));
        // %A% leaves out FRIGORÍFICO KESTU, which has no A, and the nameless row. Codes 2 to 5
        // remain, still in the order set by the earlier title click.
        EXPECT_EQ(column(dialog5->DBGrid1, 0), (QStringList{QStringLiteral("2"), QStringLiteral("3"),
                                                            QStringLiteral("4"), QStringLiteral("5")}));
        LookupDriver::key(Qt::Key_Escape);
    });
    dialog5->Open(companies(), 1, 2, 1, pgWordSearch, {});
    QStringList second;
    // Nothing in this callback ends the dialog; the test counts on the driver for that once the
    // callback returns.
    LookupDriver::whenShown([&](ui::Form*) {
        second = dialog5->Query->sql();
        // The text of the previous call is still there, selected, so typing replaces it.
        EXPECT_EQ(dialog5->Word_Search->selectedText(), QStringLiteral("a"));
    });
    dialog5->Open(companies(), 1, 2, 1, pgWordSearch, {});
    // The bare layout has neither a search nor an order line, so those of the first call are gone.
    EXPECT_EQ(second, statementLayout(companies()));
}

struct CaseRule {
    const char* typed;
    const char* option;
    int expected; // the code found alone, 0 for none
};

TEST_P(Lookup5, CaseOptionsChangeOnlyTheLettersAToZOfTheValue) {
    const CaseRule cases[] = {
        {"açã", "RadioMaiuscula", 0}, // "AçãO" against Upper(column) "AÇÃO ANIMAL"
        {"AÇÃ", "RadioMaiuscula", 4}, {"AÇÃ", "RadioMinuscula", 0}, // "aÇÃ" against "ação animal"
        {"açã", "RadioMinuscula", 4}, {"açã", "RadioIdentico", 4},
        {"AÇÃ", "RadioIdentico", 0},  {"frigorífico", "RadioMaiuscula", 0}, // "FRIGORíFICO"
    };
    for (const CaseRule& c : cases) {
        SCOPED_TRACE(std::string(c.typed) + " " + c.option);
        // Stays -1 if the search closed the dialog by itself. A case that expects no row thus
        // needs both an open dialog and an empty grid.
        int rows = -1;
        LookupDriver::whenShown([&](ui::Form* d) {
            d->component<ui::RadioButton>(QString::fromLatin1(c.option))->setChecked(true);
            LookupDriver::type(d, "Word_Search", QString::fromUtf8(c.typed));
            LookupDriver::key(Qt::Key_Return);
            if (d->isVisible())
                rows = dialog5->DBGrid1->rowCount();
        });
        const QVariant value = dialog5->Open(companies(), 1, 2, 1, pgWordSearch, {});
        if (c.expected)
            EXPECT_EQ(value.toLongLong(), c.expected);
        else
            EXPECT_EQ(rows, 0);
    }
    EXPECT_TRUE(reported.isEmpty()) << reported.join(u'\n').toStdString();
}

TEST_P(Lookup5, ARefusedSearchLeavesTheDialogOpenWithTheCursorBack) {
    // Throws for the search statement alone: the one Open starts with has no WHERE Upper, so the
    // dialog still appears.
    db::Query::setFaultInjector([](const QString& sql) {
        if (sql.contains(QLatin1String("WHERE Upper")))
            throw db::DatabaseError(QStringLiteral("ORA-01722: invalid number"));
    });
    bool open = false;
    LookupDriver::whenShown([&](ui::Form* d) {
        LookupDriver::type(d, "Word_Search", QStringLiteral("faz"));
        LookupDriver::key(Qt::Key_Return);
        open = d->isVisible();
        EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr);
        EXPECT_FALSE(dialog5->Query->isActive());
        EXPECT_EQ(dialog5->DBGrid1->rowCount(), 0);
        // The query is closed and the grid empty, but the refused search line stays in the
        // statement.
        EXPECT_EQ(dialog5->Query->sql().value(4),
                  QStringLiteral("WHERE Upper(\"Razão Social\") LIKE :kestu_pesquisa ESCAPE '!' "));
        EXPECT_EQ(QApplication::focusWidget(), dialog5->Word_Search.get());
    });
    EXPECT_FALSE(dialog5->Open(companies(), 1, 2, 1, pgWordSearch, {}).isValid());
    EXPECT_TRUE(open);
    EXPECT_EQ(reported, QStringList{QStringLiteral("ORA-01722: invalid number")});
}

TEST_P(Lookup5, ANumericColumnComparesWithTheTextLiteralAndANullValueGivesNull) {
    LookupDriver::whenShown([&](ui::Form* d) {
        dialog5->ComboBox1->setCurrentIndex(0);
        dialog5->ComboBox2->setCurrentText(QStringLiteral(">="));
        // RadioIdentico leaves the column bare, so >= compares numbers. Under Upper it would
        // compare text, where 10 comes before 6.
        dialog5->RadioIdentico->setChecked(true);
        LookupDriver::type(d, "Word_Search", QStringLiteral("6"));
        LookupDriver::key(Qt::Key_Return);
    });
    // Column 2 is returned while column 1 is searched. The one company with a code of 6 or more
    // has no name, and its NULL comes back as QVariant(), just like a cancel.
    EXPECT_EQ(dialog5->Open(companies(), 2, 1, 1, pgWordSearch, {}), QVariant());
    EXPECT_TRUE(reported.isEmpty()) << reported.join(u'\n').toStdString();
}

TEST_P(Lookup5, EveryCaseOptionAndLikeFormSearchesANumericColumn) {
    // The codes are single digits, so beginning with, containing and ending with a digit all find
    // one row, which then closes the dialog. Upper, Lower and LIKE need the number as text, a
    // conversion PostgreSQL does not make by itself.
    const struct {
        const char* option;
        const char* op;
        const char* text;
        int expected;
    } cases[] = {
        {"RadioMaiuscula", "Iniciado", "5", 5},
        {"RadioMinuscula", "Contendo", "4", 4},
        {"RadioIdentico", "Finalizado", "3", 3},
        {"RadioMaiuscula", "=", "2", 2},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.option) + " " + c.op);
        LookupDriver::whenShown([&](ui::Form* d) {
            d->component<ui::RadioButton>(QString::fromLatin1(c.option))->setChecked(true);
            dialog5->ComboBox2->setCurrentText(QString::fromLatin1(c.op));
            LookupDriver::type(d, "Word_Search", QString::fromLatin1(c.text));
            LookupDriver::key(Qt::Key_Return);
        });
        EXPECT_EQ(dialog5->Open(companies(), 1, 1, 1, pgWordSearch, {}).toLongLong(), c.expected);
    }
    EXPECT_TRUE(reported.isEmpty()) << reported.join(u'\n').toStdString();
}

// GoogleTest runs a TEST_P through its instantiation, so a new fixture class needs a line like
// this one.
KESTU_ON_BOTH_BACKENDS(Lookup5);

class Lookups : public test::LookupTest {};

// Counts the times a window is shown.
struct ShowCounter : QObject {
    int count = 0;
    // Counting Show events also catches a dialog that was shown and hidden again, which
    // isVisible() after the call would miss.
    bool eventFilter(QObject*, QEvent* e) override {
        if (e->type() == QEvent::Show)
            ++count;
        return false;
    }
};

// Every dialog raises a statement the database refuses out of Open and never shows itself.
TEST_P(Lookups, ARefusedStatementRaisesOutOfOpenAndShowsNothing) {
    // Declared ahead of the table because the lambdas capture it by reference and run later, in
    // the loop.
    const QString refused = QStringLiteral("SELECT nada FROM tabela_que_nao_existe");
    const struct {
        const char* name;
        ui::Form* dialog;
        std::function<void()> open;
    } cases[] = {
        {"F_PesquisaGlobal", dialog1.get(),
         [&] {
             dialog1->Query->setSql(refused);
             dialog1->ResultField = 1;
             dialog1->Open();
         }},
        {"F_PesquisaGlobal2", dialog2.get(),
         [&] {
             dialog2->Open(refused, 1, 1, 1, pgWordSearch);
         }},
        {"F_PesquisaGlobal5", dialog5.get(),
         [&] {
             dialog5->Open(refused, 1, 1, 1, pgWordSearch, {});
         }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ShowCounter shows;
        c.dialog->installEventFilter(&shows);
        EXPECT_THROW(c.open(), db::DatabaseError);
        EXPECT_EQ(shows.count, 0);
        EXPECT_FALSE(c.dialog->isVisible());
        c.dialog->removeEventFilter(&shows);
    }
}

KESTU_ON_BOTH_BACKENDS(Lookups);

} // namespace
