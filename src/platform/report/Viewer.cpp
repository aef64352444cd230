/*
 * Shows a report one page at a time in a scroll area. produce() has the report fill the screen
 * device, showPage() picks a page and takes over its paper size, and paintEvent() draws that page
 * afresh at the current zoom. Zoom, paper size, dead space and viewport size together decide the
 * scroll ranges, so a change to one of them must be followed by updateScrollBars().
 */
#include "Viewer.h"

#include "PagePainter.h"
#include "PrinterDevice.h"

#include "Report.h"
#include "platform/system/AuditLog.h"

#include <QPaintEvent>
#include <QPainter>
#include <QScrollBar>
#include <algorithm>
#include <cmath>

namespace kestu::report {

namespace {

constexpr double mmPerInch = 25.4;

} // namespace

int ViewerScrollBar::position() const {
    return m_bar->value();
}

void ViewerScrollBar::setPosition(int position) {
    m_bar->setValue(std::clamp(position, m_bar->minimum(), m_bar->maximum()));
}

int ViewerScrollBar::increment() const {
    return m_bar->singleStep();
}

// A step below 1 is raised to 1, so an arrow key cannot stand still or scroll backwards.
void ViewerScrollBar::setIncrement(int increment) {
    m_bar->setSingleStep(std::max(1, increment));
}

int ViewerScrollBar::range() const {
    return m_range;
}

Viewer::Viewer(QWidget* parent)
    : QAbstractScrollArea(parent)
    , m_vertical(verticalScrollBar())
    , m_horizontal(horizontalScrollBar()) {
    // The vertical bar is always there, so fitting the page's width does not change the room
    // the page has (which would bring the bar back and forth).
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    setFrameShape(QFrame::NoFrame);
    m_background = palette().color(QPalette::Dark);
    m_vertical.setIncrement(20);
    m_horizontal.setIncrement(20);
    // Qt no longer clears the viewport before a paint, so paintEvent() has to fill the whole
    // exposed rectangle itself.
    viewport()->setAttribute(Qt::WA_OpaquePaintEvent);
    updateScrollBars();
}

Viewer::~Viewer() = default;

void Viewer::setReport(Report* report) {
    m_report = report;
    dropPages();
}

void Viewer::dropPages() {
    m_screen = ScreenDevice();
    // Without this reset, showPage(0) after a second production could return early, and
    // paintEvent() could ask for a page that is gone.
    m_current = -1;
    updateScrollBars();
    viewport()->update();
    setStatus(QString());
    emit pageChanged();
}

void Viewer::produce() {
    if (!m_report)
        return;
    dropPages();
    try {
        m_report->print(m_screen);
    } catch (...) {
        dropPages();
        throw;
    }
    if (pageCount() > 0)
        showPage(0);
}

void Viewer::printReport(QPrinter& printer) {
    if (!m_report)
        return;
    PrinterDevice device(printer);
    m_report->print(device);
    // The audit trail: what was printed where; a print to a file names the file and its hash.
    system::AuditFields fields{{QStringLiteral("report"), m_report->name()},
                               {QStringLiteral("printer"), printer.printerName()},
                               {QStringLiteral("pages"), QString::number(pageCount())}};
    if (const QString file = printer.outputFileName(); !file.isEmpty())
        fields += {{QStringLiteral("sha256"), system::fileSha256(file)}, {QStringLiteral("written"), file}};
    system::audit(QStringLiteral("document printed"), fields);
}

void Viewer::firstPage() {
    gotoPage(1);
}

void Viewer::priorPage() {
    gotoPage(absolutePageNo() - 1);
}

void Viewer::nextPage() {
    gotoPage(absolutePageNo() + 1);
}

void Viewer::lastPage() {
    gotoPage(pageCount());
}

// Page numbers count from 1 and indexes from 0: with 12 pages, 0 leads to index 0 and 13 to index
// 11. The check for no pages comes first because clamping needs an upper bound of at least 1.
void Viewer::gotoPage(int absolutePage) {
    if (pageCount() == 0)
        return;
    showPage(std::clamp(absolutePage, 1, pageCount()) - 1);
}

void Viewer::showPage(int index) {
    if (index == m_current)
        return;
    m_current = index;
    // The paper size has to be in place before updateScrollBars(), which derives the ranges from
    // it. A page without a valid size is shown with the paper size used last.
    if (m_screen.page(index).size.isValid())
        m_paper = m_screen.page(index).size;
    updateScrollBars();
    viewport()->update();
    updateStatus();
    emit pageChanged();
}

void Viewer::setStatus(const QString& status) {
    if (status == m_status)
        return;
    m_status = status;
    emit statusChanged();
}

void Viewer::updateStatus() {
    setStatus(pageCount() == 0 ? QString()
                               : QStringLiteral("Página %1 de %2").arg(absolutePageNo()).arg(pageCount()));
}

void Viewer::setZoomSetting(ZoomSetting setting) {
    m_zoomSetting = setting;
    updateScrollBars();
    viewport()->update();
}

void Viewer::setZoomPercentage(int percent) {
    // At least 1 percent, so that the scale paintEvent() hands to the painter stays above zero.
    m_zoomPercentage = std::clamp(percent, 1, 1000);
    setZoomSetting(ZoomSetting::Percentage);
}

void Viewer::setDeadSpace(int pixels) {
    m_deadSpace = std::max(0, pixels);
    updateScrollBars();
    viewport()->update();
}

void Viewer::setBackgroundColor(const QColor& color) {
    m_background = color;
    viewport()->update();
}

void Viewer::setPageColor(const QColor& color) {
    m_pageColor = color;
    viewport()->update();
}

// For the whole page the tighter direction decides: with paper of 210 by 297 mm and room for 840
// by 891 pixels, the width allows 4 pixels per mm and the height 3, so the result is 3.
double Viewer::pixelsPerMm() const {
    const double printed = logicalDpiX() / mmPerInch;
    // At least one pixel of room, so a viewport smaller than its dead space still gives a positive
    // scale.
    const double roomWidth = std::max(1, viewport()->width() - 2 * m_deadSpace);
    const double roomHeight = std::max(1, viewport()->height() - 2 * m_deadSpace);
    switch (m_zoomSetting) {
    case ZoomSetting::PageWidth:
        return roomWidth / m_paper.width();
    case ZoomSetting::WholePage:
        return std::min(roomWidth / m_paper.width(), roomHeight / m_paper.height());
    case ZoomSetting::Percentage:
        break;
    }
    return printed * m_zoomPercentage / 100.0;
}

QSizeF Viewer::pageExtent() const {
    return m_paper * pixelsPerMm();
}

int Viewer::clientHeight() const {
    return viewport()->height();
}

int Viewer::clientWidth() const {
    return viewport()->width();
}

void Viewer::updateScrollBars() {
    const QSizeF page = pageExtent();
    const int contentWidth = int(std::ceil(page.width())) + 2 * m_deadSpace;
    const int contentHeight = int(std::ceil(page.height())) + 2 * m_deadSpace;
    // With 900 pixels of content and 600 visible, the range is 900 and the bar runs from 0 to 300.
    // With 500 pixels of content the range is raised to 600 and the bar can only stand at 0. Qt
    // pulls the current value into the new limits, so zooming out cannot leave the view beyond the
    // page.
    const auto setUp = [](ViewerScrollBar& bar, QScrollBar* qt, int content, int visible) {
        bar.m_range = std::max(content, visible);
        qt->setPageStep(std::max(1, visible));
        qt->setRange(0, bar.m_range - visible);
    };
    setUp(m_horizontal, horizontalScrollBar(), contentWidth, viewport()->width());
    setUp(m_vertical, verticalScrollBar(), contentHeight, viewport()->height());
}

// The viewport's size sets the visible extent and, when fitting the width or the whole page, the
// scale as well.
void Viewer::resizeEvent(QResizeEvent* event) {
    QAbstractScrollArea::resizeEvent(event);
    updateScrollBars();
}

// Nothing is shifted on the screen: paintEvent() works out the page's place from the bars' values,
// so a full repaint is enough.
void Viewer::scrollContentsBy(int, int) {
    viewport()->update();
}

void Viewer::paintEvent(QPaintEvent* event) {
    QPainter painter(viewport());
    painter.fillRect(event->rect(), m_background);
    if (m_current < 0)
        return;
    // In a viewport 1000 pixels wide with 30 of dead space, an extent of 800 starts at 100, while
    // one of 1200 starts at 30 less the scroll position.
    const QSizeF extent = pageExtent();
    // A page narrower than the viewer is centred; otherwise it scrolls with its margin of dead space.
    const double left = extent.width() + 2 * m_deadSpace <= viewport()->width()
                            ? (viewport()->width() - extent.width()) / 2
                            : m_deadSpace - horizontalScrollBar()->value();
    // There is no centring in this direction: a short page stays at the top, below its dead space.
    const double top = m_deadSpace - verticalScrollBar()->value();
    const QRectF paper(QPointF(left, top), extent);
    painter.fillRect(paper, m_pageColor);
    painter.setClipRect(paper.toAlignedRect() & event->rect());
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::TextAntialiasing);
    // The page is laid out for a device of the screen's resolution and scaled as a whole, so
    // fonts given in points scale with everything else.
    painter.translate(paper.topLeft());
    const double printed = logicalDpiX() / mmPerInch;
    // paintPage() is given the unzoomed scale, so the zoom must come from the painter alone. At
    // 150 percent this is 1.5; passing the zoomed scale as well would enlarge the page twice.
    const double zoom = pixelsPerMm() / printed;
    painter.scale(zoom, zoom);
    paintPage(painter, m_screen.page(m_current), printed);
}

} // namespace kestu::report
