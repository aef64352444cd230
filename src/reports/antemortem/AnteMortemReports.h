#pragma once

#include "AnteMortemDatasets.h"

#include "platform/report/QueryPipeline.h"
#include "platform/report/Report.h"

namespace kestu::reports::antemortem {

// The two page layouts of the ante-mortem form bound to the report's datasets: the front page
// ppReport1 over Q_Relatorio (its summary sub-report over Q_Resumo) and the verso ppReportVerso
// over Q_verso, whose pipeline skips the verso's band when the query is empty.
class AnteMortemReports {
public:
    explicit AnteMortemReports(AnteMortemDatasets& data);

    // ppReport1's before-print event (beforePrintFront) shows the summary sub-report exactly when
    // this is set; the run sets it from its parameters.
    bool printSummary = false;
    void beforePrintFront();
    // The travel-time field of the front page (its heading and rules always print).
    void setTravelTimeVisible(bool visible);

    report::Report ppReport1;
    report::Report ppReportVerso;

private:
    report::QueryPipeline ppBDEPipeline1;
    report::QueryPipeline ppBDEResumo;
    report::QueryPipeline ppBDEPipelineVerso;
};

} // namespace kestu::reports::antemortem
