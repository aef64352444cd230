#pragma once

#include "TF_Single_Form5.h"

#include "platform/ui/controls/PrintDialog.h"
#include "platform/ui/controls/ToolDivider.h"
#include "platform/ui/grid/GridColumn.h"

namespace kestu::forms {

// The third level of the base window chain (unit C_Consult_Form5): locate, details, print and
// chart buttons (the chart one hidden, details and print without handlers until a derived window
// binds them), a printer dialog, and the column-title sort a derived window binds to its grid's
// OnTitleClick. Described by F_Consult_Form5 on F_Single_Form5.
class TF_Consult_Form5 : public TF_Single_Form5 {
    Q_OBJECT
public:
    explicit TF_Consult_Form5(QWidget* owner = nullptr);

    ui::Published<ui::ToolDivider> ToolButton1{this, "ToolButton1"};
    ui::Published<ui::SpeedButton> B_Localiza{this, "B_Localiza"};
    ui::Published<ui::SpeedButton> b_detalhe{this, "b_detalhe"};
    ui::Published<ui::SpeedButton> b_imprime{this, "b_imprime"};
    ui::Published<ui::SpeedButton> b_grafico{this, "b_grafico"};
    ui::Published<ui::PrintDialog> PrintDialog1{this, "PrintDialog1"};

public slots:
    // Takes the focus away from the focused control so that its exit step (validation,
    // reformatting) runs before the derived window's locate action; derived handlers call it first.
    // When the field keeps the focus, it ends the click with the silent abort.
    void B_LocalizaClick(QObject* Sender);
    // Sorts the grid's query by the clicked column: the statement's tail from its last
    // "/* Clausula ORDER BY */" line on is replaced by that marker and an ORDER BY on the column's
    // quoted name (without a marker, a "/* Clausula WHERE */" line is added first), the query is
    // opened again and the grid shows it. The hourglass shows meanwhile, also when this fails.
    void CliqueTitulo(kestu::ui::GridColumn* Column);
};

} // namespace kestu::forms
