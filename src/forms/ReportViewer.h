#pragma once

#include "platform/report/Viewer.h"
#include "platform/ui/Control.h"

namespace kestu::forms {

// The report engine's viewer as a window component: OnPageChange and OnStatusChange follow the
// viewer's notifications, and print() prints the viewed report on the application's printer after
// the printer set-up dialog.
//
// In a description: kind ReportViewer, properties ZoomSetting (PageWidth, WholePage, Percentage),
// ZoomPercentage, DeadSpace (pixels), BackgroundColor, PageColor, BevelOuter (None only: the
// viewer has no edge), and the events OnPageChange and OnStatusChange.
class ReportViewer : public report::Viewer, public ui::Control {
    Q_OBJECT
public:
    explicit ReportViewer(QWidget* parent = nullptr);

    // Asks for the printer through the application's dialog service; when confirmed, renders the
    // attached report again on that printer. Errors of the report reach the caller.
    void print();
};

} // namespace kestu::forms
