#pragma once

// The lookup dialog (unit C_PesquisaGlobal5): a modal pick list over a caller's SELECT. Any window
// calls the one instance, F_PesquisaGlobal5, with a statement and gets back the value of one
// column of the row the user accepts:
//
//   const QVariant code = F_PesquisaGlobal5->Open(companiesSql, 1, 2, 1, pgWordSearch, {});
//
// The dialog runs the statement wrapped as an inline view (see SearchStatement.h), shows its rows
// in a grid that reads them on demand, narrows them with a column / operator / value search and
// re-sorts them by a title click. A search that finds exactly one row accepts it at once; one
// that finds several stops silently on the first. A statement the database refuses raises out of
// Open and nothing is shown. Columns named ROWID are hidden but still count in the positions.
//
// Driving it from a test: Open shows the window modally and only returns when it closes, so a
// test schedules its steps before calling Open, e.g. with QTimer::singleShot(0, …), finds the
// window as QApplication::activeModalWidget() and types, clicks or presses keys there with
// QTest; tests/lookup/LookupDriver.h does exactly that.

#include "SearchStatement.h"

#include "platform/db/Query.h"
#include "platform/ui/Form.h"
#include "platform/ui/MenuItem.h"
#include "platform/ui/PopupMenu.h"
#include "platform/ui/controls/ComboBox.h"
#include "platform/ui/controls/Edit.h"
#include "platform/ui/controls/Panel.h"
#include "platform/ui/controls/RadioButton.h"
#include "platform/ui/controls/SpeedButton.h"
#include "platform/ui/grid/DataGrid.h"

#include <QVariant>

namespace kestu::lookup {

class TF_PesquisaGlobal5 : public ui::Form {
    Q_OBJECT
public:
    explicit TF_PesquisaGlobal5(QWidget* owner = nullptr);

    // Shows the rows of SQL and returns the value of its column ResultField (1-based, a ROWID
    // column counted) in the accepted row; Null on cancel, on an empty list and for a null value.
    // DefaultField and DefaultOperator (1-based) preselect the search column and operator in the
    // pgWordSearch style; OrderField, when not empty, names the column of the first order.
    // Throws the database's error, without showing anything, when the statement is refused.
    QVariant Open(const QString& SQL, int ResultField, int DefaultField, int DefaultOperator, pgStyle Style,
                  const QString& OrderField);
    // The predicate text of the search line for an operator text; the value goes to the server
    // only as its parameter (see predicate()).
    QString Predicado(const QString& operador, const QString& valor) const {
        return predicate(operador, valor).text;
    }

    // True while the current call runs with the search panel.
    bool WordSearch = false;

    ui::Published<db::Query> Query{this, "Query"};
    ui::Published<ui::DataGrid> DBGrid1{this, "DBGrid1"};
    ui::Published<ui::Panel> Panel1{this, "Panel1"};
    ui::Published<ui::ComboBox> ComboBox1{this, "ComboBox1"};
    ui::Published<ui::ComboBox> ComboBox2{this, "ComboBox2"};
    ui::Published<ui::Edit> Word_Search{this, "Word_Search"};
    ui::Published<ui::RadioButton> RadioMaiuscula{this, "RadioMaiuscula"};
    ui::Published<ui::RadioButton> RadioMinuscula{this, "RadioMinuscula"};
    ui::Published<ui::RadioButton> RadioIdentico{this, "RadioIdentico"};
    ui::Published<ui::SpeedButton> B_OK{this, "B_OK"};
    ui::Published<ui::SpeedButton> B_Cancela{this, "B_Cancela"};
    ui::Published<ui::SpeedButton> B_Localiza{this, "B_Localiza"};
    ui::Published<ui::PopupMenu> PopupMenu1{this, "PopupMenu1"};
    ui::Published<ui::MenuItem> Pesquisar1{this, "Pesquisar1"};
    ui::Published<ui::MenuItem> OK1{this, "OK1"};
    ui::Published<ui::MenuItem> Cancela1{this, "Cancela1"};
    ui::Published<ui::PopupMenu> PopupMenu2{this, "PopupMenu2"};
    ui::Published<ui::MenuItem> Localizar1{this, "Localizar1"};

public slots:
    void B_OKClick(QObject* Sender);
    void B_CancelaClick(QObject* Sender);
    // The search: the search line on the chosen column, case option and operator, then the
    // unique-match acceptance (one row: accepted; two or more: the first row, and a silent end).
    void B_LocalizaClick(QObject* Sender);
    void DBGrid1DblClick(QObject* Sender);
    // Orders by the clicked column, ascending; the search line stays.
    void DBGrid1TitleClick(kestu::ui::GridColumn* Column);
    void Word_SearchChange(QObject* Sender);
    void FormShow(QObject* Sender);
    void QueryAfterOpen(QObject* Sender);
    void Pesquisar1Click(QObject* Sender);
    void OK1Click(QObject* Sender);
    void Cancela1Click(QObject* Sender);
    // Enter in the search text: one search, then the focus goes to the grid.
    void Localizar1Click(QObject* Sender);

private:
    // Opens the query and shows its first rows; on failure the grid is emptied and the error raised.
    void openQuery();
    CaseOption caseOption() const;
};

// The library-wide instance, created at load and freed by LibExit.
extern TF_PesquisaGlobal5* F_PesquisaGlobal5;

} // namespace kestu::lookup
