/*
 * Clicks the column titles of a consult window's grid and checks the query's new text, the sorted
 * rows and what happens when the new statement fails. A title click rewrites the end of the
 * query's SQL, with marker comments ahead of the ORDER BY clause, and runs the query again. For
 * that the query has to be open and given to the grid before the click. The fault injector is
 * called with a statement's text as it runs, which the tests use to watch the cursor or to force
 * an error.
 */
#include "SqlWindowsTest.h"
#include "TestWindows.h"

#include <QHeaderView>

using namespace kestu;

namespace {

class ConsultSort : public test::SqlWindowsTest {
protected:
    void SetUp() override {
        SqlWindowsTest::SetUp();
        w.reset(ui::Application::instance().createForm<test::TF_TestConsult>());
        showActive(w.get());
    }
    // Destroys the window first, while the session of the base class still stands.
    void TearDown() override {
        w.reset();
        SqlWindowsTest::TearDown();
    }
    void clickTitle(int column) {
        QHeaderView* header = w->DBGrid1->horizontalHeader();
        // Mouse events of a header go to its viewport, and sectionViewportPosition() takes
        // horizontal scrolling into account.
        QTest::mouseClick(header->viewport(), Qt::LeftButton, {},
                          QPoint(header->sectionViewportPosition(column) + 5, header->height() / 2));
    }
    QStringList column(int index) const {
        QStringList values;
        for (int row = 0; row < w->DBGrid1->rowCount(); ++row)
            values.append(w->DBGrid1->cellText(row, index));
        return values;
    }
    std::unique_ptr<test::TF_TestConsult> w;
};

TEST_P(ConsultSort, TitleClicksReplaceTheOrderByTail) {
    const QStringList statement{QStringLiteral("select codigo, nome, peso"), QStringLiteral("from lote"),
                                QStringLiteral("/* Clausula WHERE */")};
    query.setSql(statement);
    query.open();
    w->DBGrid1->setQuery(&query);
    ASSERT_EQ(w->DBGrid1->columnCount(), 3);
    EXPECT_EQ(w->DBGrid1->column(1)->title(), QStringLiteral("nome"));

    Qt::CursorShape during = Qt::ArrowCursor;
    // Used as an observer: it does not throw, so the statement runs, but it notes the cursor at
    // that moment.
    db::Query::setFaultInjector([&](const QString&) {
        if (const QCursor* c = QGuiApplication::overrideCursor())
            during = c->shape();
    });
    clickTitle(1);
    EXPECT_EQ(during, Qt::WaitCursor);
    EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr);
    EXPECT_EQ(column(1),
              (QStringList{QStringLiteral("Boi"), QStringLiteral("Novilha"), QStringLiteral("Vaca")}));

    clickTitle(0);
    // The statement's own WHERE marker stays and the first click added one more, with the ORDER BY
    // lines. The second click put codigo in place of nome without adding lines.
    EXPECT_EQ(query.sql(), (statement + QStringList{QStringLiteral("/* Clausula WHERE */"),
                                                    QStringLiteral("/* Clausula ORDER BY */"),
                                                    QStringLiteral("ORDER BY \"codigo\"")}));
    EXPECT_EQ(column(0), (QStringList{QStringLiteral("1"), QStringLiteral("2"), QStringLiteral("3")}));
    EXPECT_TRUE(reported.isEmpty());
}

TEST_P(ConsultSort, AStatementWithoutMarkersGetsBothMarkersAndTheClause) {
    query.setSql(QStringLiteral("select codigo, nome from lote"));
    query.open();
    w->DBGrid1->setQuery(&query);
    clickTitle(1);
    EXPECT_EQ(
        query.sql(),
        (QStringList{QStringLiteral("select codigo, nome from lote"), QStringLiteral("/* Clausula WHERE */"),
                     QStringLiteral("/* Clausula ORDER BY */"), QStringLiteral("ORDER BY \"nome\"")}));
    EXPECT_TRUE(query.isActive());
}

TEST_P(ConsultSort, ARejectedStatementReachesTheHandlerAndTheCursorComesBack) {
    query.setSql(QStringLiteral("select codigo, nome from lote"));
    query.open();
    w->DBGrid1->setQuery(&query);
    // Just a statement with the clause fails, and the text of this error has to reach reported
    // unchanged.
    db::Query::setFaultInjector([](const QString& sql) {
        if (sql.contains(QLatin1String("ORDER BY")))
            throw std::runtime_error("ORA-00904: invalid identifier");
    });
    clickTitle(0);
    EXPECT_EQ(reported, QStringList{QStringLiteral("ORA-00904: invalid identifier")});
    EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr);
    EXPECT_EQ(query.sql().last(), QStringLiteral("ORDER BY \"codigo\"")); // the changed lines stay
}

TEST_P(ConsultSort, EnterInTheGridSelectsTheNextColumnAndWraps) {
    query.setSql(QStringLiteral("select codigo, nome, peso from lote order by codigo"));
    query.open();
    w->DBGrid1->setQuery(&query);
    w->DBGrid1->setFocus();
    QList<int> columns;
    for (int i = 0; i < 4; ++i) {
        QTest::keyClick(w->DBGrid1.get(), Qt::Key_Return);
        columns.append(w->DBGrid1->selectedIndex());
    }
    // From column 0 of three, Return goes to 1 and 2, then back to 0.
    EXPECT_EQ(columns, (QList<int>{1, 2, 0, 1}));
    EXPECT_TRUE(w->DBGrid1->hasFocus());
}

KESTU_ON_BOTH_BACKENDS(ConsultSort);

} // namespace
