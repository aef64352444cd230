#pragma once

// Reads a report layout description, an XML file:
//
//   <report name="ppReport1" pipeline="BDEPipeline1">
//     <page width="210" height="297" margins="6.35 6.35 6.35 6.35"/>   left top right bottom, mm
//     <page-header height="54.5"> elements </page-header>
//     <title height="…"> … </title>
//     <group field="SIGLA_DESTINO" keep-together="true" reprint-header="true">
//       <header height="4.23"> … </header>
//       <footer height="0"/>
//     </group>
//     <detail height="13.23"> … </detail>
//     <page-footer height="47.62"> … </page-footer>
//     <summary height="16.4" stretch="true"> … </summary>
//   </report>
//
// Elements, drawn in the order written; every length in millimetres from the band's top-left
// corner; fonts as "Family size [bold] [italic] [underline]" with the size in points:
//
//   <label left="" top="" width="" height="" font="Arial 7 bold" align="left|center|right"
//          valign="top|center" wrap="true" rotate="90" autosize="true" name="" color=""
//          reads-as="">text</label>     reads-as: what a spaced-out text ("S I F") reads as in a PDF
//   <field field="NAME" pipeline="" format="#,0;-#,0" …same box and text attributes…/>
//   <memo field="NAME" stretch="true" …/>      wraps at blanks, keeps its own line breaks
//   <sum field="NAME" format="" …/>            sum over the detail rows of its report level
//   <page-number …/>   <print-date …/>
//   <hline at="" from="" to="" weight="0.75" color=""/>    weight in points
//   <vline at="" from="" to=""/>
//   <rect left="" top="" width="" height="" fill="#ffffff" pen="none|#000000" pen-weight="0.75"/>
//   <subreport name="" left="" top="" width="" height="" pipeline=""> bands </subreport>
//
// Any element takes name="" (for visibility switches and run-time texts) and visible="false".
// Unknown tags and attributes are errors, reported with the file's name and line.

#include "ReportLayout.h"

#include <QString>
#include <stdexcept>

class QIODevice;

namespace kestu::report {

class LayoutError : public std::runtime_error {
public:
    LayoutError(const QString& source, qint64 line, const QString& message);
    const QString& source() const { return m_source; }
    qint64 line() const { return m_line; }

private:
    QString m_source;
    qint64 m_line;
};

class LayoutReader {
public:
    // Reads the file (a Qt resource path works too).
    static ReportLayout readFile(const QString& path);
    // Reads from a device; `source` names it in error messages.
    static ReportLayout read(QIODevice& device, const QString& source);
};

} // namespace kestu::report
