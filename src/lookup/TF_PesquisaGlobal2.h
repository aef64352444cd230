#pragma once

// The earlier lookup dialog (unit C_PesquisaGlobal2), the one instance F_PesquisaGlobal2: the
// same statement layout, search and re-sort as TF_PesquisaGlobal5, but without an initial order,
// without hiding ROWID columns and without accepting a single match by itself; its operator list
// starts with "Contendo", and its search button sits on the search panel, whose menu serves the
// whole panel. Tests drive it as TF_PesquisaGlobal5's header tells.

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

class TF_PesquisaGlobal2 : public ui::Form {
    Q_OBJECT
public:
    explicit TF_PesquisaGlobal2(QWidget* owner = nullptr);

    // As TF_PesquisaGlobal5::Open without an order; DefaultOperator counts in this dialog's list
    // (1 is "Contendo").
    QVariant Open(const QString& SQL, int ResultField, int DefaultField, int DefaultOperator, pgStyle Style);
    QString Predicado(const QString& operador, const QString& valor) const {
        return predicate(operador, valor).text;
    }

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
    ui::Published<ui::SpeedButton> B_Pesquisa{this, "B_Pesquisa"};
    ui::Published<ui::MenuItem> Pesquisar1{this, "Pesquisar1"};
    ui::Published<ui::MenuItem> OK1{this, "OK1"};
    ui::Published<ui::MenuItem> Cancela1{this, "Cancela1"};
    ui::Published<ui::MenuItem> Localizar1{this, "Localizar1"};

public slots:
    void B_OKClick(QObject* Sender);
    void B_CancelaClick(QObject* Sender);
    // The search line on the chosen column, case option and operator; nothing more.
    void B_PesquisaClick(QObject* Sender);
    void DBGrid1DblClick(QObject* Sender);
    void DBGrid1KeyDown(QObject* Sender, int& Key, Qt::KeyboardModifiers Shift);
    void DBGrid1TitleClick(kestu::ui::GridColumn* Column);
    void FormShow(QObject* Sender);
    void Pesquisar1Click(QObject* Sender);
    void OK1Click(QObject* Sender);
    void Cancela1Click(QObject* Sender);
    void Localizar1Click(QObject* Sender);

private:
    void openQuery();
    CaseOption caseOption() const;
};

extern TF_PesquisaGlobal2* F_PesquisaGlobal2;

} // namespace kestu::lookup
