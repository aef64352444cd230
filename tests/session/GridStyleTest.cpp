// The session module's grid styles and picture lists, and the library's grids in its table-view
// sheet: a lookup dialog's grid made before the module, a grid made after it and the inconsistency
// listing's grid, each filled from the host database on both backends.

#include "library/Library.h"
#include "lookup/TF_PesquisaGlobal5.h"
#include "platform/db/Query.h"
#include "platform/db/SessionRegistry.h"
#include "platform/ui/Application.h"
#include "platform/ui/grid/ColumnGrid.h"
#include "platform/ui/grid/DataGrid.h"
#include "session/DataModule_Library.h"
#include "support/TestDatabase.h"

#include <QApplication>
#include <QHeaderView>
#include <QTableView>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace kestu;
using session::DataModule_Library;

namespace {

const QColor white(0xFF, 0xFF, 0xFF);
const QColor evenRow(0xF1, 0xF0, 0xED);
const QColor header(0xDE, 0xDE, 0xBC);
const QColor footer(0xD4, 0xD0, 0xC8);
const QColor selection(0x0A, 0x24, 0x6A);

class GridStyle : public ::testing::TestWithParam<test::Backend> {
protected:
    void SetUp() override {
        qputenv("KESTU_SETTINGS", settingsDir.filePath(QStringLiteral("none.ini")).toUtf8());
        host = std::make_unique<test::TestDatabase>(GetParam());
        host->exec(QStringLiteral("create table rebanho (n integer, raca varchar(20));"
                                  "insert into rebanho values (1, 'Nelore');"
                                  "insert into rebanho values (2, 'Angus');"
                                  "insert into rebanho values (3, 'Gir');"));
        handle = db::SessionRegistry::instance().open({host->url(), {}, {}, false});
        library::load();
        library::DBSync(handle);
        query.setDatabaseName(QStringLiteral("Data_Base"));
        query.setSql(QStringLiteral("select n, raca from rebanho order by n"));
        query.open();
    }
    void TearDown() override {
        query.close();
        library::LibExit();
        db::SessionRegistry::instance().close(handle);
    }

    // The colour in the middle of a cell's left or right margin (clear of its text), and of a
    // column title's left margin, as the grid paints them.
    static QColor cellColor(const QImage& image, QTableView* view, int row, int column, bool left) {
        const QRect cell = view->visualRect(view->model()->index(row, column));
        const QPoint p(left ? cell.left() + 2 : cell.right() - 2, cell.center().y());
        return image.pixelColor(view->viewport()->mapTo(view->window(), p));
    }
    static QColor titleColor(const QImage& image, QTableView* view, int column) {
        QHeaderView* h = view->horizontalHeader();
        const QPoint p(h->sectionViewportPosition(column) + 3, h->height() / 2);
        return image.pixelColor(h->viewport()->mapTo(view->window(), p));
    }

    // The rows alternate white (first, third) and the even-row colour (second); titles in the
    // header colour; Verdana 8 for rows and titles.
    static void expectSheet(QTableView* view, const QImage& image) {
        EXPECT_EQ(view->font().family(), QStringLiteral("Verdana"));
        EXPECT_EQ(view->font().pointSize(), 8);
        EXPECT_EQ(view->horizontalHeader()->font().family(), QStringLiteral("Verdana"));
        EXPECT_EQ(cellColor(image, view, 0, 1, false), white);
        EXPECT_EQ(cellColor(image, view, 1, 1, false), evenRow);
        EXPECT_EQ(cellColor(image, view, 2, 1, false), white);
        EXPECT_EQ(titleColor(image, view, 1), header);
    }

    QTemporaryDir settingsDir;
    std::unique_ptr<test::TestDatabase> host;
    db::ConnectionHandle handle = 0;
    db::Query query;
};

TEST_P(GridStyle, TheLibrarysGridsFollowTheTableViewSheetWhileTheModuleLives) {
    // The shared lookup dialog was made at load before the session module; another one is made
    // now, after it. Their description gives the grid a font colour of its own.
    ui::DataGrid* lookupGrid = lookup::F_PesquisaGlobal5->DBGrid1;
    {
        const std::unique_ptr<lookup::TF_PesquisaGlobal5> later(
            ui::Application::instance().createForm<lookup::TF_PesquisaGlobal5>());
        ui::DataGrid grid;
        errors::ColumnGrid listing;
        listing.setColumns({{QStringLiteral("N"), QStringLiteral("Número"), 70},
                            {QStringLiteral("RACA"), QStringLiteral("Raça"), 0}});
        listing.setFooter(QStringLiteral("N"), QStringLiteral("Total:,0"));
        for (ui::DataGrid* g : {lookupGrid, later->DBGrid1.get(), &grid}) {
            SCOPED_TRACE(g == &grid        ? "grid made after the module"
                         : g == lookupGrid ? "shared lookup dialog's grid"
                                           : "later lookup dialog's grid");
            g->setQuery(&query);
            g->resize(320, 160);
            const QImage image = g->window()->grab().toImage();
            expectSheet(g, image);
            // The current cell is selected, in the selection colours also while the grid has not
            // the focus.
            ASSERT_EQ(g->currentRow(), 0);
            EXPECT_EQ(cellColor(image, g, 0, 0, true), selection);
            EXPECT_EQ(g->palette().color(QPalette::Inactive, QPalette::HighlightedText), white);
        }
        {
            SCOPED_TRACE("inconsistency listing's grid");
            listing.setQuery(&query);
            listing.resize(320, 160);
            const QImage image = listing.grab().toImage();
            expectSheet(listing.view(), image);
            EXPECT_EQ(image.pixelColor(4, listing.height() - 3), footer);
            EXPECT_EQ(listing.footerText(), QStringLiteral("Total:3"));
        }

        // Without a sheet the grids look as Qt's own again; with it back, as the sheet says.
        const ui::GridStyleSheet* sheet = ui::DefaultGridStyle::instance().sheet();
        ASSERT_EQ(sheet, DataModule_Library->Main_StyleRepository.sheet(QStringLiteral("Default")));
        ui::DefaultGridStyle::instance().setSheet(nullptr);
        EXPECT_EQ(grid.font().toString(), QApplication::font().toString());
        EXPECT_EQ(grid.palette().color(QPalette::Base), QApplication::palette().color(QPalette::Base));
        EXPECT_FALSE(grid.alternatingRowColors());
        EXPECT_TRUE(grid.horizontalHeader()->styleSheet().isEmpty());
        EXPECT_NE(listing.grab().toImage().pixelColor(4, listing.height() - 3), footer);
        ui::DefaultGridStyle::instance().setSheet(sheet);
        expectSheet(&grid, grid.grab().toImage());
    }
    // The module takes its sheet away when it goes; loaded again, it installs its own.
    query.close();
    library::LibExit();
    EXPECT_EQ(ui::DefaultGridStyle::instance().sheet(), nullptr);
    library::load();
    EXPECT_EQ(ui::DefaultGridStyle::instance().sheet(),
              DataModule_Library->Main_StyleRepository.sheet(QStringLiteral("Default")));
}

KESTU_ON_BOTH_BACKENDS(GridStyle);

// The banded sheet paints every part as the table views' sheet does and adds the band titles the
// other has not; neither needs a database.
TEST(SessionGridStyles, TheBandedSheetIsTheTableViewsSheetWithBandTitles) {
    QTemporaryDir settingsDir;
    qputenv("KESTU_SETTINGS", settingsDir.filePath(QStringLiteral("none.ini")).toUtf8());
    library::load();
    const ui::GridStyleRepository& repository = DataModule_Library->Main_StyleRepository;
    const ui::GridStyleSheet* plain = repository.sheet(QStringLiteral("Default"));
    const ui::GridStyleSheet* banded = repository.sheet(QStringLiteral("Default2"));
    ASSERT_NE(plain, nullptr);
    ASSERT_NE(banded, nullptr);
    for (int part = int(ui::GridPart::Content); part < int(ui::GridPart::BandHeader); ++part) {
        SCOPED_TRACE(part);
        const ui::GridStyle a = plain->style(ui::GridPart(part));
        const ui::GridStyle b = banded->style(ui::GridPart(part));
        EXPECT_EQ(a.color, b.color);
        EXPECT_EQ(a.textColor, b.textColor);
        EXPECT_EQ(a.font, b.font);
    }
    EXPECT_FALSE(plain->hasStyle(ui::GridPart::BandHeader));
    EXPECT_TRUE(banded->hasStyle(ui::GridPart::BandHeader));
    library::LibExit();
    qunsetenv("KESTU_SETTINGS");
}

// The module's picture lists start empty and take pictures of the vehicles' and the tyres' size
// alone.
TEST(SessionGridStyles, ThePictureListsTakePicturesOfTheirOwnSizeAlone) {
    QTemporaryDir settingsDir;
    qputenv("KESTU_SETTINGS", settingsDir.filePath(QStringLiteral("none.ini")).toUtf8());
    library::load();
    const struct {
        ui::ImageList& list;
        QSize picture;
    } lists[] = {{DataModule_Library->imageListVeiculos, {256, 150}},
                 {DataModule_Library->ImageListCheckListVeiculos, {256, 150}},
                 {DataModule_Library->ImageListPneus, {48, 70}}};
    for (const auto& l : lists) {
        SCOPED_TRACE(l.picture.width());
        EXPECT_TRUE(l.list.isTransparent());
        EXPECT_EQ(l.list.count(), 0);
        EXPECT_EQ(l.list.add(QPixmap(l.picture)), 0);
        EXPECT_THROW(l.list.add(QPixmap(l.picture.transposed())), std::invalid_argument);
        EXPECT_EQ(l.list.count(), 1);
    }
    library::LibExit();
    qunsetenv("KESTU_SETTINGS");
}

} // namespace
