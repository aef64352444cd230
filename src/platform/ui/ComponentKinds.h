#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <functional>

class QObject;

namespace kestu::ui {

class Form;
struct DescriptionValue;

// The kinds of components a window description can create, and the properties each one takes.
// Built in: Panel, Bevel, ToolBar, SpeedButton, BarButton (a tool-bar button), ToolDivider, Label,
// Edit, Memo, ComboBox, CheckBox, RadioButton, RadioGroup, DateEdit, DataGrid, PopupMenu,
// MenuItem, PrintDialog, Translation, Query. Modules add their own controls with registerKind().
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

void registerKind(const QString& kind, Factory factory, Setter setter);
QStringList kinds();

QObject* create(const QString& kind, Form& form, QObject* container, const QString& file, int line);
// Sets a property of the window itself or of one of its components; throws DescriptionError for
// a property the component's kind does not have or a value it does not take.
void applyProperty(Form& form, QObject* component, const QByteArray& property, const DescriptionValue& value);
// Moves a visual component into another container of the window.
void moveTo(Form& form, QObject* component, const QString& container, const QString& file, int line);

} // namespace ComponentKinds

} // namespace kestu::ui
