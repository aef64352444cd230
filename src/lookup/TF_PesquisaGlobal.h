#pragma once

// The simple lookup dialog (unit C_PesquisaGlobal), the one instance F_PesquisaGlobal. The caller
// puts a whole statement into Query, sets ResultField and WordSearch, and calls Open. With
// WordSearch the statement holds a string parameter :WordSearch (typically compared with LIKE
// against an upper-cased column) which the dialog fills with a pattern from the search text: the
// text travels as a parameter value, never as statement text. A title click sorts by that column,
// ascending then descending, by rewriting the statement (OrdenaPorColuna). GetResults gives every
// column of the row accepted last. Tests drive it as TF_PesquisaGlobal5's header tells.

#include "platform/db/Query.h"
#include "platform/ui/Form.h"
#include "platform/ui/MenuItem.h"
#include "platform/ui/controls/Edit.h"
#include "platform/ui/controls/Panel.h"
#include "platform/ui/controls/RadioButton.h"
#include "platform/ui/controls/SpeedButton.h"
#include "platform/ui/grid/DataGrid.h"

#include <QVariant>
#include <QVariantList>

namespace kestu::lookup {

class TF_PesquisaGlobal : public ui::Form {
    Q_OBJECT
public:
    explicit TF_PesquisaGlobal(QWidget* owner = nullptr);

    // Shows the caller's statement and returns column ResultField (1-based) of the accepted row;
    // Null on cancel. Throws the database's error, showing nothing, when the statement is refused.
    QVariant Open();
    // Column index (1-based) of the row accepted last; Null outside 1 … its column count.
    QVariant GetResults(int index) const;

    // 1-based column that Open returns.
    int ResultField = 1;
    // The search panel is in use; the statement then holds the parameter WordSearch.
    bool WordSearch = false;

    ui::Published<db::Query> Query{this, "Query"};
    ui::Published<ui::DataGrid> DBGrid1{this, "DBGrid1"};
    ui::Published<ui::Panel> Panel1{this, "Panel1"};
    ui::Published<ui::RadioButton> RadioButton1{this, "RadioButton1"};
    ui::Published<ui::RadioButton> RadioButton2{this, "RadioButton2"};
    ui::Published<ui::RadioButton> RadioButton3{this, "RadioButton3"};
    ui::Published<ui::Edit> Word_Search{this, "Word_Search"};
    ui::Published<ui::SpeedButton> B_OK{this, "B_OK"};
    ui::Published<ui::SpeedButton> B_Cancela{this, "B_Cancela"};
    ui::Published<ui::SpeedButton> B_Pesquisa{this, "B_Pesquisa"};
    ui::Published<ui::MenuItem> Pesquisar1{this, "Pesquisar1"};
    ui::Published<ui::MenuItem> OK1{this, "OK1"};
    ui::Published<ui::MenuItem> Cancela1{this, "Cancela1"};
    ui::Published<ui::MenuItem> Pesquisar2{this, "Pesquisar2"};

public slots:
    void B_OKClick(QObject* Sender);
    void B_CancelaClick(QObject* Sender);
    // Sets the parameter WordSearch from the search text and the search mode, and runs the query.
    void B_PesquisaClick(QObject* Sender);
    void DBGrid1DblClick(QObject* Sender);
    void DBGrid1TitleClick(kestu::ui::GridColumn* Column);
    void FormShow(QObject* Sender);
    void Pesquisar1Click(QObject* Sender);
    void OK1Click(QObject* Sender);
    void Cancela1Click(QObject* Sender);
    // Enter in the search panel: one search, then the focus goes to the grid.
    void Pesquisar2Click(QObject* Sender);

private:
    void bindSearch();
    void openQuery();

    QVariantList Results;
};

// Sorts a grid's query by a clicked column by rewriting its statement: the caller's condition
// stays, the order becomes the column's, ascending, or descending when it was ascending on that
// column. A statement the database then refuses shows "Erro no filtro!", gets its old text back
// and ends silently. Parameters keep their values.
void OrdenaPorColuna(ui::DataGrid* Grid, ui::GridColumn* Column);

extern TF_PesquisaGlobal* F_PesquisaGlobal;

} // namespace kestu::lookup
