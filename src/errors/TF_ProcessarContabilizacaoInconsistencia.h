#pragma once

// Unit U_ProcessarContabilizacaoInconsistencia: the accounting inconsistencies recorded after a
// failure of the online accounting integration.

#include "platform/ui/grid/ColumnGrid.h"

#include "forms/TF_Single_Form5.h"
#include "platform/db/Query.h"
#include "platform/report/QueryPipeline.h"
#include "platform/report/Report.h"
#include "platform/ui/controls/ToolDivider.h"

#include <QPointer>
#include <memory>

namespace kestu::errors {

// Lists the rows of the inconsistency table (the description cut at 250 characters) and prints
// them in full through the report engine, with the current company and the server's date in the
// header. Q_Inconsistencia opens while the window is built: a failure there ends the creation.
// Only the error window creates, shows and releases it.
class TF_ProcessarContabilizacaoInconsistencia : public forms::TF_Single_Form5 {
    Q_OBJECT
public:
    explicit TF_ProcessarContabilizacaoInconsistencia(QWidget* owner = nullptr);
    ~TF_ProcessarContabilizacaoInconsistencia() override;

    ui::Published<ui::ToolDivider> ToolButton1{this, "ToolButton1"};
    ui::Published<ui::SpeedButton> B_Imprime{this, "B_Imprime"};
    ui::Published<ColumnGrid> cxGrid1{this, "cxGrid1"};
    ui::Published<db::Query> Q_Inconsistencia{this, "Q_Inconsistencia"};

    QString sEmpresaContabil;
    QString sPeriodoContabil;

    // The report over Q_Inconsistencia (pipeline Q_Relatorio).
    report::Report& Relatorio() { return *m_report; }

public slots:
    void FormCreate(QObject* Sender);
    void FormShow(QObject* Sender);
    void B_ImprimeClick(QObject* Sender);
    void RelatorioBeforePrint(QObject* Sender);

protected:
    void loaded() override;

private:
    std::unique_ptr<report::QueryPipeline> m_pipeline;
    std::unique_ptr<report::Report> m_report;
};

// The listing while the error window uses it; it clears itself when the window goes.
extern QPointer<TF_ProcessarContabilizacaoInconsistencia> F_ProcessarContabilizacaoInconsistencia;

} // namespace kestu::errors
