#pragma once

#include "ReportOutput.h"

#include "platform/db/Query.h"
#include "platform/ui/Form.h"
#include "platform/ui/Translation.h"
#include "platform/ui/controls/Bevel.h"
#include "platform/ui/controls/Panel.h"
#include "platform/ui/controls/PrintDialog.h"
#include "platform/ui/controls/SpeedButton.h"
#include "platform/ui/controls/ToolBar.h"
#include "platform/ui/controls/ToolDivider.h"
#include "platform/xlsx/SpreadsheetAutomation.h"
#include "platform/xlsx/Workbook.h"

#include <QPointer>
#include <memory>

namespace kestu::report {
class Report;
}

namespace kestu::forms {

// The base of the suite's report windows (unit C_Print_Form5, description F_Print_Form5): a tool
// bar with "&Visualiza" and "&Imprime", whose handlers the derived window supplies, run behind a
// click guard that drops a second click while a run is in progress (and the input given while the
// run kept the window busy), shows the hourglass during the run and gives the focus back to the
// control the person was in once the run and its messages are over; Enter moving to the next
// field; captions in the main dispatcher's language; and the exports derived windows and the
// export window call: a query's rows to a workbook file (exportar_excel through the spreadsheet
// automation, exportar_excel2 through the workbook component XLS), a report to a PDF file.
//
// It derives from the plain window, not from the base window chain, and repeats that chain's
// tool-bar strip and Enter key.
class TF_Print_Form5 : public ui::Form {
    Q_OBJECT
public:
    explicit TF_Print_Form5(QWidget* owner = nullptr);
    ~TF_Print_Form5() override;

    ui::Published<ui::PrintDialog> PrintDialog1{this, "PrintDialog1"};
    ui::Published<ui::Panel> Panel_ToolBar{this, "Panel_ToolBar"};
    ui::Published<ui::Panel> Panel_TopToolBar{this, "Panel_TopToolBar"};
    ui::Published<ui::ToolBar> ToolBar1{this, "ToolBar1"};
    ui::Published<ui::SpeedButton> B_Sair{this, "B_Sair"};
    ui::Published<ui::SpeedButton> B_Imprime{this, "B_Imprime"};
    ui::Published<ui::SpeedButton> B_Visualiza{this, "B_Visualiza"};
    ui::Published<ui::Bevel> Bevel_Panel{this, "Bevel_Panel"};
    ui::Published<ui::SpeedButton> B_Envia{this, "B_Envia"};
    ui::Published<ui::Translation> siLang_F_Print_Form5{this, "siLang_F_Print_Form5"};
    ui::Published<ui::SpeedButton> B_Exportar{this, "B_Exportar"};
    ui::Published<ui::ToolDivider> ToolButton1{this, "ToolButton1"};
    // The workbook component of exportar_excel2; its worksheets last as long as the window.
    xlsx::Workbook XLS;

    // Not used by the base; for derived windows and the export window.
    db::Query* MainTable = nullptr;
    ReportOutput* ppRelatorio = nullptr;
    int QuantidadeColunas = 0;
    int forma_exportar = 0;
    QString caminho;

    // Writes the query's rows to a new workbook at path through the spreadsheet automation: a
    // header row of display names, then each field as a number, a date or a text, whichever its
    // text reads as under the current format settings. Asks before overwriting a file; the first
    // NumeroTotalColunas fields, all when 0. Errors reach the caller.
    void exportar_excel(db::Query& Q_Registro, const QString& path, int NumeroTotalColunas);
    // Writes all of the query's rows through XLS (worksheet 0 "Relatório" cleared and refilled,
    // one more empty worksheet each time), then offers to open the file. Never raises: every
    // failure shows one message.
    void exportar_excel2(db::Query& Q_Registro, const QString& path);
    // Renders the report to a PDF file at path, asking before overwriting a file.
    void exportar_pdf(ReportOutput& report, const QString& path);
    // Opens the export window (F_RelatorioExportar) modally for the query's rows and the report,
    // and schedules its release once it closes. Errors reach the caller.
    void exportar_relatorio(db::Query& Q_Registro, ReportOutput& report, int NumeroTotalColunas);

    // Shows the report in the preview window (F_Preview), modally, and schedules the window's
    // release once control returns to the event loop, also when showing it failed.
    void Preview(QObject* Sender, report::Report& report);

    // A guarded run is in progress (the click guard's flag).
    bool buttonClicked() const { return BotaoClicado; }

public slots:
    // Installs the click guard: the handlers the descriptions bound to B_Visualiza and B_Imprime
    // are saved and the buttons run them through VisualizaProtegido and ImprimeProtegido.
    void FormCreate(QObject* Sender);
    void FormShow(QObject* Sender);
    void FormKeyPress(QObject* Sender, QChar& Key);
    void B_VisualizaClick(QObject* Sender);
    void B_ImprimeClick(QObject* Sender);
    void B_SairClick(QObject* Sender);
    void ToolButton6Click(QObject* Sender);
    // Shows the printer dialog; the printer confirmed there becomes the application's printer.
    void B_ConfiguraClick(QObject* Sender);

private slots:
    void VisualizaProtegido(QObject* Sender);
    void ImprimeProtegido(QObject* Sender);

private:
    void runGuarded(const ui::Handler& handler, QObject* sender);
    void finishGuardedRun(QWidget* focused);
    // Opens a workbook file with the desktop's spreadsheet program, else with LibreOffice, else
    // warns. Never raises.
    void AbrirPlanilha(const QString& path);
    bool AbrirExcel(const QString& path);
    bool AbrirOpenOffice(const QString& path);

    bool BotaoClicado = false;
    ui::Handler EventoVisualizaFilho;
    ui::Handler EventoImprimeFilho;
    std::unique_ptr<xlsx::SpreadsheetAutomation> ExcelApp;
};

// The hidden print window of the export window, which runs its exports.
extern QPointer<TF_Print_Form5> F_Print_Form5;

} // namespace kestu::forms
