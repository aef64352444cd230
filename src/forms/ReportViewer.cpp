/*
 * Wraps the engine's viewer as a control that window descriptions can create and set up. A static
 * initializer registers the kind with two functions, one creating the viewer and one applying a
 * property by name. The constructor turns the viewer's signals into component events, and print()
 * sends the attached report to the application's printer.
 */
#include "ReportViewer.h"

#include "platform/ui/Application.h"
#include "platform/ui/ComponentKinds.h"
#include "platform/ui/Description.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/Form.h"

namespace kestu::forms {

namespace {

// Descriptions may use ReportViewer wherever the control is linked in.
const bool viewerKindRegistered = [] {
    ui::ComponentKinds::registerKind(
        QStringLiteral("ReportViewer"),
        [](ui::Form&, QObject* container) -> QObject* {
            // The container becomes the Qt parent, which then owns the viewer. The cast is
            // unchecked, so the container has to be a widget.
            return new ReportViewer(static_cast<QWidget*>(container));
        },
        [](ui::Form&, QObject* o, const QByteArray& p, const ui::DescriptionValue& v) {
            auto* viewer = static_cast<ReportViewer*>(o);
            if (p == "ZoomSetting") {
                // The result of oneOf is cast straight to the enum, so these names must stay in
                // the order of ZoomSetting's values.
                viewer->setZoomSetting(report::Viewer::ZoomSetting(
                    v.oneOf({QStringLiteral("PageWidth"), QStringLiteral("WholePage"),
                             QStringLiteral("Percentage")})));
            } else if (p == "ZoomPercentage") {
                // The percentage is kept for when the setting is Percentage; the setting stays.
                const auto setting = viewer->zoomSetting();
                viewer->setZoomPercentage(v.toInt());
                viewer->setZoomSetting(setting);
            } else if (p == "DeadSpace") {
                viewer->setDeadSpace(v.toInt());
            } else if (p == "BackgroundColor") {
                viewer->setBackgroundColor(v.toColor());
            } else if (p == "PageColor") {
                viewer->setPageColor(v.toColor());
            } else if (p == "BevelOuter") {
                // The value is only checked against the one accepted name; nothing is set on the
                // viewer.
                v.oneOf({QStringLiteral("None")});
            } else {
                // False tells the caller that this kind does not know the property.
                return false;
            }
            return true;
        });
    // The constant exists so that the registration runs during static initialization; its value
    // carries no information.
    return true;
}();

} // namespace

ReportViewer::ReportViewer(QWidget* parent)
    : report::Viewer(parent)
    , ui::Control(this) {
    (void)viewerKindRegistered;
    // The window's page box and zoom list keep the focus; the keys scroll the viewer from there.
    setFocusPolicy(Qt::NoFocus);
    connect(this, &report::Viewer::pageChanged, this, [this] { fireGuarded("OnPageChange"); });
    connect(this, &report::Viewer::statusChanged, this, [this] { fireGuarded("OnStatusChange"); });
}

void ReportViewer::print() {
    // The dialog sets up this same printer object, so the choices made there apply to the
    // rendering below.
    QPrinter& printer = ui::Application::instance().printer();
    if (!ui::Application::instance().dialogs().setUpPrinter(printer, true))
        return;
    printReport(printer);
}

} // namespace kestu::forms
