#pragma once

// The run of the ante-mortem report, as the report window's button starts it and as the headless
// command and the tests call it: parameters in; the three queries opened; the date and no-data
// checks (a warning, then the silent abort); the front page and the verso written to
// relatorio.pdf and verso.pdf in the user's private temporary folder; the merge component made
// available; AnteMortem.pdf merged there and handed to the desktop to open.
//
// Messages go through the application's dialog service and files open through the current
// shell, so each caller decides how they reach the user. Database, rendering and merge failures
// leave as exceptions; the files of the steps already done stay.

#include "AnteMortemDatasets.h"
#include "AnteMortemReports.h"

#include <QDate>
#include <QString>

namespace kestu::reports::antemortem {

struct AnteMortemRunOptions {
    double empresa = 0; // company code; 0 = all companies
    QDate dataAbate;    // the slaughter date; null when none was given
    int ordenacao = 0;  // 0 = by lot number, 1 = by slaughter sequence
    bool imprimirResumo = false;
    bool ocultarTempoViagem = false;
};

class AnteMortemRun {
public:
    // The datasets stay the caller's (the window's): they stay open after a run.
    explicit AnteMortemRun(AnteMortemDatasets& data);

    // Runs the report; returns the full path of the merged document.
    QString run(const AnteMortemRunOptions& options);

    AnteMortemReports& reports() { return m_reports; }

    static const QString kFrontPageFile; // "relatorio.pdf"
    static const QString kVersoFile;     // "verso.pdf"
    static const QString kMergedFile;    // "AnteMortem.pdf"

private:
    AnteMortemDatasets& m_data;
    AnteMortemReports m_reports;
};

} // namespace kestu::reports::antemortem
