#pragma once

#include "ReportViewer.h"
#include "platform/ui/controls/TNumEdit.h"

#include "platform/ui/Form.h"
#include "platform/ui/MenuItem.h"
#include "platform/ui/PopupMenu.h"
#include "platform/ui/controls/ComboBox.h"
#include "platform/ui/controls/Label.h"
#include "platform/ui/controls/Panel.h"
#include "platform/ui/controls/SpeedButton.h"
#include "platform/ui/controls/ToolBar.h"
#include "platform/ui/controls/ToolDivider.h"

#include <QPointer>

namespace kestu::report {
class Report;
}

namespace kestu::forms {

// The report preview window (unit U_Preview, description F_Preview): a report on the screen in
// the engine's viewer, shown maximized, with buttons for the first, prior, next and last page, a
// page box, a zoom list, printing, a status line, and the keys of the page box for paging and
// scrolling. The print window base's Preview opens it; Execute shows it modally.
//
// The report is produced the first time the page box takes the focus after the window is shown,
// which is as the window opens; Executed keeps later focus entries from producing it again.
class TF_Preview : public ui::Form {
    Q_OBJECT
public:
    explicit TF_Preview(QWidget* owner = nullptr);
    ~TF_Preview() override;

    ui::Published<ui::ToolBar> ToolBar1{this, "ToolBar1"};
    ui::Published<ui::SpeedButton> B_Sair{this, "B_Sair"};
    ui::Published<ui::SpeedButton> B_Imprime{this, "B_Imprime"};
    ui::Published<ui::ToolDivider> ToolButton7{this, "ToolButton7"};
    ui::Published<ui::Panel> Panel4{this, "Panel4"};
    ui::Published<ui::Panel> Panel2{this, "Panel2"};
    ui::Published<ui::Label> Label2{this, "Label2"};
    ui::Published<ui::SpeedButton> SpeedButton3{this, "SpeedButton3"};
    ui::Published<ui::SpeedButton> SpeedButton4{this, "SpeedButton4"};
    ui::Published<TNumEdit> NumEdit1{this, "NumEdit1"};
    ui::Published<ui::SpeedButton> SpeedButton5{this, "SpeedButton5"};
    ui::Published<ui::SpeedButton> SpeedButton6{this, "SpeedButton6"};
    ui::Published<ui::Panel> Panel3{this, "Panel3"};
    ui::Published<ui::Label> Label3{this, "Label3"};
    ui::Published<ui::ComboBox> AdrockComboBox1{this, "AdrockComboBox1"};
    ui::Published<ReportViewer> ppViewer1{this, "ppViewer1"};
    ui::Published<ui::Panel> Panel1{this, "Panel1"};
    ui::Published<ui::Label> L_Status{this, "L_Status"};
    ui::Published<ui::PopupMenu> PopupMenu1{this, "PopupMenu1"};
    ui::Published<ui::MenuItem> Imprime1{this, "Imprime1"};
    ui::Published<ui::MenuItem> Irparapgina1{this, "Irparapgina1"};
    ui::Published<ui::MenuItem> Zoom1{this, "Zoom1"};
    ui::Published<ui::MenuItem> Sair1{this, "Sair1"};

    // Attaches the report (it stays the caller's) to the viewer and shows the window modally;
    // returns once the window is closed.
    void Execute(report::Report& report);
    // The report has been produced since the window was last shown.
    bool executed() const { return Executed; }

public slots:
    void FormShow(QObject* Sender);
    void NumEdit1Enter(QObject* Sender);
    // Goes to the page the box holds; a number beyond 32 bits raises ConvertError.
    void NumEdit1Exit(QObject* Sender);
    void NumEdit1KeyDown(QObject* Sender, int& Key, Qt::KeyboardModifiers Shift);
    void ppViewer1PageChange(QObject* Sender);
    void ppViewer1StatusChange(QObject* Sender);
    void AdrockComboBox1Change(QObject* Sender);
    void SpeedButton3Click(QObject* Sender);
    void SpeedButton4Click(QObject* Sender);
    void SpeedButton5Click(QObject* Sender);
    void SpeedButton6Click(QObject* Sender);
    void B_ImprimeClick(QObject* Sender);
    void B_SairClick(QObject* Sender);
    void Imprime1Click(QObject* Sender);
    void Irparapgina1Click(QObject* Sender);
    void Zoom1Click(QObject* Sender);
    void Sair1Click(QObject* Sender);

protected:
    void showEvent(QShowEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    bool Executed = false;
};

// The preview window the print window base's Preview opened; null once it is released.
extern QPointer<TF_Preview> F_Preview;

} // namespace kestu::forms
