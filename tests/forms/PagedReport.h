#pragma once

// A small report of a known number of A4 pages for the preview and export windows: one line per
// row, 25 rows a page, each page numbered "Página N" at its foot and its rows "Linha R".

#include "platform/report/LayoutReader.h"
#include "platform/report/Report.h"
#include "platform/report/TablePipeline.h"

#include <QBuffer>

namespace kestu::test {

class PagedReport {
public:
    explicit PagedReport(int pages)
        : report(layout()) {
        for (int r = 1; r <= pages * 25; ++r)
            rows.addRow({QStringLiteral("Linha %1").arg(r)});
        report.setPipeline(&rows);
        report.setBeforePrint([this](report::Report&) { ++renderings; });
    }

    report::TablePipeline rows{QStringLiteral("rows"), {QStringLiteral("NAME")}};
    report::Report report;
    int renderings = 0; // before-print events, one per rendering

private:
    static report::ReportLayout layout() {
        QByteArray xml = R"(
<report name="paged" pipeline="rows">
  <page width="210" height="297" margins="10 10 10 10"/>
  <page-header height="10">
    <label left="0" top="0" width="120" height="6" font="Arial 12 bold">Relatório de teste</label>
  </page-header>
  <detail height="10">
    <field field="NAME" left="0" top="0" width="60" height="5" font="Arial 10"/>
    <label left="150" top="0" width="40" height="5" font="Arial 10" align="right">à direita</label>
  </detail>
  <page-footer height="17">
    <label left="0" top="5" width="20" height="5" font="Arial 10">Página</label>
    <page-number left="20" top="5" width="20" height="5" font="Arial 10"/>
  </page-footer>
</report>)";
        QBuffer buffer(&xml);
        buffer.open(QIODevice::ReadOnly);
        return report::LayoutReader::read(buffer, QStringLiteral("paged.xml"));
    }
};

} // namespace kestu::test
