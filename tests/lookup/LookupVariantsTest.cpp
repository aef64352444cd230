/*
 * Checks searching, sorting and accepting in dialog2 and dialog1, whose rules differ. dialog2 gets
 * the statement and columns through Open, wraps the statement between fixed lines and puts its own
 * clauses after the markers. dialog1 takes its settings from members that prepare fills before
 * Open, and a title click rewrites the tail of the caller's own text. In both, a search moves the
 * focus to the grid.
 */
#include "LookupFixture.h"

#include "platform/db/DatabaseError.h"

using namespace kestu;
using namespace kestu::lookup;
using test::LookupDriver;

namespace {

class Lookup2 : public test::LookupTest {};

TEST_P(Lookup2, ContendoComesFirstAndASingleMatchWaitsForTheUser) {
    // Read between the two Enters: the first finds one row and must leave the dialog open, the
    // second accepts it.
    bool stillOpen = false;
    LookupDriver::whenShown([&](ui::Form* d) {
        EXPECT_EQ(dialog2->ComboBox2->currentText(), QStringLiteral("Contendo"));
        EXPECT_EQ(QApplication::focusWidget(), dialog2->Word_Search.get());
        LookupDriver::type(d, "Word_Search", QStringLiteral("kestu"));
        LookupDriver::key(Qt::Key_Return); // the panel's Enter searches and moves to the grid
        stillOpen = d->isVisible();
        EXPECT_EQ(dialog2->Query->sql().value(4),
                  QStringLiteral("WHERE Upper(\"Razão Social\") LIKE :kestu_pesquisa ESCAPE '!' "));
        EXPECT_EQ(dialog2->DBGrid1->rowCount(), 1);
        EXPECT_EQ(QApplication::focusWidget(), dialog2->DBGrid1.get());
        LookupDriver::key(Qt::Key_Return); // Enter in the grid accepts
    });
    EXPECT_EQ(dialog2->Open(companies(), 1, 2, 1, pgWordSearch).toLongLong(), 1);
    EXPECT_TRUE(stillOpen);
    EXPECT_TRUE(reported.isEmpty()) << reported.join(u'\n').toStdString();
}

TEST_P(Lookup2, ARowIdColumnStaysInTheGridAndTheList) {
    const QString rowId =
        GetParam() == test::Backend::Sqlite ? QStringLiteral("ROWID") : QStringLiteral("ctid AS ROWID");
    LookupDriver::whenShown([&](ui::Form*) {
        EXPECT_EQ(dialog2->ComboBox1->count(), 2);
        EXPECT_FALSE(dialog2->DBGrid1->isColumnHidden(0));
        clickTitle(dialog2->DBGrid1, 1);
        // PostgreSQL folds the unquoted codigo of the select to small letters, so the quoted small
        // name in the order line finds it on both backends.
        EXPECT_EQ(dialog2->Query->sql().last(), QStringLiteral("ORDER BY \"codigo\""));
    });
    dialog2->Open(QStringLiteral("SELECT %1, codigo FROM firma").arg(rowId), 2, 1, 1, pgWordSearch);
    EXPECT_TRUE(reported.isEmpty()) << reported.join(u'\n').toStdString();
}

class Lookup1 : public test::LookupTest {
protected:
    // Comes before each Open, since dialog1 reads its statement, result column and mode from these
    // members. wordSearch goes with a statement that has a :WordSearch parameter; with false the
    // search panel is hidden.
    void prepare(const QString& sql, bool wordSearch) {
        dialog1->Query->setSql(sql);
        dialog1->ResultField = 1;
        dialog1->WordSearch = wordSearch;
    }
    QString statement() const { return dialog1->Query->sqlText(); }
};

TEST_P(Lookup1, TitleClicksToggleAscendingAndDescendingAndKeepTheCondition) {
    prepare(
        QStringLiteral("SELECT codigo, razao_social FROM firma\nWHERE upper(razao_social) LIKE :WordSearch"),
        true);
    LookupDriver::whenShown([&](ui::Form*) {
        EXPECT_EQ(column(dialog1->DBGrid1, 0).size(), 5); // the empty search text keeps all named rows
        // The first click turns the line break before WHERE into a blank and puts the order at the
        // end. Further clicks on the same title replace that order, from ASC to DESC and back to
        // ASC.
        clickTitle(dialog1->DBGrid1, 0);
        EXPECT_TRUE(statement().endsWith(QStringLiteral(
            " where upper(razao_social) LIKE :WordSearch order by \"codigo\" ASC /* ORDER ASC */")))
            << statement().toStdString();
        EXPECT_EQ(column(dialog1->DBGrid1, 0).first(), QStringLiteral("1"));
        clickTitle(dialog1->DBGrid1, 0);
        EXPECT_TRUE(statement().endsWith(QStringLiteral("order by \"codigo\" DESC /* ORDER DESC */")));
        EXPECT_EQ(column(dialog1->DBGrid1, 0).first(), QStringLiteral("5"));
        clickTitle(dialog1->DBGrid1, 0);
        EXPECT_TRUE(statement().endsWith(QStringLiteral("order by \"codigo\" ASC /* ORDER ASC */")));
        EXPECT_EQ(column(dialog1->DBGrid1, 0).first(), QStringLiteral("1"));
        // A toggle that ignored the column would turn the last ASC into DESC here; a new title
        // starts at ASC, and the condition stays.
        clickTitle(dialog1->DBGrid1, 1);
        EXPECT_TRUE(statement().endsWith(QStringLiteral(
            " where upper(razao_social) LIKE :WordSearch order by \"razao_social\" ASC /* ORDER ASC */")))
            << statement().toStdString();
        EXPECT_EQ(column(dialog1->DBGrid1, 1).first(), QStringLiteral("D'ÁVILA CARNES"));
    });
    dialog1->Open();
    EXPECT_TRUE(reported.isEmpty()) << reported.join(u'\n').toStdString();
}

TEST_P(Lookup1, AnOrderOfExactlyTheClickedNameGoesAtTheFirstClick) {
    prepare(QStringLiteral("SELECT codigo, razao_social FROM firma order by \"codigo\""), false);
    LookupDriver::whenShown([&](ui::Form*) {
        EXPECT_FALSE(dialog1->Panel1->isVisible());
        clickTitle(dialog1->DBGrid1, 0);
        // The caller's clause has the form of the dialog's own, but no direction. The first click
        // just takes it off and leaves the blank before it; the second adds an ASC order on a new
        // line.
        EXPECT_EQ(statement(), QStringLiteral("SELECT codigo, razao_social FROM firma "));
        clickTitle(dialog1->DBGrid1, 0);
        EXPECT_EQ(statement(),
                  QStringLiteral(
                      "SELECT codigo, razao_social FROM firma \r\n order by \"codigo\" ASC /* ORDER ASC */"));
    });
    dialog1->Open();
    EXPECT_TRUE(reported.isEmpty()) << reported.join(u'\n').toStdString();
}

TEST_P(Lookup1, TheSearchParameterSurvivesAReSortAndTakesAQuoteAsText) {
    prepare(
        QStringLiteral("SELECT codigo, razao_social FROM firma WHERE upper(razao_social) LIKE :WordSearch"),
        true);
    LookupDriver::whenShown([&](ui::Form* d) {
        LookupDriver::type(d, "Word_Search", QStringLiteral("faz"));
        LookupDriver::key(Qt::Key_Return);
        EXPECT_EQ(QApplication::focusWidget(), dialog1->DBGrid1.get());
        EXPECT_EQ(column(dialog1->DBGrid1, 0).size(), 2);
        clickTitle(dialog1->DBGrid1, 0);
        EXPECT_EQ(column(dialog1->DBGrid1, 0), (QStringList{QStringLiteral("2"), QStringLiteral("3")}));
        d->component<ui::RadioButton>(QStringLiteral("RadioButton2"))->setChecked(true);
        LookupDriver::type(d, "Word_Search", QStringLiteral("d'Á"));
        LookupDriver::key(Qt::Key_Return);
        EXPECT_EQ(column(dialog1->DBGrid1, 0), QStringList{QStringLiteral("5")});
        // After two searches and a sort the statement still names :WordSearch: a search changes
        // just the bound value, so the quote needs no doubling and the order stays.
        EXPECT_EQ(statement(),
                  QStringLiteral("SELECT codigo, razao_social FROM firma  where upper(razao_social) "
                                 "LIKE :WordSearch order by \"codigo\" ASC /* ORDER ASC */"));
    });
    dialog1->Open();
    EXPECT_TRUE(reported.isEmpty()) << reported.join(u'\n').toStdString();
}

TEST_P(Lookup1, GetResultsKeepsTheRowAcceptedLastAfterACancel) {
    prepare(QStringLiteral("SELECT codigo, razao_social, cidade FROM firma WHERE codigo = 2"), false);
    // Return accepts the single row at once, as there is no search panel to take the key.
    LookupDriver::whenShown([&](ui::Form*) { LookupDriver::key(Qt::Key_Return); });
    EXPECT_EQ(dialog1->Open().toLongLong(), 2);
    EXPECT_EQ(dialog1->GetResults(2).toString(), QStringLiteral("FAZENDA BOA VISTA"));
    EXPECT_EQ(dialog1->GetResults(3).toString(), QStringLiteral("Goiânia"));

    prepare(QStringLiteral("SELECT codigo, razao_social, cidade FROM firma WHERE codigo = 1"), false);
    LookupDriver::whenShown([&](ui::Form*) { LookupDriver::key(Qt::Key_Escape); });
    EXPECT_FALSE(dialog1->Open().isValid());
    // The cancelled call showed company 1, yet GetResults still answers from company 2: a cancel
    // does not replace the kept row. Positions count from 1, so 2 is the name.
    EXPECT_EQ(dialog1->GetResults(2).toString(), QStringLiteral("FAZENDA BOA VISTA"));
}

TEST_P(Lookup1, ARefusedReSortSaysErroNoFiltroAndGoesBack) {
    // In place before the click, so the error box is recorded instead of waiting for a user.
    ui::ScriptedDialogs dialogs;
    const QString sql = QStringLiteral("SELECT codigo, razao_social FROM firma");
    prepare(sql, false);
    // Refuses statements that hold an order by, so the one Open starts with passes and the re-sort
    // fails.
    db::Query::setFaultInjector([](const QString& text) {
        if (text.contains(QLatin1String("order by")))
            throw db::DatabaseError(QStringLiteral("ORA-00904: invalid identifier"));
    });
    LookupDriver::whenShown([&](ui::Form*) {
        clickTitle(dialog1->DBGrid1, 0);
        // After the failure the old text is back and the query is open again with all six rows,
        // the nameless one included.
        EXPECT_EQ(statement(), sql);
        EXPECT_TRUE(dialog1->Query->isActive());
        EXPECT_EQ(column(dialog1->DBGrid1, 0).size(), 6);
        EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr);
    });
    dialog1->Open();
    ASSERT_EQ(dialogs.shown().size(), 1);
    EXPECT_EQ(dialogs.shown()[0].request.text, QStringLiteral("Erro no filtro!"));
    EXPECT_EQ(dialogs.shown()[0].request.kind, ui::DialogKind::Error);
    EXPECT_TRUE(reported.isEmpty()) << reported.join(u'\n').toStdString(); // ended silently
}

KESTU_ON_BOTH_BACKENDS(Lookup2);
KESTU_ON_BOTH_BACKENDS(Lookup1);

} // namespace
