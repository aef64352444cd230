/*
 * Binds the two page layouts to the datasets' queries and switches the optional parts of the front
 * page. The wiring is done once, in the constructor; between runs only the switches change.
 */
#include "AnteMortemReports.h"

#include "platform/report/LayoutReader.h"

namespace kestu::reports::antemortem {

namespace {

const report::ReportLayout& layout(const char* name) {
    // The first call reads both layouts, whichever name it asks for; later calls reuse them.
    static const report::ReportLayout front =
        report::LayoutReader::readFile(QStringLiteral(":/antemortem/layouts/ppReport1.xml"));
    static const report::ReportLayout verso =
        report::LayoutReader::readFile(QStringLiteral(":/antemortem/layouts/ppReportVerso.xml"));
    return qstrcmp(name, "ppReport1") == 0 ? front : verso;
}

} // namespace

AnteMortemReports::AnteMortemReports(AnteMortemDatasets& data)
    : ppReport1(layout("ppReport1"))
    , ppReportVerso(layout("ppReportVerso"))
    , ppBDEPipeline1(data.Q_Relatorio, QStringLiteral("BDEPipeline1"))
    , ppBDEResumo(data.Q_Resumo, QStringLiteral("BDEResumo"))
    , ppBDEPipelineVerso(data.Q_verso, QStringLiteral("BDEPipelineVerso")) {
    ppBDEPipelineVerso.setSkipWhenNoRecords(true);
    ppReport1.setPipeline(&ppBDEPipeline1);
    ppReport1.setPipeline(&ppBDEResumo);
    ppReportVerso.setPipeline(&ppBDEPipelineVerso);
    // The callback keeps this object's address, so the object must stay where it was built.
    ppReport1.setBeforePrint([this](report::Report&) { beforePrintFront(); });
}

void AnteMortemReports::beforePrintFront() {
    // The flag is read as printing starts, so a value set after construction still counts.
    ppReport1.setVisible(QStringLiteral("ppSubReport1"), printSummary);
}

void AnteMortemReports::setTravelTimeVisible(bool visible) {
    ppReport1.setVisible(QStringLiteral("ppDBText18"), visible);
}

} // namespace kestu::reports::antemortem
