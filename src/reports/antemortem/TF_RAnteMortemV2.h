#pragma once

#include "reports/antemortem/AnteMortemDatasets.h"
#include "reports/antemortem/AnteMortemRun.h"

#include "forms/TF_Print_Form5.h"
#include "platform/ui/controls/CheckBox.h"
#include "platform/ui/controls/DateEdit.h"
#include "platform/ui/controls/Label.h"
#include "platform/ui/controls/RadioGroup.h"
#include "platform/ui/controls/SpeedButton.h"
#include "platform/ui/controls/TNumEdit.h"

namespace kestu::reports::antemortem {

// The ante-mortem report window (unit U_RAnteMortemV2, description F_RAnteMortemV2 on the print
// window base): the company (0 for all, F3 or the button beside it for the company lookup), the
// slaughter date (which may be left empty), the order of the lots and two printing options.
// Both report buttons run the report through the print base's click guard; the window only
// gathers the parameters and hands them to the report run.
class TF_RAnteMortemV2 : public forms::TF_Print_Form5 {
    Q_OBJECT
public:
    explicit TF_RAnteMortemV2(QWidget* owner = nullptr);
    ~TF_RAnteMortemV2() override;

    ui::Published<ui::Label> Label1{this, "Label1"};
    ui::Published<forms::TNumEdit> edEmpresa{this, "edEmpresa"};
    ui::Published<ui::SpeedButton> b_empresa{this, "b_empresa"};
    ui::Published<ui::Label> lblEmpresa{this, "lblEmpresa"};
    ui::Published<ui::Label> Label2{this, "Label2"};
    ui::Published<ui::DateEdit> cxDataAbate{this, "cxDataAbate"};
    ui::Published<ui::Label> Label3{this, "Label3"};
    ui::Published<ui::RadioGroup> cxOrdenacao{this, "cxOrdenacao"};
    ui::Published<ui::CheckBox> cbTempoViagem{this, "cbTempoViagem"};
    ui::Published<ui::CheckBox> CHK_ImprimirResumo{this, "CHK_ImprimirResumo"};

    // The report's datasets and its run; they live as long as the window.
    AnteMortemDatasets& datasets() { return m_data; }
    AnteMortemRun& reportRun() { return m_run; }

    // What a run would ask for with the controls as they are now.
    AnteMortemParameters parameters() const;

public slots:
    void FormShow(QObject* Sender);
    void edEmpresaExit(QObject* Sender);
    void edEmpresaKeyDown(QObject* Sender, int& Key, Qt::KeyboardModifiers Shift);
    // A company code outside the whole numbers the host's codes take is refused with a message;
    // the code stays selected in the field.
    void edEmpresaOutOfRange(QObject* Sender);
    void b_empresaClick(QObject* Sender);
    void B_VisualizaClick(QObject* Sender);
    void ppReport1BeforePrint(QObject* Sender);

private:
    // The company label's text for a company code: "< Todas >" for 0, else the company's name,
    // empty when there is no such company.
    QString DescricaoEmpresa(int code);

    AnteMortemDatasets m_data;
    AnteMortemRun m_run;
};

} // namespace kestu::reports::antemortem
