/*
 * Builds a window from its chain of stored descriptions and runs its focus, modal loop and
 * closing. create() goes through the chain from the root base to the most derived description: it
 * makes the components, sets properties while putting event settings aside, then binds those
 * events to slots and fills the published members. The component list and level tables filled on
 * the way serve later lookups by name and origin. Published members must be registered before
 * create(), which may succeed only once. A modal answer passes from setModalResult() through
 * close() and closeEvent() back to showModal().
 */
#include "Form.h"

#include "Application.h"
#include "ComponentKinds.h"
#include "Description.h"
#include "DescriptionError.h"
#include "KeyRouter.h"
#include "PendingInput.h"
#include "PopupMenu.h"
#include "WindowManager.h"

#include <QAction>
#include <QApplication>
#include <QContextMenuEvent>
#include <QEventLoop>
#include <QFont>
#include <QPointer>
#include <QScreen>
#include <QTimer>
#include <algorithm>
#include <stdexcept>

namespace kestu::ui {

namespace {

// className() carries the namespaces: "kestu::ui::Form" gives "Form". Without a colon
// lastIndexOf() is -1, so mid(0) keeps the whole name.
QString bareClassName(const QMetaObject* meta) {
    const QString name = QString::fromLatin1(meta->className());
    return name.mid(name.lastIndexOf(u':') + 1);
}

// The description of a class: TF_Name is described by F_Name, any other class by its own name.
QString descriptionNameOf(const QString& className) {
    return className.startsWith(QLatin1String("TF_")) ? className.mid(1) : className;
}

// Substitutions hold for the whole process, so the first window installs them and later ones
// return at once. Qt turns to them only for a family that is not installed.
void installFontSubstitutes() {
    static bool done = false;
    if (done)
        return;
    done = true;
    // The fonts the descriptions name, mapped to the metric-compatible free fonts.
    QFont::insertSubstitutions(QStringLiteral("MS Sans Serif"),
                               {QStringLiteral("Liberation Sans"), QStringLiteral("DejaVu Sans")});
    QFont::insertSubstitutions(QStringLiteral("Arial"), {QStringLiteral("Liberation Sans")});
    QFont::insertSubstitutions(QStringLiteral("Verdana"), {QStringLiteral("DejaVu Sans")});
    QFont::insertSubstitutions(QStringLiteral("Tahoma"), {QStringLiteral("DejaVu Sans")});
    QFont::insertSubstitutions(QStringLiteral("Courier New"), {QStringLiteral("Liberation Mono")});
    QFont::insertSubstitutions(QStringLiteral("Times New Roman"), {QStringLiteral("Liberation Serif")});
}

} // namespace

Form::Form(QWidget* owner)
    : QWidget(owner, Qt::Window)
    , Control(this) {
    installFontSubstitutes();
    installKeyRouter();
    // Closing only hides the window: showModal() still reads the result from the object after
    // close().
    setAttribute(Qt::WA_DeleteOnClose, false);
}

Form::~Form() = default;

void Form::missingComponent(const QString& name, const char* className) const {
    throw std::runtime_error(QStringLiteral("%1 has no component '%2' of class %3")
                                 .arg(bareClassName(metaObject()), name, QString::fromLatin1(className))
                                 .toStdString());
}

std::vector<std::shared_ptr<const Description>> Form::descriptionChain() const {
    std::shared_ptr<const Description> description;
    // The walk stops before Form itself, so a plain Form finds nothing and throws. A class needs
    // Q_OBJECT to be looked up under its own name; without it metaObject() is that of its base.
    for (const QMetaObject* meta = metaObject(); meta && meta != &Form::staticMetaObject;
         meta = meta->superClass()) {
        description = DescriptionLibrary::find(descriptionNameOf(bareClassName(meta)));
        if (description)
            break;
    }
    if (!description)
        throw DescriptionError(bareClassName(metaObject()), 0,
                               QStringLiteral("no window description for this class or its bases"));
    std::vector<std::shared_ptr<const Description>> chain{description};
    // Each base goes in front: a description C based on B based on A gives {A, B, C}, the order in
    // which create() applies them.
    while (!chain.front()->base.isEmpty()) {
        const std::shared_ptr<const Description>& derived = chain.front();
        auto base = DescriptionLibrary::find(derived->base);
        if (!base)
            throw DescriptionError(derived->file, 1,
                                   QStringLiteral("base description '%1' not found").arg(derived->base));
        // Bases that refer to each other would never end. Up to 33 descriptions pass; one more
        // base is taken for a loop.
        if (chain.size() > 32)
            throw DescriptionError(derived->file, 1, QStringLiteral("the chain of bases loops"));
        chain.insert(chain.begin(), base);
    }
    return chain;
}

void Form::create() {
    if (m_created)
        throw std::logic_error("Form::create called twice");
    // Before the person can act in the window: a run it starts knows when the person acted.
    watchInputTimes();
    const auto chain = descriptionChain();
    // Every description creates its components before any property is set, so a base's settings
    // already find the components of a derived description in place.
    for (const auto& description : chain) {
        m_descriptionNames.append(description->name);
        createComponents(*description);
    }
    for (const auto& description : chain) {
        // The loop variable refers to the element inside chain, so the pointer difference is its
        // index, 0 for the root base. With a copy it would not be.
        m_applyingLevel = int(&description - chain.data());
        applyProperties(*description);
    }
    // Bound after all properties, so setting them runs no described handler. Published members are
    // filled before loaded() and OnCreate, which may use them.
    bindHandlers();
    fillPublished();
    for (QObject* component : std::as_const(m_components))
        if (auto* action = qobject_cast<QAction*>(component)) {
            // The items of a control's own menu act only while the focus is in that control.
            auto* menu = qobject_cast<PopupMenu*>(action->parent());
            // Actions outside a popup menu, those of the window's own menu and those of a menu
            // attached to no control are added to the window.
            if (!menu || menu == m_popupMenu || !menu->isAttached())
                addAction(action);
        }
    setTabOrders();
    // Has to follow the properties: a window that is not sizeable is fixed at the size it has at
    // this point.
    applyWindowFlags();
    arrangeAligned(this);
    for (QObject* component : std::as_const(m_components))
        if (Control* control = Control::of(component))
            control->loaded();
    loaded();
    // Set once the steps above went through, so destroying() runs no OnDestroy for a window whose
    // creation threw. In OnCreate it is already true, and the border setters take effect at once.
    m_created = true;
    fireGuarded("OnCreate");
}

int Form::descriptionLevelOf(const QObject* component) const {
    return m_componentLevels.value(component, -1);
}

int Form::descriptionLevelOf(const QObject* target, const QByteArray& property) const {
    return m_propertyLevels.value({target, property}, -1);
}

void Form::createComponents(const Description& description) {
    for (const ComponentSection& section : description.components) {
        QObject* existing = findComponent(section.name);
        if (!section.createsComponent()) {
            if (!existing)
                throw DescriptionError(description.file, section.line,
                                       QStringLiteral("no component '%1' to change").arg(section.name));
            continue;
        }
        if (existing)
            throw DescriptionError(description.file, section.line,
                                   QStringLiteral("component '%1' already exists").arg(section.name));
        QObject* container = this;
        // The container must exist by now, made earlier in this description, by a base, or by
        // addComponent().
        if (!section.parent.isEmpty()) {
            container = findComponent(section.parent);
            if (!container)
                throw DescriptionError(description.file, section.line,
                                       QStringLiteral("no container '%1'").arg(section.parent));
        }
        QObject* component =
            ComponentKinds::create(section.kind, *this, container, description.file, section.line);
        component->setObjectName(section.name);
        m_components.append(component);
        // create() has just appended this description's name, so the level is the count less one:
        // for the second description 2 - 1 = 1.
        m_componentLevels.insert(component, int(m_descriptionNames.size()) - 1);
    }
}

void Form::applyProperties(const Description& description) {
    auto apply = [&](QObject* target, const QList<PropertySetting>& properties) {
        for (const PropertySetting& p : properties) {
            // Event settings are only collected here, for bindHandlers(). They get no entry in
            // m_propertyLevels, so descriptionLevelOf() gives -1 for them.
            if (p.name.startsWith("On")) {
                if (!Control::of(target))
                    p.value.fail(QStringLiteral("'%1' has no events").arg(target->objectName()));
                m_pendingHandlers.push_back({target, p.name, p.value.text(), p.value.file, p.value.line});
                continue;
            }
            ComponentKinds::applyProperty(*this, target, p.name, p.value);
            // insert() replaces an earlier entry and the chain runs base first, so the most
            // derived level remains: a property set at levels 0 and 2 reads 2.
            m_propertyLevels.insert({target, p.name}, m_applyingLevel);
        }
    };
    apply(this, description.window);
    for (const ComponentSection& section : description.components) {
        QObject* component = findComponent(section.name);
        if (!section.createsComponent() && !section.parent.isEmpty())
            ComponentKinds::moveTo(*this, component, section.parent, description.file, section.line);
        apply(component, section.properties);
    }
}

void Form::bindHandlers() {
    // Later settings of the same event (a derived description) replace earlier ones.
    for (const PendingHandler& pending : m_pendingHandlers) {
        // Not null: applyProperties() refuses events on a target that is no Control.
        Control* control = Control::of(pending.component);
        // An empty name lets a derived description take off a handler its base bound.
        if (pending.name.isEmpty()) {
            control->setHandler(pending.event, Handler());
            continue;
        }
        bool wrongShape = false;
        const Handler handler =
            Handler::find(this, pending.name.toLatin1(), eventShape(pending.event), &wrongShape);
        // This also covers a handler that a later setting replaces: the name in the base
        // description must still resolve.
        if (!handler.isValid())
            throw DescriptionError(pending.file, pending.line,
                                   wrongShape
                                       ? QStringLiteral("handler '%1' does not take the parameters of %2")
                                             .arg(pending.name, QString::fromLatin1(pending.event))
                                       : QStringLiteral("%1 has no handler '%2'")
                                             .arg(bareClassName(metaObject()), pending.name));
        control->setHandler(pending.event, handler);
    }
    m_pendingHandlers.clear();
}

void Form::fillPublished() {
    for (const PublishedField& field : m_published) {
        QObject* component = findComponent(field.name);
        if (!component)
            throw DescriptionError(m_descriptionNames.last(), 0,
                                   QStringLiteral("%1 publishes '%2', which no description creates")
                                       .arg(bareClassName(metaObject()), field.name));
        // Published stores the component with a static_cast, so a wrong class has to be caught
        // here.
        if (!component->metaObject()->inherits(field.type))
            throw DescriptionError(m_descriptionNames.last(), 0,
                                   QStringLiteral("'%1' is a %2, not a %3")
                                       .arg(field.name,
                                            QString::fromLatin1(component->metaObject()->className()),
                                            QString::fromLatin1(field.type->className())));
        field.assign(component);
    }
}

void Form::setTabOrders() {
    // Within each container, controls take the focus in the order of their TabOrder; a container's
    // controls come at the container's own place.
    std::vector<QWidget*> order;
    std::function<void(QWidget*)> visit = [&](QWidget* container) {
        // A control that does not take the focus itself passes it to its own parts (the choices
        // of a radio group), in their order.
        if (container != this && !(container->focusPolicy() & Qt::TabFocus)) {
            for (QObject* child : container->children()) {
                auto* w = qobject_cast<QWidget*>(child);
                if (w && !w->isWindow() && !Control::of(w) && (w->focusPolicy() & Qt::TabFocus))
                    order.push_back(w);
            }
        }
        std::vector<QWidget*> children;
        for (QObject* child : container->children()) {
            auto* w = qobject_cast<QWidget*>(child);
            if (w && !w->isWindow() && Control::of(w))
                children.push_back(w);
        }
        // Stable, so controls with equal orders, or with none set (read as 0), keep their order
        // among the children.
        std::stable_sort(children.begin(), children.end(), [](QWidget* a, QWidget* b) {
            return a->property("kestuTabOrder").toInt() < b->property("kestuTabOrder").toInt();
        });
        // With A at 1, a panel at 2 that takes no focus and holds X at 0 and Y at 1, and B at 3,
        // the result is A, X, Y, B.
        for (QWidget* w : children) {
            if (w->focusPolicy() & Qt::TabFocus)
                order.push_back(w);
            visit(w);
        }
    };
    visit(this);
    // setTabOrder() puts its second widget after its first, so the pairs must be linked from front
    // to back.
    for (size_t i = 1; i < order.size(); ++i)
        QWidget::setTabOrder(order[i - 1], order[i]);
}

void Form::setBorderStyle(BorderStyle style) {
    m_borderStyle = style;
    // Until creation is complete the style is only stored; create() applies the flags once for all
    // settings.
    if (m_created)
        applyWindowFlags();
}

void Form::setBorderIcons(int icons) {
    m_borderIcons = icons;
    if (m_created)
        applyWindowFlags();
}

void Form::applyWindowFlags() {
    Qt::WindowFlags flags = m_borderStyle == BorderStyle::Dialog ? Qt::Dialog : Qt::Window;
    if (m_borderStyle == BorderStyle::None) {
        flags |= Qt::FramelessWindowHint;
    } else {
        // CustomizeWindowHint turns off the default title-bar buttons, so only those added below
        // are asked for. With all three icons set, Dialog gets system menu and close, Single also
        // minimize, and Sizeable maximize as well.
        flags |= Qt::CustomizeWindowHint | Qt::WindowTitleHint;
        if (m_borderIcons & SystemMenu)
            flags |= Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint;
        if ((m_borderIcons & Minimize) && m_borderStyle != BorderStyle::Dialog)
            flags |= Qt::WindowMinimizeButtonHint;
        if ((m_borderIcons & Maximize) && m_borderStyle == BorderStyle::Sizeable)
            flags |= Qt::WindowMaximizeButtonHint;
    }
    // setWindowFlags() hides a visible window, so the state is read first and the window shown
    // again at the end.
    const bool visible = isVisible();
    setWindowFlags(flags);
    if (m_borderStyle == BorderStyle::Sizeable) {
        // Lifts the fixed size that another style may have left.
        setMinimumSize(0, 0);
        setMaximumSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX);
    } else {
        setFixedSize(size());
    }
    if (visible)
        show();
}

QObject* Form::findComponent(const QString& name) const {
    for (QObject* component : m_components)
        if (component && component->objectName().compare(name, Qt::CaseInsensitive) == 0)
            return component;
    return nullptr;
}

QList<QObject*> Form::components() const {
    return m_components;
}

void Form::addComponent(const QString& name, QObject* component) {
    if (findComponent(name))
        throw std::logic_error("A component of that name exists already: " + name.toStdString());
    component->setObjectName(name);
    // No level is recorded, so descriptionLevelOf() gives -1 for it. If added before create(), it
    // gets loaded() there like a described component.
    m_components.append(component);
}

QWidget* Form::activeControl() const {
    // The focus may be in an inner part of a library control, so the walk goes up to the nearest
    // Control. It stops before the window, which is a Control too.
    for (QWidget* w = focusWidget(); w && w != this; w = w->parentWidget())
        if (Control::of(w))
            return w;
    return nullptr;
}

bool Form::setActiveControl(QWidget* control, Qt::FocusReason reason) {
    if (control) {
        control->setFocus(reason);
        return true;
    }
    QWidget* current = activeControl();
    if (!current)
        return true;
    Control* c = Control::of(current);
    if (!c->exitControl())
        return false;
    // The exit step has just run; the mark tells the control so when setFocus() below takes the
    // focus from it. If that step already moved the focus elsewhere, the mark stays off.
    c->setExitAlreadyRun(current->hasFocus());
    setFocus(Qt::OtherFocusReason);
    c->setExitAlreadyRun(false);
    return true;
}

int Form::showModal() {
    const Qt::WindowModality before = windowModality();
    // A QPointer, since that window may be deleted while the loop runs.
    const QPointer<QWidget> previous = QApplication::activeWindow();
    setWindowModality(Qt::ApplicationModal);
    // Clears the answer of an earlier run; closeEvent() would otherwise keep it in place of
    // mrCancel.
    m_modalResult = mrNone;
    show();
    activateWindow();
    QEventLoop loop;
    m_modalLoop = &loop;
    loop.exec(QEventLoop::DialogExec);
    m_modalLoop = nullptr;
    hide();
    // Follows hide(), because a change of modality has no effect on a visible window.
    setWindowModality(before);
    giveFocusBack(previous);
    return m_modalResult;
}

void giveFocusBack(QWidget* window) {
    // Without a window manager nobody else would: the window would take no key until clicked.
    if (window && window->isVisible() && !QApplication::activeWindow())
        window->activateWindow();
}

void Form::setModalResult(int result) {
    // Stored before close(), so closeEvent() finds it and keeps it: after mrOk showModal() returns
    // 1. With no modal loop running the value is stored and the window stays open.
    m_modalResult = result;
    if (result != mrNone && m_modalLoop)
        close();
}

void Form::publish(const QString& name, const QMetaObject* type, std::function<void(QObject*)> assign) {
    m_published.push_back({name, type, std::move(assign)});
}

bool Form::event(QEvent* event) {
    // deleteLater() arrives here while the object is still whole. In ~Form() the derived class,
    // with the slots OnDestroy is bound to, would already be gone.
    if (event->type() == QEvent::DeferredDelete)
        destroying();
    return QWidget::event(event);
}

void Form::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    // Spontaneous events come from the window system, as when a minimized window is restored; they
    // neither place the window nor run OnShow.
    if (event->spontaneous())
        return;
    // A maximized window keeps its place; centring would move it out of that state.
    if (!m_shownOnce && m_centred && !(windowState() & Qt::WindowMaximized)) {
        // In an available area of 1920 by 1080 at 0,0 the centre is 959,539, so a window of 400 by
        // 300 moves to 759,389.
        if (QScreen* s = screen())
            move(s->availableGeometry().center() - QPoint(width() / 2, height() / 2));
    }
    // Without a window manager nobody maximizes it: it takes the screen itself.
    if (!m_shownOnce && (windowState() & Qt::WindowMaximized) && !windowManagerRunning()) {
        if (QScreen* s = screen())
            setGeometry(s->availableGeometry());
    }
    // Placement is for the first show, so a window the user moved is not centred again. OnShow
    // runs at every show the program asks for.
    m_shownOnce = true;
    fireGuarded("OnShow");
}

void Form::changeEvent(QEvent* event) {
    QWidget::changeEvent(event);
    if (event->type() != QEvent::WindowStateChange || !(windowState() & Qt::WindowMinimized) ||
        (m_borderIcons & Minimize) || m_borderStyle == BorderStyle::None)
        return;
    // Once the state change has run its course.
    QTimer::singleShot(0, this, [this] {
        // Read again, as the state may have changed before the timer fired. Only the minimized bit
        // is cleared, so a maximized window stays maximized.
        if (windowState() & Qt::WindowMinimized)
            setWindowState((windowState() & ~Qt::WindowMinimized) | Qt::WindowActive);
    });
}

void Form::closeEvent(QCloseEvent* event) {
    QWidget::closeEvent(event);
    if (m_modalLoop) {
        // Closed without an answer, from the title bar for one: showModal() then returns mrCancel,
        // 2.
        if (m_modalResult == mrNone)
            m_modalResult = mrCancel;
        m_modalLoop->quit();
    }
}

void Form::contextMenuEvent(QContextMenuEvent* event) {
    if (m_popupMenu)
        m_popupMenu->popup(event->globalPos());
    else
        QWidget::contextMenuEvent(event);
}

void Form::destroying() {
    if (m_destroying)
        return;
    // Set before the handler runs, so a call made during OnDestroy does not fire it again.
    m_destroying = true;
    if (m_created)
        fireGuarded("OnDestroy");
}

} // namespace kestu::ui
