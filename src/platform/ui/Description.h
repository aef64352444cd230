#pragma once

#include <QColor>
#include <QList>
#include <QString>
#include <QStringList>
#include <memory>

namespace kestu::ui {

// The value of one property line: one or more items separated by commas, each a bare word or a
// quoted text. Remembers where it was written, so that a wrong value names its file and line.
struct DescriptionValue {
    QStringList items;
    QString file;
    int line = 0;

    // The single item (an error when there are several).
    QString text() const;
    int toInt() const;
    double toDouble() const;
    bool toBool() const;
    // Colour names (White, Navy, BtnFace, …) or #rrggbb.
    QColor toColor() const;
    // One of the given words, any case; an error naming the allowed ones otherwise.
    int oneOf(const QStringList& words) const;
    [[noreturn]] void fail(const QString& message) const;
};

struct PropertySetting {
    QByteArray name;
    DescriptionValue value;
};

// One section of a description: a new component (with its kind) or changes to one that a base's
// description created.
struct ComponentSection {
    QString name;
    QString kind;   // empty when the section changes an existing component
    QString parent; // empty: the window (for a new component) or unchanged
    int line = 0;
    QList<PropertySetting> properties;

    bool createsComponent() const { return !kind.isEmpty(); }
};

// A window description: the window's own properties, its components and the handler names bound
// to their events. A derived description names its base and holds only its differences.
//
// The text format, line by line ('#' starts a comment line; indentation marks property lines):
//
//   window F_Single_Form5 : F_Global_Form5      the description and the one it is applied on
//     Caption = "Consulta"                       the window's properties and events
//     OnKeyPress = FormKeyPress
//   B_Sair: BarButton in ToolBar1                a new component: name, kind, container
//     Caption = "&Sair"
//     OnClick = B_SairClick
//   ToolBar1                                     changes to a component of a base description
//     Visible = false
//
// Values are numbers, words (true, Top, Navy) or quoted texts with \" \\ \n \r \t escapes; a
// list of items is separated by commas.
struct Description {
    QString name;
    QString base; // empty for a description applied on the plain window
    QString file;
    QList<PropertySetting> window;
    QList<ComponentSection> components;

    // Reads a description; throws DescriptionError naming the file and line of the fault.
    static Description parse(const QString& text, const QString& file);
};

// The descriptions compiled into the library as Qt resources under :/kestu/windows/NAME.window.
namespace DescriptionLibrary {
// The description of that name, read once; null when there is none.
std::shared_ptr<const Description> find(const QString& name);
// Every description name known, sorted.
QStringList names();
} // namespace DescriptionLibrary

} // namespace kestu::ui
