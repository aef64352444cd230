#include "ComponentKinds.h"

#include "Bevel.h"
#include "CheckBox.h"
#include "ComboBox.h"
#include "DataGrid.h"
#include "DateEdit.h"
#include "Description.h"
#include "DescriptionError.h"
#include "Edit.h"
#include "Form.h"
#include "Label.h"
#include "Memo.h"
#include "MenuItem.h"
#include "Panel.h"
#include "PopupMenu.h"
#include "PrintDialog.h"
#include "RadioButton.h"
#include "RadioGroup.h"
#include "SpeedButton.h"
#include "ToolBar.h"
#include "ToolDivider.h"
#include "Translation.h"

#include "platform/db/Query.h"

#include <QAbstractItemView>
#include <QAbstractSpinBox>
#include <QHash>
#include <QKeySequence>
#include <QMetaEnum>
#include <QStyle>

namespace kestu::ui::ComponentKinds {

namespace {

struct Kind {
    Factory factory;
    Setter setter;
};

const char* const kindProperty = "kestuKind";

QWidget* containerWidget(QObject* container, const QString& kind, const QString& file, int line) {
    auto* w = qobject_cast<QWidget*>(container);
    if (!w || qobject_cast<QMenu*>(container))
        throw DescriptionError(
            file, line, QStringLiteral("a %1 needs a window, panel or tool bar as its container").arg(kind));
    return w;
}

template <class T> Factory widgetFactory(std::function<void(T*)> setUp = {}) {
    return [setUp](Form&, QObject* container) -> QObject* {
        auto* w = new T(static_cast<QWidget*>(container));
        if (setUp)
            setUp(w);
        return w;
    };
}

Qt::Alignment horizontalAlignment(const DescriptionValue& v) {
    switch (v.oneOf({QStringLiteral("Left"), QStringLiteral("Right"), QStringLiteral("Center")})) {
    case 1:
        return Qt::AlignRight;
    case 2:
        return Qt::AlignHCenter;
    default:
        return Qt::AlignLeft;
    }
}

QIcon glyph(QWidget* widget, const DescriptionValue& v) {
    const QString name = v.text();
    if (name.startsWith(QLatin1String("std:"))) {
        const QMetaEnum pixmaps = QMetaEnum::fromType<QStyle::StandardPixmap>();
        bool ok = false;
        const int id = pixmaps.keyToValue(name.mid(4).toLatin1().constData(), &ok);
        if (!ok)
            v.fail(QStringLiteral("no standard glyph '%1'").arg(name.mid(4)));
        return widget->style()->standardIcon(QStyle::StandardPixmap(id));
    }
    const QIcon icon(name);
    if (icon.isNull())
        v.fail(QStringLiteral("no glyph image '%1'").arg(name));
    return icon;
}

bool isTextControl(QWidget* w) {
    return qobject_cast<QLineEdit*>(w) || qobject_cast<QPlainTextEdit*>(w) || qobject_cast<QComboBox*>(w) ||
           qobject_cast<QAbstractItemView*>(w) || qobject_cast<QAbstractSpinBox*>(w);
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
        w->setHidden(!v.toBool());
    } else if (p == "Enabled") {
        w->setEnabled(v.toBool());
    } else if (p == "Hint") {
        w->setToolTip(v.text());
    } else if (p == "ShowHint") {
        if (!v.toBool())
            w->setToolTip(QString());
    } else if (p == "TabOrder") {
        w->setProperty("kestuTabOrder", v.toInt());
    } else if (p == "TabStop") {
        w->setFocusPolicy(v.toBool() ? Qt::StrongFocus : Qt::ClickFocus);
    } else if (p == "ParentBackground") {
        w->setAutoFillBackground(!v.toBool());
    } else if (control && p == "Align") {
        control->setAlign(
            Align(v.oneOf({QStringLiteral("None"), QStringLiteral("Top"), QStringLiteral("Bottom"),
                           QStringLiteral("Left"), QStringLiteral("Right"), QStringLiteral("Client")})));
    } else if (control && p == "Color") {
        if (isTextControl(w)) {
            control->ownPalette().setColor(QPalette::Base, v.toColor());
        } else {
            control->ownPalette().setColor(QPalette::Window, v.toColor());
            w->setAutoFillBackground(true);
        }
        control->applyOwnPalette();
    } else if (control && p.startsWith("Font.")) {
        QFont& font = control->ownFont();
        const QByteArray part = p.mid(5);
        if (part == "Name") {
            font.setFamilies({v.text()});
        } else if (part == "Height") {
            font.setPixelSize(std::abs(v.toInt()));
        } else if (part == "Size") {
            font.setPointSize(v.toInt());
        } else if (part == "Style") {
            font.setBold(false);
            font.setItalic(false);
            font.setUnderline(false);
            font.setStrikeOut(false);
            for (const QString& item : v.items) {
                DescriptionValue one = v;
                one.items = QStringList{item};
                switch (
                    one.oneOf({QStringLiteral("Regular"), QStringLiteral("Bold"), QStringLiteral("Italic"),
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
                    control->ownPalette().setColor(group, role, c);
            control->applyOwnPalette();
            return true;
        } else {
            return false;
        }
        control->applyOwnFont();
    } else {
        return false;
    }
    return true;
}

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
        auto* menu = qobject_cast<PopupMenu*>(form.findComponent(v.text()));
        if (!menu)
            v.fail(QStringLiteral("no popup menu '%1'").arg(v.text()));
        form.setPopupMenu(menu);
    } else {
        return setWidgetProperty(&form, p, v);
    }
    return true;
}

QHash<QString, Kind>& registry();

void registerBuiltIns(QHash<QString, Kind>& kinds) {
    auto add = [&](const QString& name, Factory f, Setter s) {
        kinds.insert(name, {std::move(f), std::move(s)});
    };
    auto none = [](Form&, QObject*, const QByteArray&, const DescriptionValue&) {
        return false;
    };

    add(QStringLiteral("Panel"), widgetFactory<Panel>(),
        [](Form&, QObject* o, const QByteArray& p, const DescriptionValue& v) {
            auto* panel = static_cast<Panel*>(o);
            if (p == "BevelOuter")
                panel->setBevelOuter(Panel::Bevel(
                    v.oneOf({QStringLiteral("None"), QStringLiteral("Raised"), QStringLiteral("Lowered")})));
            else if (p == "Caption")
                panel->setCaption(v.text());
            else
                return false;
            return true;
        });
    add(QStringLiteral("Bevel"), widgetFactory<Bevel>(),
        [](Form&, QObject* o, const QByteArray& p, const DescriptionValue& v) {
            if (p != "Shape")
                return false;
            static_cast<Bevel*>(o)->setShape(Bevel::Shape(
                v.oneOf({QStringLiteral("Box"), QStringLiteral("Frame"), QStringLiteral("TopLine"),
                         QStringLiteral("BottomLine"), QStringLiteral("LeftLine"),
                         QStringLiteral("RightLine"), QStringLiteral("Spacer")})));
            return true;
        });
    add(QStringLiteral("ToolBar"), widgetFactory<ToolBar>(),
        [](Form&, QObject* o, const QByteArray& p, const DescriptionValue& v) {
            auto* bar = static_cast<ToolBar*>(o);
            if (p == "ButtonHeight")
                bar->setButtonHeight(v.toInt());
            else if (p == "ButtonWidth")
                bar->setButtonWidth(v.toInt());
            else if (p == "Transparent")
                bar->setAutoFillBackground(!v.toBool());
            else if (p == "Flat" || p == "Wrapable")
                v.toBool(); // a flat look and wrapping change nothing in a single row of speed buttons
            else
                return false;
            return true;
        });
    auto buttonSetter = [](Form&, QObject* o, const QByteArray& p, const DescriptionValue& v) {
        auto* button = static_cast<SpeedButton*>(o);
        if (p == "Caption")
            button->setCaption(v.text());
        else if (p == "Glyph")
            button->setGlyph(glyph(button, v));
        else if (p == "Flat")
            button->setFlat(v.toBool());
        else if (p == "NumGlyphs")
            v.toInt(); // one image serves every state
        else
            return false;
        return true;
    };
    add(QStringLiteral("SpeedButton"), widgetFactory<SpeedButton>(), buttonSetter);
    add(QStringLiteral("BarButton"), widgetFactory<SpeedButton>([](SpeedButton* b) { b->useToolBarLook(); }),
        buttonSetter);
    add(QStringLiteral("ToolDivider"), widgetFactory<ToolDivider>(), none);
    add(QStringLiteral("Label"), widgetFactory<Label>(),
        [](Form& form, QObject* o, const QByteArray& p, const DescriptionValue& v) {
            auto* label = static_cast<Label*>(o);
            if (p == "Caption") {
                label->setCaption(v.text());
            } else if (p == "Alignment") {
                label->setAlignment(horizontalAlignment(v) | Qt::AlignVCenter);
            } else if (p == "AutoSize") {
                label->setAutoSize(v.toBool());
            } else if (p == "WordWrap") {
                label->setWordWrap(v.toBool());
            } else if (p == "Transparent") {
                label->setAutoFillBackground(!v.toBool());
            } else if (p == "FocusControl") {
                auto* buddy = qobject_cast<QWidget*>(form.findComponent(v.text()));
                if (!buddy)
                    v.fail(QStringLiteral("no control '%1'").arg(v.text()));
                label->setBuddy(buddy);
            } else {
                return false;
            }
            return true;
        });
    add(QStringLiteral("Edit"), widgetFactory<Edit>(),
        [](Form&, QObject* o, const QByteArray& p, const DescriptionValue& v) {
            auto* edit = static_cast<Edit*>(o);
            if (p == "Text")
                edit->setText(v.text());
            else if (p == "MaxLength")
                edit->setMaxLength(v.toInt() > 0 ? v.toInt() : 32767);
            else if (p == "ReadOnly")
                edit->setReadOnly(v.toBool());
            else
                return false;
            return true;
        });
    add(QStringLiteral("Memo"), widgetFactory<Memo>(),
        [](Form&, QObject* o, const QByteArray& p, const DescriptionValue& v) {
            auto* memo = static_cast<Memo*>(o);
            if (p == "Lines")
                memo->setLines(v.items);
            else if (p == "ReadOnly")
                memo->setReadOnly(v.toBool());
            else if (p == "WordWrap")
                memo->setLineWrapMode(v.toBool() ? QPlainTextEdit::WidgetWidth : QPlainTextEdit::NoWrap);
            else
                return false;
            return true;
        });
    add(QStringLiteral("ComboBox"), widgetFactory<ComboBox>(),
        [](Form&, QObject* o, const QByteArray& p, const DescriptionValue& v) {
            auto* combo = static_cast<ComboBox*>(o);
            if (p == "Items")
                combo->setItems(v.items);
            else if (p == "ItemIndex")
                combo->setCurrentIndex(v.toInt());
            else if (p == "Style")
                combo->setStyle(
                    ComboBox::Style(v.oneOf({QStringLiteral("DropDown"), QStringLiteral("DropDownList")})));
            else if (p == "Text")
                combo->setEditText(v.text());
            else if (p == "DropDownCount")
                combo->setMaxVisibleItems(v.toInt());
            else
                return false;
            return true;
        });
    auto checkSetter = [](Form&, QObject* o, const QByteArray& p, const DescriptionValue& v) {
        auto* button = static_cast<QAbstractButton*>(o);
        if (p == "Caption")
            button->setText(v.text());
        else if (p == "Checked")
            button->setChecked(v.toBool());
        else
            return false;
        return true;
    };
    add(QStringLiteral("CheckBox"), widgetFactory<CheckBox>(), checkSetter);
    add(QStringLiteral("RadioButton"), widgetFactory<RadioButton>(), checkSetter);
    add(QStringLiteral("RadioGroup"), widgetFactory<RadioGroup>(),
        [](Form&, QObject* o, const QByteArray& p, const DescriptionValue& v) {
            auto* group = static_cast<RadioGroup*>(o);
            if (p == "Caption")
                group->setCaption(v.text());
            else if (p == "Items")
                group->setItems(v.items);
            else if (p == "Columns")
                group->setColumns(v.toInt());
            else if (p == "ItemIndex")
                group->setItemIndex(v.toInt());
            else if (p == "ShowFrame")
                group->setShowsFrame(v.toBool());
            else
                return false;
            return true;
        });
    add(QStringLiteral("DateEdit"), widgetFactory<DateEdit>(),
        [](Form&, QObject* o, const QByteArray& p, const DescriptionValue& v) {
            if (p != "AllowEmpty")
                return false;
            static_cast<DateEdit*>(o)->setAllowsEmpty(v.toBool());
            return true;
        });
    add(QStringLiteral("DataGrid"), widgetFactory<DataGrid>(),
        [](Form& form, QObject* o, const QByteArray& p, const DescriptionValue& v) {
            auto* grid = static_cast<DataGrid*>(o);
            if (p == "Indicator") {
                grid->setIndicator(v.toBool());
                return true;
            }
            if (p == "TitleFont.Style") {
                bool bold = false;
                for (const QString& item : v.items) {
                    DescriptionValue one = v;
                    one.items = QStringList{item};
                    bold = one.oneOf({QStringLiteral("Regular"), QStringLiteral("Bold")}) == 1 || bold;
                }
                grid->setBoldTitles(bold);
                return true;
            }
            if (p != "Query")
                return false;
            auto* query = qobject_cast<db::Query*>(form.findComponent(v.text()));
            if (!query)
                v.fail(QStringLiteral("no query '%1'").arg(v.text()));
            grid->setQuery(query);
            return true;
        });
    add(
        QStringLiteral("PopupMenu"), [](Form& form, QObject*) -> QObject* { return new PopupMenu(&form); },
        none);
    add(
        QStringLiteral("MenuItem"),
        [](Form&, QObject* container) -> QObject* {
            auto* item = new MenuItem(container);
            static_cast<QMenu*>(container)->addAction(item);
            return item;
        },
        [](Form&, QObject* o, const QByteArray& p, const DescriptionValue& v) {
            auto* item = static_cast<MenuItem*>(o);
            if (p == "Caption") {
                item->setCaption(v.text());
            } else if (p == "ShortCut") {
                const QKeySequence keys = QKeySequence::fromString(v.text(), QKeySequence::PortableText);
                if (keys.isEmpty())
                    v.fail(QStringLiteral("'%1' is not a shortcut").arg(v.text()));
                item->setShortCut(keys);
            } else if (p == "Enabled") {
                item->setEnabled(v.toBool());
            } else if (p == "Visible") {
                item->setVisible(v.toBool());
            } else if (p == "Checked") {
                item->setCheckable(true);
                item->setChecked(v.toBool());
            } else {
                return false;
            }
            return true;
        });
    add(
        QStringLiteral("PrintDialog"),
        [](Form& form, QObject*) -> QObject* { return new PrintDialog(&form); },
        [](Form&, QObject* o, const QByteArray& p, const DescriptionValue& v) {
            if (p != "PageRange")
                return false;
            static_cast<PrintDialog*>(o)->setPageRangeChoice(v.toBool());
            return true;
        });
    add(
        QStringLiteral("Translation"),
        [](Form& form, QObject*) -> QObject* { return new Translation(&form); },
        [](Form&, QObject* o, const QByteArray& p, const DescriptionValue& v) {
            auto* t = static_cast<Translation*>(o);
            if (p == "Languages") {
                t->setLanguages(v.items);
                return true;
            }
            if (t->languages().isEmpty())
                v.fail(QStringLiteral("the languages come before the texts"));
            if (v.items.size() != t->languages().size())
                v.fail(QStringLiteral("%1 texts for %2 languages")
                           .arg(v.items.size())
                           .arg(t->languages().size()));
            t->addRow(QString::fromLatin1(p), v.items);
            return true;
        });
    add(
        QStringLiteral("Query"), [](Form& form, QObject*) -> QObject* { return new db::Query(&form); },
        [](Form&, QObject* o, const QByteArray& p, const DescriptionValue& v) {
            if (p != "DatabaseName")
                return false;
            static_cast<db::Query*>(o)->setDatabaseName(v.text());
            return true;
        });
}

QHash<QString, Kind>& registry() {
    static QHash<QString, Kind> kinds = [] {
        QHash<QString, Kind> k;
        registerBuiltIns(k);
        return k;
    }();
    return kinds;
}

} // namespace

void registerKind(const QString& kind, Factory factory, Setter setter) {
    registry().insert(kind, {std::move(factory), std::move(setter)});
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
    if (kind == QLatin1String("MenuItem")) {
        if (!qobject_cast<PopupMenu*>(container))
            throw DescriptionError(file, line, QStringLiteral("a MenuItem belongs in a PopupMenu"));
    } else if (!(kind == QLatin1String("PopupMenu") || kind == QLatin1String("PrintDialog") ||
                 kind == QLatin1String("Translation") || kind == QLatin1String("Query"))) {
        containerWidget(container, kind, file, line);
    }
    QObject* component = it->factory(form, container);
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
    value.fail(QStringLiteral("unknown property '%1' of a %2")
                   .arg(QString::fromLatin1(property), kind.isEmpty() ? QStringLiteral("component") : kind));
}

void moveTo(Form& form, QObject* component, const QString& container, const QString& file, int line) {
    auto* w = qobject_cast<QWidget*>(component);
    QObject* target = form.findComponent(container);
    if (!target && container.compare(form.objectName(), Qt::CaseInsensitive) == 0)
        target = &form;
    if (!w || !target)
        throw DescriptionError(
            file, line, QStringLiteral("cannot move '%1' into '%2'").arg(component->objectName(), container));
    QWidget* parent = containerWidget(target, QStringLiteral("component"), file, line);
    const bool hidden =
        w->testAttribute(Qt::WA_WState_ExplicitShowHide) && w->testAttribute(Qt::WA_WState_Hidden);
    w->setParent(parent);
    w->setVisible(!hidden);
}

} // namespace kestu::ui::ComponentKinds
