/*
 * Fills a table with six companies, describes a connection to its database and creates the three
 * dialogs, ready for a test to open. A test schedules its steps with LookupDriver, calls Open with
 * a statement such as companies(), and from inside those steps sorts with clickTitle() or reads
 * the grid with column().
 */
#pragma once

// The lookup dialogs over a small companies table of a fresh host database, on each backend.

#include "LookupDriver.h"
#include "platform/ui/GuiTest.h"

#include "lookup/TF_PesquisaGlobal.h"
#include "lookup/TF_PesquisaGlobal2.h"
#include "lookup/TF_PesquisaGlobal5.h"
#include "platform/db/Database.h"
#include "platform/db/Query.h"
#include "platform/ui/ScriptedDialogs.h"
#include "support/TestDatabase.h"

#include <QHeaderView>

namespace kestu::test {

// Takes the backend through WithParamInterface, since GuiTest already supplies the test base class
// that TestWithParam would add again.
class LookupTest : public GuiTest, public ::testing::WithParamInterface<Backend> {
protected:
    void SetUp() override {
        GuiTest::SetUp();
        host = std::make_unique<TestDatabase>(GetParam());
        // Upper- and lower-case names, accented letters, a quote and a row without a name.
        host->exec(QStringLiteral(
            "create table firma (codigo integer, razao_social varchar(60), cidade varchar(40));"
            "insert into firma values (1, 'FRIGORÍFICO KESTU', 'Cuiabá');"
            "insert into firma values (2, 'FAZENDA BOA VISTA', 'Goiânia');"
            "insert into firma values (3, 'FAZENDA SANTA FÉ', null);"
            "insert into firma values (4, 'ação animal', 'Campo Grande');"
            "insert into firma values (5, 'D''ÁVILA CARNES', 'Rondonópolis');"
            "insert into firma values (6, null, 'Sem nome');"));
        // The connection is only described here, not opened, so a derived fixture can still change
        // a database setting that new connections pick up.
        database.setDatabaseName(QStringLiteral("Data_Base"));
        database.setParams({QStringLiteral("SERVER NAME=") + host->url()});
        ui::Application& app = ui::Application::instance();
        dialog5.reset(app.createForm<lookup::TF_PesquisaGlobal5>());
        dialog2.reset(app.createForm<lookup::TF_PesquisaGlobal2>());
        dialog1.reset(app.createForm<lookup::TF_PesquisaGlobal>());
    }
    void TearDown() override {
        // Cleared first, so that a fault injected by one test cannot reach the closing steps or
        // the next test.
        db::Query::setFaultInjector(nullptr);
        dialog1.reset();
        dialog2.reset();
        dialog5.reset();
        // Closed after the dialogs are gone and while host still exists.
        database.close();
        GuiTest::TearDown();
    }

    // The statement of the report window's company pick list.
    static QString companies() {
        return QStringLiteral(
            "SELECT codigo AS \"Código\", razao_social AS \"Razão Social\", cidade AS \"Cidade\" FROM firma");
    }

    static void clickTitle(ui::DataGrid* grid, int column) {
        QHeaderView* header = grid->horizontalHeader();
        // Aims 5 pixels inside the column's left edge at half height; a column starting at x 120
        // is clicked at 125.
        QTest::mouseClick(header->viewport(), Qt::LeftButton, {},
                          QPoint(header->sectionViewportPosition(column) + 5, header->height() / 2));
    }
    // Every row's text in a column (the grid reads them all first).
    static QStringList column(ui::DataGrid* grid, int index) {
        // Has to precede the loop, whose bound is the number of rows the grid holds by then.
        grid->readRows(1000);
        QStringList values;
        for (int row = 0; row < grid->rowCount(); ++row)
            values.append(grid->cellText(row, index));
        return values;
    }

    // Declared first and so destroyed last, after the connection and the dialogs that use its
    // database.
    std::unique_ptr<TestDatabase> host;
    db::Database database;
    std::unique_ptr<lookup::TF_PesquisaGlobal5> dialog5;
    std::unique_ptr<lookup::TF_PesquisaGlobal2> dialog2;
    std::unique_ptr<lookup::TF_PesquisaGlobal> dialog1;
};

} // namespace kestu::test
