/*
 * Lists the recorded accounting inconsistencies in a grid and prints the same rows. The grid and
 * the report share Q_Inconsistencia, which the report reads through m_pipeline. The loading step
 * builds the report and opens the query, FormCreate then fixes the two header texts, and a print
 * run copies those texts into the layout just before it starts.
 */
#include "TF_ProcessarContabilizacaoInconsistencia.h"

#include "ErrorKinds.h"
#include "ErrorsSql.h"

#include "forms/EngineReportOutput.h"
#include "platform/db/Database.h"
#include "platform/db/DatabaseError.h"
#include "platform/i18n/FormatSettings.h"
#include "platform/report/LayoutReader.h"
#include "session/Companies.h"
#include "session/ServerClock.h"

namespace kestu::errors {

QPointer<TF_ProcessarContabilizacaoInconsistencia> F_ProcessarContabilizacaoInconsistencia;

TF_ProcessarContabilizacaoInconsistencia::TF_ProcessarContabilizacaoInconsistencia(QWidget* owner)
    : TF_Single_Form5(owner) {
    registerErrorKinds();
}

TF_ProcessarContabilizacaoInconsistencia::~TF_ProcessarContabilizacaoInconsistencia() = default;

void TF_ProcessarContabilizacaoInconsistencia::loaded() {
    TF_Single_Form5::loaded();
    m_report = std::make_unique<report::Report>(report::LayoutReader::readFile(
        QStringLiteral(":/errors/layouts/ProcessarContabilizacaoInconsistencia.xml")));
    m_pipeline = std::make_unique<report::QueryPipeline>(*Q_Inconsistencia, QStringLiteral("Q_Relatorio"));
    // The report keeps a plain pointer to the pipeline. The header declares m_pipeline before
    // m_report, so the report is destroyed first; keep that order.
    m_report->setPipeline(m_pipeline.get());
    // The header texts are fetched at print time because FormCreate, which fills them, has not run
    // yet.
    m_report->setBeforePrint([this](report::Report&) { RelatorioBeforePrint(nullptr); });

    // Stored open: the rows are read as the window is built, before OnCreate.
    Q_Inconsistencia->setSql(sql::kInconsistencias);
    Q_Inconsistencia->open();
    cxGrid1->reload();
}

void TF_ProcessarContabilizacaoInconsistencia::FormCreate(QObject* Sender) {
    TF_Single_Form5::FormCreate(Sender);
    sEmpresaContabil = session::companyName(session::currentCompany().toDouble());
    const i18n::FormatSettings& format = i18n::FormatSettings::current();
    sPeriodoContabil = format.formatDate(session::serverDateTime().date()) + QStringLiteral(" a ") +
                       format.formatDate(session::serverDateTime().date());
}

void TF_ProcessarContabilizacaoInconsistencia::FormShow(QObject* Sender) {
    TF_Single_Form5::FormShow(Sender);
}

void TF_ProcessarContabilizacaoInconsistencia::B_ImprimeClick(QObject*) {
    forms::EngineReportOutput output(*m_report);
    // The output starts out on "Screen", which would only keep pages in this local object. The
    // print dialog is on by default, so the user can still cancel.
    output.setDeviceType(QStringLiteral("Printer"));
    output.print();
}

void TF_ProcessarContabilizacaoInconsistencia::RelatorioBeforePrint(QObject*) {
    m_report->setText(QStringLiteral("pplbEmpresa"), sEmpresaContabil);
    m_report->setText(QStringLiteral("pplbPeriodo"), sPeriodoContabil);
}

} // namespace kestu::errors
