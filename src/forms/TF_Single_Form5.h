#pragma once

#include "TF_Global_Form5.h"

#include "platform/ui/MenuItem.h"
#include "platform/ui/PopupMenu.h"
#include "platform/ui/controls/SpeedButton.h"

namespace kestu::forms {

// The second level of the base window chain (unit C_Form5): the close button "&Sair", Escape
// closing the window through the menu item Sair1 (which clicks B_Sair, so a derived window that
// binds another handler to B_Sair gets it on Escape too), Enter moving to the next control, and
// the pending events processed once at creation. Described by F_Single_Form5 on F_Global_Form5.
//
// Derived windows that declare their own FormCreate, FormShow or FormDestroy call these first.
class TF_Single_Form5 : public TF_Global_Form5 {
    Q_OBJECT
public:
    explicit TF_Single_Form5(QWidget* owner = nullptr);

    ui::Published<ui::SpeedButton> B_Sair{this, "B_Sair"};
    ui::Published<ui::PopupMenu> PopupMenu3{this, "PopupMenu3"};
    ui::Published<ui::MenuItem> Sair1{this, "Sair1"};

public slots:
    void FormCreate(QObject* Sender);
    void FormShow(QObject* Sender);
    void FormDestroy(QObject* Sender);
    void FormKeyPress(QObject* Sender, QChar& Key);
    void B_SairClick(QObject* Sender);
    void Sair1Click(QObject* Sender);
};

} // namespace kestu::forms
