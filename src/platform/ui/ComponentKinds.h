#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <QWidget>
#include <functional>

class QObject;

namespace kestu::ui {

class Form;
struct DescriptionValue;

// The kinds of components a window description can create, and the properties each one takes.
// Built in: the window's own parts, PopupMenu, MenuItem and Translation. The standard
// controls (Panel, Bevel, ToolBar, SpeedButton, BarButton, ToolDivider, Label, Edit, Memo,
// ComboBox, CheckBox, RadioButton, RadioGroup, DateEdit, DataGrid, PrintDialog, SaveDialog) and
// the database query (Query) register with registerStandardKinds() (platform/ui/controls/StandardKinds.h),
// which whatever builds windows calls once before the first; modules add their own with registerKind().
//
// Properties every visual component takes: Left, Top, Width, Height (pixels), Visible, Enabled,
// Align (None, Top, Bottom, Left, Right, Client), Hint, ShowHint, Color, ParentBackground,
// Font.Name, Font.Height (negative: pixel height of the characters), Font.Size (points),
// Font.Style (Bold, Italic, Underline, StrikeOut, Regular), Font.Color, TabOrder, TabStop.
namespace ComponentKinds {

// Makes a component in a container (the window or a component of it).
using Factory = std::function<QObject*(Form& form, QObject* container)>;
// Sets one property; false when the kind has no such property.
using Setter = std::function<bool(Form& form, QObject* component, const QByteArray& property,
                                  const DescriptionValue& value)>;

// Where a kind's components go: inside a widget of the window (the window, a panel or a tool bar),
// inside a popup menu, or anywhere, owned by the window outside its widgets.
enum class Placement { InWidget, InMenu, Anywhere };

void registerKind(const QString& kind, Factory factory, Setter setter,
                  Placement placement = Placement::InWidget);
QStringList kinds();

// A factory making a widget of class T in its container, then handing it to setUp when given.
template <class T> Factory widgetFactory(std::function<void(T*)> setUp = {}) {
    return [setUp](Form&, QObject* container) -> QObject* {
        auto* w = new T(static_cast<QWidget*>(container));
        if (setUp)
            setUp(w);
        return w;
    };
}

// A factory making a component of class T owned by the window, outside its widgets.
template <class T> Factory windowOwned() {
    return [](Form& form, QObject*) -> QObject* {
        return new T(&form);
    };
}

// The setter of a kind with no properties of its own.
bool noProperties(Form& form, QObject* component, const QByteArray& property, const DescriptionValue& value);

QObject* create(const QString& kind, Form& form, QObject* container, const QString& file, int line);
// Sets a property of the window itself or of one of its components; throws DescriptionError for
// a property the component's kind does not have or a value it does not take.
void applyProperty(Form& form, QObject* component, const QByteArray& property, const DescriptionValue& value);
// Moves a visual component into another container of the window.
void moveTo(Form& form, QObject* component, const QString& container, const QString& file, int line);

} // namespace ComponentKinds

} // namespace kestu::ui
