/*
 * Keeps a registry from kind names to factory, setter and placement, and uses it to build a
 * window's components and set their properties. create() checks the container against the kind's
 * placement, runs the factory and stamps the result with its kind. applyProperty() reads that
 * stamp back to find the setter and falls back to the properties widgets share, while the window
 * itself takes a path of its own. A kind has to be registered before create() is asked for it; an
 * unknown kind or an unsuitable container throws a DescriptionError with file and line.
 */
#include "ComponentKinds.h"

#include "Description.h"
#include "DescriptionError.h"
#include "Form.h"
#include "MenuItem.h"
#include "PopupMenu.h"
#include "Translation.h"

#include <QAbstractItemView>
#include <QAbstractSpinBox>
#include <QComboBox>
#include <QHash>
#include <QKeySequence>
#include <QLineEdit>
#include <QMetaEnum>
#include <QPlainTextEdit>
#include <QStyle>

namespace kestu::ui::ComponentKinds {

namespace {

struct Kind {
    Factory factory;
    Setter setter;
    Placement placement = Placement::InWidget;
};

const char* const kindProperty = "kestuKind";

// Returns the container as a widget or throws. A QMenu is a QWidget too, so menus have to be
// refused explicitly.
QWidget* containerWidget(QObject* container, const QString& kind, const QString& file, int line) {
    auto* w = qobject_cast<QWidget*>(container);
    if (!w || qobject_cast<QMenu*>(container))
        throw DescriptionError(
            file, line, QStringLiteral("a %1 needs a window, panel or tool bar as its container").arg(kind));
    return w;
}

bool isTextControl(QWidget* w) {
    return qobject_cast<QLineEdit*>(w) || qobject_cast<QPlainTextEdit*>(w) || qobject_cast<QComboBox*>(w) ||
           qobject_cast<QAbstractItemView*>(w) || qobject_cast<QAbstractSpinBox*>(w);
}

// Font.Name, Font.Height, Font.Size, Font.Style and Font.Color of a control.
bool setFontProperty(Control& control, const QByteArray& part, const DescriptionValue& v) {
    QFont& font = control.ownFont();
    if (part == "Name") {
        font.setFamilies({v.text()});
    } else if (part == "Height") {
        // The sign is dropped: -11 and 11 both give characters 11 pixels high.
        font.setPixelSize(std::abs(v.toInt()));
    } else if (part == "Size") {
        font.setPointSize(v.toInt());
    } else if (part == "Style") {
        // The listed styles replace the current ones, so all four are cleared first; an empty list
        // or Regular leaves them off.
        font.setBold(false);
        font.setItalic(false);
        font.setUnderline(false);
        font.setStrikeOut(false);
        for (const QString& item : v.items) {
            // oneOf() is asked about one name at a time, so each item goes into a copy of the
            // value that holds just that item.
            DescriptionValue one = v;
            one.items = QStringList{item};
            switch (one.oneOf({QStringLiteral("Regular"), QStringLiteral("Bold"), QStringLiteral("Italic"),
                               QStringLiteral("Underline"), QStringLiteral("StrikeOut")})) {
            case 1:
                font.setBold(true);
                break;
            case 2:
                font.setItalic(true);
                break;
            case 3:
                font.setUnderline(true);
                break;
            case 4:
                font.setStrikeOut(true);
                break;
            default:
                break;
            }
        }
    } else if (part == "Color") {
        // The colour of an enabled control's text; disabled, it takes the style's grey.
        const QColor c = v.toColor();
        for (const QPalette::ColorGroup group : {QPalette::Active, QPalette::Inactive})
            for (auto role : {QPalette::WindowText, QPalette::Text, QPalette::ButtonText})
                control.ownPalette().setColor(group, role, c);
        // Returns here because the colour lives in the palette; the shared ending below applies
        // the font.
        control.applyOwnPalette();
        return true;
    } else {
        return false;
    }
    control.applyOwnFont();
    return true;
}

// Properties every visual component takes.
bool setWidgetProperty(QWidget* w, const QByteArray& p, const DescriptionValue& v) {
    Control* control = Control::of(w);
    if (p == "Left") {
        w->move(v.toInt(), w->y());
        if (control)
            control->setDesignLeft(v.toInt());
    } else if (p == "Top") {
        w->move(w->x(), v.toInt());
    } else if (p == "Width") {
        w->resize(v.toInt(), w->height());
    } else if (p == "Height") {
        w->resize(w->width(), v.toInt());
    } else if (p == "Visible") {
        // setHidden() marks the state as explicitly set, so a hidden child stays hidden when its
        // window is shown. moveTo() reads the same mark.
        w->setHidden(!v.toBool());
    } else if (p == "Enabled") {
        w->setEnabled(v.toBool());
    } else if (p == "Hint") {
        w->setToolTip(v.text());
    } else if (p == "ShowHint") {
        if (!v.toBool())
            w->setToolTip(QString());
    } else if (p == "TabOrder") {
        // Stored as a dynamic property only; the focus order does not change here.
        w->setProperty("kestuTabOrder", v.toInt());
    } else if (p == "TabStop") {
        w->setFocusPolicy(v.toBool() ? Qt::StrongFocus : Qt::ClickFocus);
    } else if (p == "ParentBackground") {
        w->setAutoFillBackground(!v.toBool());
    } else if (control && p == "Align") {
        // The index of the name is cast straight to Align, so this list has to keep the order of
        // the enumerators.
        control->setAlign(
            Align(v.oneOf({QStringLiteral("None"), QStringLiteral("Top"), QStringLiteral("Bottom"),
                           QStringLiteral("Left"), QStringLiteral("Right"), QStringLiteral("Client")})));
    } else if (control && p == "Color") {
        // Text controls paint their field with the Base role. Other widgets use Window, which a
        // plain child widget fills only with autoFillBackground on.
        if (isTextControl(w)) {
            control->ownPalette().setColor(QPalette::Base, v.toColor());
        } else {
            control->ownPalette().setColor(QPalette::Window, v.toColor());
            w->setAutoFillBackground(true);
        }
        control->applyOwnPalette();
    } else if (control && p.startsWith("Font.")) {
        // Cuts off the five characters of "Font.", so "Font.Height" arrives as "Height".
        return setFontProperty(*control, p.mid(5), v);
    } else {
        return false;
    }
    return true;
}

// Handles what only a window takes and leaves the rest, such as Left or Color, to
// setWidgetProperty(). False means that neither knows the property.
bool setWindowProperty(Form& form, const QByteArray& p, const DescriptionValue& v) {
    if (p == "Caption") {
        form.setCaption(v.text());
    } else if (p == "ClientWidth") {
        form.resize(v.toInt(), form.height());
    } else if (p == "ClientHeight") {
        form.resize(form.width(), v.toInt());
    } else if (p == "BorderStyle") {
        form.setBorderStyle(
            Form::BorderStyle(v.oneOf({QStringLiteral("None"), QStringLiteral("Single"),
                                       QStringLiteral("Sizeable"), QStringLiteral("Dialog")})));
    } else if (p == "BorderIcons") {
        int icons = 0;
        for (const QString& item : v.items) {
            DescriptionValue one = v;
            one.items = QStringList{item};
            // Each name sets the bit of its index: SystemMenu 1, Minimize 2, Maximize 4.
            // SystemMenu with Maximize gives 5, and an empty list gives 0.
            icons |= 1 << one.oneOf({QStringLiteral("SystemMenu"), QStringLiteral("Minimize"),
                                     QStringLiteral("Maximize")});
        }
        form.setBorderIcons(icons);
    } else if (p == "KeyPreview") {
        form.setKeyPreview(v.toBool());
    } else if (p == "WindowState") {
        const int state =
            v.oneOf({QStringLiteral("Normal"), QStringLiteral("Minimized"), QStringLiteral("Maximized")});
        form.setWindowState(state == 2   ? Qt::WindowMaximized
                            : state == 1 ? Qt::WindowMinimized
                                         : Qt::WindowNoState);
    } else if (p == "Position") {
        form.setCentred(v.oneOf({QStringLiteral("Designed"), QStringLiteral("ScreenCenter")}) == 1);
    } else if (p == "PopupMenu") {
        // The menu is looked up at once, so it has to exist in the window before this property is
        // applied.
        auto* menu = qobject_cast<PopupMenu*>(form.findComponent(v.text()));
        if (!menu)
            v.fail(QStringLiteral("no popup menu '%1'").arg(v.text()));
        form.setPopupMenu(menu);
    } else {
        return setWidgetProperty(&form, p, v);
    }
    return true;
}

QObject* createMenuItem(Form&, QObject* container) {
    auto* item = new MenuItem(container);
    // The cast relies on create() having checked, through Placement::InMenu, that the container is
    // a PopupMenu.
    static_cast<QMenu*>(container)->addAction(item);
    return item;
}

void registerBuiltIns(QHash<QString, Kind>& kinds) {
    kinds.insert(QStringLiteral("PopupMenu"), {windowOwned<PopupMenu>(), noProperties, Placement::Anywhere});
    kinds.insert(QStringLiteral("MenuItem"), {createMenuItem, &MenuItem::setDescribed, Placement::InMenu});
    kinds.insert(QStringLiteral("Translation"),
                 {windowOwned<Translation>(), &Translation::setDescribed, Placement::Anywhere});
}

QHash<QString, Kind>& registry() {
    // The built-in kinds go into a local table, because calling registerKind() here would re-enter
    // registry() while its static is still being initialised.
    static QHash<QString, Kind> kinds = [] {
        QHash<QString, Kind> k;
        registerBuiltIns(k);
        return k;
    }();
    return kinds;
}

} // namespace

void registerKind(const QString& kind, Factory factory, Setter setter, Placement placement) {
    // Registering a name again replaces its earlier entry, built-in kinds included.
    registry().insert(kind, {std::move(factory), std::move(setter), placement});
}

bool noProperties(Form&, QObject*, const QByteArray&, const DescriptionValue&) {
    return false;
}

QStringList kinds() {
    QStringList names = registry().keys();
    names.sort();
    return names;
}

QObject* create(const QString& kind, Form& form, QObject* container, const QString& file, int line) {
    const auto it = registry().constFind(kind);
    if (it == registry().constEnd())
        throw DescriptionError(file, line, QStringLiteral("unknown kind of component '%1'").arg(kind));
    if (it->placement == Placement::InMenu && !qobject_cast<PopupMenu*>(container))
        throw DescriptionError(file, line, QStringLiteral("a %1 belongs in a PopupMenu").arg(kind));
    // Called only for its check: widgetFactory() casts the container to QWidget without testing
    // it. Placement::Anywhere skips both checks, as windowOwned() ignores the container.
    if (it->placement == Placement::InWidget)
        containerWidget(container, kind, file, line);
    QObject* component = it->factory(form, container);
    // applyProperty() finds the setter through this stamp, so it is set before any property can be
    // applied.
    component->setProperty(kindProperty, kind);
    return component;
}

void applyProperty(Form& form, QObject* component, const QByteArray& property,
                   const DescriptionValue& value) {
    if (component == &form) {
        if (!setWindowProperty(form, property, value))
            value.fail(
                QStringLiteral("unknown property '%1' of a window").arg(QString::fromLatin1(property)));
        return;
    }
    const QString kind = component->property(kindProperty).toString();
    const auto it = registry().constFind(kind);
    // The kind's own setter goes first, so a kind can give a common property its own meaning. Only
    // when it answers false are PopupMenu and then the common widget properties tried.
    if (it != registry().constEnd() && it->setter(form, component, property, value))
        return;
    if (auto* w = qobject_cast<QWidget*>(component); w && property == "PopupMenu") {
        auto* menu = qobject_cast<PopupMenu*>(form.findComponent(value.text()));
        if (!menu)
            value.fail(QStringLiteral("no popup menu '%1'").arg(value.text()));
        menu->attachTo(w);
        return;
    }
    if (auto* w = qobject_cast<QWidget*>(component); w && setWidgetProperty(w, property, value))
        return;
    // A component that create() did not make has no stamp: it still takes the common properties,
    // and the message calls it a "component".
    value.fail(QStringLiteral("unknown property '%1' of a %2")
                   .arg(QString::fromLatin1(property), kind.isEmpty() ? QStringLiteral("component") : kind));
}

void moveTo(Form& form, QObject* component, const QString& container, const QString& file, int line) {
    auto* w = qobject_cast<QWidget*>(component);
    QObject* target = form.findComponent(container);
    // The window's own name is accepted as the target too, without regard to case, when no
    // component is found under the name given.
    if (!target && container.compare(form.objectName(), Qt::CaseInsensitive) == 0)
        target = &form;
    if (!w || !target)
        throw DescriptionError(
            file, line, QStringLiteral("cannot move '%1' into '%2'").arg(component->objectName(), container));
    QWidget* parent = containerWidget(target, QStringLiteral("component"), file, line);
    // A widget that has never been shown also carries the hidden attribute, so only hidden
    // together with explicitly set counts as a wish to stay hidden.
    const bool hidden =
        w->testAttribute(Qt::WA_WState_ExplicitShowHide) && w->testAttribute(Qt::WA_WState_Hidden);
    w->setParent(parent);
    // setParent() hides the widget, so its visibility has to be set again after the move.
    w->setVisible(!hidden);
}

} // namespace kestu::ui::ComponentKinds
