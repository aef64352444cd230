#pragma once

#include <QObject>
#include <QPointer>
#include <exception>
#include <functional>
#include <memory>

class QPrinter;
class QWidget;

namespace kestu::ui {

class DialogService;
class Form;

// The library's own application object. It uses the host's Qt application when there is one and
// creates its own otherwise; it owns the library's shared objects and windows, keeps a hidden
// owner window, and routes every exception that escapes an event handler of a library window to
// one handler (the silent abort is dropped first).
class Application : public QObject {
    Q_OBJECT
public:
    using ExceptionHandler = std::function<void(const std::exception&)>;

    static Application& instance();

    // The name the owner of this object goes by, which it hands down: the name of the Qt
    // application made here, of the user's temporary folder and of the creator its documents
    // name. Empty until set.
    void setProgramName(const QString& name) { m_programName = name; }
    const QString& programName() const { return m_programName; }

    // Makes sure a Qt GUI application exists, creating the library's own, under the program
    // name, when the host has none (on the offscreen platform when there is no display).
    void ensureQtApplication();
    bool ownsQtApplication() const { return m_ownApp != nullptr; }

    // The hidden window that owns the library's dialogs and started processes; created on demand.
    QWidget* ownerWindow();
    bool hasOwnerWindow() const { return !m_owner.isNull(); }

    void setExceptionHandler(ExceptionHandler handler) { m_handler = std::move(handler); }
    bool hasExceptionHandler() const { return bool(m_handler); }
    // Hands an exception to the handler; the silent abort is dropped. Without a handler the
    // message is shown in a plain message box (standard error when there is no screen).
    void handleException(std::exception_ptr error);
    // Runs an event handler and routes what escapes it through handleException().
    void guard(const std::function<void()>& handler);

    // Lets the GUI thread process its pending events.
    void processMessages();
    bool isTerminating() const { return m_terminating; }
    void setTerminating(bool terminating) { m_terminating = terminating; }
    // For a wait that polls (see system::runAndWait): lets the pending events run, then answers
    // whether to go on waiting, which is until the application is terminating.
    bool keepWaiting();

    // Schedules an object for release when control returns to the event loop.
    static void release(QObject* object);

    // Creates a window of class T, owned by owner or else by the hidden owner window, and builds
    // it from its descriptions (Form::create). When building fails the window is deleted and the
    // error reaches the caller.
    template <class T> T* createForm(QWidget* owner = nullptr) {
        ensureQtApplication();
        T* form = new T(owner ? owner : ownerWindow());
        initializeForm(form);
        return form;
    }

    // The dialog service every message and question goes through: the one installed, else the
    // screen's own dialogs.
    DialogService& dialogs();
    DialogService* installedDialogs() const { return m_dialogs; }
    // Installs a service (tests install a scripted one); null goes back to the screen's dialogs.
    void setDialogs(DialogService* dialogs) { m_dialogs = dialogs; }

    // The current printer: the one the last printer set-up dialog confirmed, else the default.
    QPrinter& printer();

    // Frees the windows the owner window holds (each runs its OnDestroy first), except those keep
    // accepts.
    void freeWindows(const std::function<bool(const Form*)>& keep);

    // Frees the owner window (the windows it owns run their OnDestroy first) and, when the
    // library created it, its own Qt application.
    void shutdown();
    // Frees the application object itself (after shutdown()); the next instance() makes a new
    // one. Only when nothing of the library hangs off it any more.
    static void destroyInstance();

private:
    Application();
    ~Application() override;
    void initializeForm(Form* form);
    QPointer<QWidget> m_owner;
    ExceptionHandler m_handler;
    DialogService* m_dialogs = nullptr;
    std::unique_ptr<DialogService> m_screenDialogs;
    std::unique_ptr<QPrinter> m_printer;
    QObject* m_ownApp = nullptr;
    QString m_programName;
    bool m_terminating = false;
};

} // namespace kestu::ui
