#pragma once

// A report on the screen, one page at a time, for preview windows. Attach a report, then
// produce() it: the report renders to the viewer's screen device, which keeps each page as its
// drawing list (what PagePainter draws), not as an image, so pages cost little memory and are
// drawn afresh, sharp, at the current zoom. printReport() renders the attached report again to a
// printer.
//
//   Viewer viewer;
//   viewer.setReport(&report);
//   viewer.produce();                 // pages 1..n; page 1 shown
//   viewer.setZoomPercentage(150);
//   viewer.lastPage();
//
// The page sits on a background with deadSpace() pixels around it, in a scroll box whose bars
// behave as a desktop scroll box's do (see ViewerScrollBar). Signals tell when the shown page or
// the status text changes.

#include "ScreenDevice.h"

#include <QAbstractScrollArea>
#include <QColor>

class QPrinter;
class QScrollBar;

namespace kestu::report {

class Report;

// One bar of the viewer's scroll box, in pixels. The range is the extent of what can be scrolled
// (the page and the space around it), never less than the visible extent, so the last position
// is range() minus the visible extent and a page that fits has only position 0.
class ViewerScrollBar {
public:
    int position() const;
    // Clamped to 0 … range() − the visible extent.
    void setPosition(int position);
    // The step of an arrow key or of a click on the bar's arrow. Default 20.
    int increment() const;
    void setIncrement(int increment);
    int range() const;

private:
    friend class Viewer;
    explicit ViewerScrollBar(QScrollBar* bar)
        : m_bar(bar) {}
    QScrollBar* m_bar;
    int m_range = 0;
};

class Viewer : public QAbstractScrollArea {
    Q_OBJECT
public:
    // How the page's size follows the viewer: as wide as the viewer, all of it visible, or a
    // percentage of its printed size.
    enum class ZoomSetting { PageWidth, WholePage, Percentage };

    explicit Viewer(QWidget* parent = nullptr);
    ~Viewer() override;

    // The report produce() and printReport() render; it stays the caller's. Attaching a report
    // drops the pages of the previous one and produces nothing.
    void setReport(Report* report);
    Report* report() const { return m_report; }

    // Has the attached report render all its pages to this viewer and shows the first. Errors of
    // the report reach the caller; the pages made until then are dropped. Without a report,
    // nothing happens.
    void produce();
    // Renders the attached report again to a printer the caller has set up, with the report's
    // current parameters (nothing without a report). Errors reach the caller.
    void printReport(QPrinter& printer);

    int pageCount() const { return m_screen.pageCount(); }
    // The page shown, from 1; 0 while there is none.
    int absolutePageNo() const { return m_current + 1; }
    void firstPage();
    void priorPage();
    void nextPage();
    void lastPage();
    // Shows that page, the nearest one for a number outside 1 … pageCount().
    void gotoPage(int absolutePage);
    // The laid-out pages (for tests and tools).
    const ScreenDevice& screen() const { return m_screen; }

    // "Página 3 de 12" once produced; empty before.
    const QString& status() const { return m_status; }

    ZoomSetting zoomSetting() const { return m_zoomSetting; }
    void setZoomSetting(ZoomSetting setting);
    // Percentage of the printed size (100 = the paper's size at the screen's resolution). Setting
    // it switches the zoom setting to Percentage. Default 100.
    int zoomPercentage() const { return m_zoomPercentage; }
    void setZoomPercentage(int percent);
    // Screen pixels per millimetre of paper at the current zoom and size.
    double pixelsPerMm() const;

    // Pixels of background around the page. Default 30.
    int deadSpace() const { return m_deadSpace; }
    void setDeadSpace(int pixels);
    // Colour of the background around the page (default the palette's dark) and of the paper
    // (default white).
    void setBackgroundColor(const QColor& color);
    void setPageColor(const QColor& color);

    // The scroll box: its two bars and the height of its visible part, in pixels.
    ViewerScrollBar& verticalBar() { return m_vertical; }
    ViewerScrollBar& horizontalBar() { return m_horizontal; }
    int clientHeight() const;
    int clientWidth() const;

signals:
    void pageChanged();
    void statusChanged();

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void scrollContentsBy(int dx, int dy) override;

private:
    void showPage(int index);
    void dropPages();
    void setStatus(const QString& status);
    void updateStatus();
    void updateScrollBars();
    // The shown page at the current zoom, in pixels.
    QSizeF pageExtent() const;

    Report* m_report = nullptr;
    ScreenDevice m_screen;
    QSizeF m_paper{210, 297}; // mm, until a page says
    int m_current = -1;
    QString m_status;
    ZoomSetting m_zoomSetting = ZoomSetting::PageWidth;
    int m_zoomPercentage = 100;
    int m_deadSpace = 30;
    QColor m_background;
    QColor m_pageColor = Qt::white;
    ViewerScrollBar m_vertical;
    ViewerScrollBar m_horizontal;
};

} // namespace kestu::report
