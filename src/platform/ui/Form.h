#pragma once

#include "Control.h"

#include <QHash>
#include <QWidget>
#include <functional>
#include <memory>
#include <vector>

class QEventLoop;

namespace kestu::ui {

struct Description;
class PopupMenu;

// The plain window class of the library: every window is a Form built from its stored window
// descriptions (see Description). Create windows through Application::createForm<T>(), which
// constructs the class and then calls create():
//
//  1. the descriptions are found by class: TF_Name is described by F_Name, the nearest class up the
//     chain that has a description is used, and that description's bases are applied first;
//  2. every component of every description is created, then the properties are set, base first,
//     so a derived description changes its base's components one by one;
//  3. handler names are bound to this object's slots of that name, searched from the most-derived
//     class; the components the class publishes (Published<T> members) are filled in;
//  4. components are told they are loaded, and OnCreate runs (what escapes it goes to the
//     application's exception handler; the window exists all the same).
//
// Key preview: with keyPreview on, the window's OnKeyDown and OnKeyPress handlers see each key
// before the focused control's own handlers do, and may change or swallow it. Shortcuts of the
// window's menu items work wherever the focus is in the window.
//
// Deleting: release it with Application::release() (deleteLater); OnDestroy runs just before the
// window is deleted that way.
class Form : public QWidget, public Control {
    Q_OBJECT
public:
    enum class BorderStyle { None, Single, Sizeable, Dialog };
    enum BorderIcon { SystemMenu = 1, Minimize = 2, Maximize = 4 };
    // Answers of a modal window, as the message dialogs number them.
    enum ModalResult { mrNone = 0, mrOk = 1, mrCancel = 2 };

    explicit Form(QWidget* owner = nullptr);
    ~Form() override;

    // Builds the window from its descriptions (see above). Throws DescriptionError.
    void create();
    bool isCreated() const { return m_created; }
    // The names of the descriptions applied, base first.
    QStringList descriptionNames() const { return m_descriptionNames; }
    // Where in the chain of descriptions (0 = the root base) a component was created, and the most
    // derived one that set a property of the window (target this) or of a component; -1 for
    // neither. A translation declared by a base leaves alone what a derived description set.
    int descriptionLevelOf(const QObject* component) const;
    int descriptionLevelOf(const QObject* target, const QByteArray& property) const;

    // A component by name, any letter case; null when there is none.
    QObject* findComponent(const QString& name) const;
    // The same, of a given class; throws std::runtime_error when absent or of another class.
    template <class T> T* component(const QString& name) const {
        T* c = qobject_cast<T*>(findComponent(name));
        if (!c)
            missingComponent(name, T::staticMetaObject.className());
        return c;
    }
    // Every component in creation order.
    QList<QObject*> components() const;
    // Adds a component made in code (a query, say) so that descriptions can refer to it by name.
    void addComponent(const QString& name, QObject* component);

    QString caption() const { return windowTitle(); }
    void setCaption(const QString& caption) { setWindowTitle(caption); }
    bool keyPreview() const { return m_keyPreview; }
    void setKeyPreview(bool on) { m_keyPreview = on; }
    BorderStyle borderStyle() const { return m_borderStyle; }
    void setBorderStyle(BorderStyle style);
    int borderIcons() const { return m_borderIcons; }
    void setBorderIcons(int icons);
    // Centre on the screen when first shown.
    void setCentred(bool centred) { m_centred = centred; }
    PopupMenu* popupMenu() const { return m_popupMenu; }
    void setPopupMenu(PopupMenu* menu) { m_popupMenu = menu; }

    // The library control that has (or last had) the focus in this window.
    QWidget* activeControl() const;
    // Moves the focus to a control. With null, takes the focus away from the active control: its
    // exit step runs first and an exception from it reaches the caller (the focus then stays);
    // false when the control kept the focus. A move the user asked for from the keyboard (a menu
    // shortcut) passes Qt::ShortcutFocusReason, so that the control shows its focus mark.
    bool setActiveControl(QWidget* control, Qt::FocusReason reason = Qt::OtherFocusReason);

    // Moves the focus to the next control in tab order, wrapping after the last.
    void selectNextControl() { focusNextPrevChild(true); }

    // Shows the window modally and returns its modal result once it is closed or a result is set.
    int showModal();
    int modalResult() const { return m_modalResult; }
    // A result other than mrNone closes a modal window.
    void setModalResult(int result);

    // Used by Published<T>: a member filled with the component of that name at creation.
    void publish(const QString& name, const QMetaObject* type, std::function<void(QObject*)> assign);

protected:
    bool event(QEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    // A window without the Minimize border icon does not stay minimized: some window managers
    // (openbox) offer minimizing every window whatever it asks for.
    void changeEvent(QEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;

private:
    friend class Application;
    [[noreturn]] void missingComponent(const QString& name, const char* className) const;
    std::vector<std::shared_ptr<const Description>> descriptionChain() const;
    void createComponents(const Description& description);
    void applyProperties(const Description& description);
    void bindHandlers();
    void fillPublished();
    void setTabOrders();
    void applyWindowFlags();
    void destroying();

    struct PendingHandler {
        QObject* component;
        QByteArray event;
        QString name;
        QString file;
        int line;
    };
    struct PublishedField {
        QString name;
        const QMetaObject* type;
        std::function<void(QObject*)> assign;
    };

    QList<QObject*> m_components;
    std::vector<PendingHandler> m_pendingHandlers;
    std::vector<PublishedField> m_published;
    QStringList m_descriptionNames;
    QHash<const QObject*, int> m_componentLevels;
    QHash<QPair<const QObject*, QByteArray>, int> m_propertyLevels;
    int m_applyingLevel = 0;
    PopupMenu* m_popupMenu = nullptr;
    QEventLoop* m_modalLoop = nullptr;
    BorderStyle m_borderStyle = BorderStyle::Sizeable;
    int m_borderIcons = SystemMenu | Minimize | Maximize;
    int m_modalResult = mrNone;
    bool m_keyPreview = false;
    bool m_centred = false;
    bool m_created = false;
    bool m_shownOnce = false;
    bool m_destroying = false;
};

// A member of a window class that refers to one of its described components by name, the way the
// class's published fields are filled from its description:
//
//   ui::Published<ui::SpeedButton> B_Sair{this, "B_Sair"};
//
// It is null until create() has run; create() fails when no description makes the component or
// the component is of another class.
template <class T> class Published {
public:
    Published(Form* form, const char* name) {
        form->publish(QString::fromLatin1(name), &T::staticMetaObject,
                      [this](QObject* object) { m_object = static_cast<T*>(object); });
    }
    Published(const Published&) = delete;
    Published& operator=(const Published&) = delete;

    T* get() const { return m_object; }
    T* operator->() const { return m_object; }
    T& operator*() const { return *m_object; }
    operator T*() const { return m_object; }

private:
    T* m_object = nullptr;
};

// After a window of the library closed: gives the focus back to the window that had it before,
// when that is still shown and no other window has the focus now.
void giveFocusBack(QWidget* window);

} // namespace kestu::ui
