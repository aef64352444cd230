#pragma once

#include "ReportOutput.h"
#include "TF_Consult_Form5.h"
#include "TF_Print_Form5.h"

#include "platform/ui/controls/ComboBox.h"
#include "platform/ui/controls/Edit.h"
#include "platform/ui/controls/Label.h"
#include "platform/ui/controls/SaveDialog.h"

#include <QPointer>

namespace kestu::db {
class Query;
}

namespace kestu::forms {

// The export window (unit U_RelatorioExportar, description F_RelatorioExportar on the consult
// window): the user picks "Excel" or "PDF" and a path, and "&Salvar" writes the query's rows as a
// workbook or the report as a PDF file through the exports of a hidden print window, which the
// window makes at creation and releases after it is destroyed. The print window base's
// exportar_relatorio opens it.
//
// Names and extensions: a workbook is written under exactly the path given. A PDF file gets
// ".pdf" added unless the path already ends with it (any letter case). A name chosen in the file
// dialog while "PDF" is selected is taken with the extension ".pdf" in place of the dialog's
// workbook extension, so the file written is always NAME.pdf, never NAME.pdf.pdf or
// NAME.xlsx.pdf.
class TF_RelatorioExportar : public TF_Consult_Form5 {
    Q_OBJECT
public:
    explicit TF_RelatorioExportar(QWidget* owner = nullptr);
    ~TF_RelatorioExportar() override;

    ui::Published<ui::Label> Label1{this, "Label1"};
    ui::Published<ui::ComboBox> cxComboFormaExportar{this, "cxComboFormaExportar"};
    ui::Published<ui::Label> Label11{this, "Label11"};
    ui::Published<ui::Edit> caminho{this, "caminho"};
    ui::Published<ui::SpeedButton> b_arquivo{this, "b_arquivo"};
    ui::Published<ui::SaveDialog> SaveDialog1{this, "SaveDialog1"};

    // Set by exportar_relatorio before the window is shown; neither is owned.
    db::Query* Q_Registro = nullptr;
    ReportOutput* ppRelatorio = nullptr;
    // Handed over by the caller; the workbook export writes every field and does not use it.
    int NumeroTotalColunas = 0;

    // The PDF file written for a path: the path with ".pdf" added unless it ends with it.
    static QString pdfFileName(const QString& path);
    // What the path box takes of a name chosen in the file dialog with "PDF" selected.
    static QString pdfChoice(const QString& chosen);

public slots:
    void FormCreate(QObject* Sender);
    void FormShow(QObject* Sender);
    void FormDestroy(QObject* Sender);
    void b_arquivoClick(QObject* Sender);
    void B_LocalizaClick(QObject* Sender);

private:
    // The hidden print window this window made (also in F_Print_Form5).
    QPointer<TF_Print_Form5> m_printWindow;
};

// The export window exportar_relatorio opened; null once it is released.
extern QPointer<TF_RelatorioExportar> F_RelatorioExportar;

} // namespace kestu::forms
