#pragma once

#include "platform/ui/Form.h"
#include "platform/ui/controls/Bevel.h"
#include "platform/ui/controls/Panel.h"
#include "platform/ui/controls/ToolBar.h"

namespace kestu::forms {

// The first level of the base window chain (unit C_Global_Form5): the white tool-bar strip across
// the top of the window, with no behaviour. Described by F_Global_Form5.
class TF_Global_Form5 : public ui::Form {
    Q_OBJECT
public:
    explicit TF_Global_Form5(QWidget* owner = nullptr);

    ui::Published<ui::Panel> Panel_ToolBar{this, "Panel_ToolBar"};
    ui::Published<ui::Bevel> Bevel_Panel{this, "Bevel_Panel"};
    ui::Published<ui::Panel> Panel_TopToolBar{this, "Panel_TopToolBar"};
    ui::Published<ui::ToolBar> ToolBar1{this, "ToolBar1"};
    ui::Published<ui::Panel> Panel_Separator_1{this, "Panel_Separator_1"};
};

} // namespace kestu::forms
