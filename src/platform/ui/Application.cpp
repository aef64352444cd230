/*
 * Keeps the one object that the library's windows, dialogs, printer and error reports hang off,
 * inside a host's Qt application or one it makes itself. instance() creates it on demand, and
 * destroyInstance() runs shutdown() before deleting it. Forms are children of a hidden owner
 * window, which can exist only once there is a QApplication, so ensureQtApplication() comes first
 * where the host has none. Exceptions from guarded handlers end up in handleException().
 */
#include "Application.h"

#include "Control.h"
#include "DialogTexts.h"
#include "Dialogs.h"
#include "Form.h"
#include "KeyRouter.h"
#include "ScreenDialogs.h"
#include "SilentAbort.h"

#include "platform/system/PrintableText.h"

#include <QApplication>
#include <QMessageBox>
#include <QPrinter>
#include <QWidget>
#include <cstdio>

namespace kestu::ui {

Application::Application() {
    setObjectName(QStringLiteral("Application"));
}

Application::~Application() = default;

namespace {
// Not a static object: objects of the library hang off it until LibExit, and the library may be
// unloaded without LibExit; it goes only through destroyInstance().
Application*& instancePointer() {
    static Application* app = nullptr;
    return app;
}
} // namespace

Application& Application::instance() {
    Application*& app = instancePointer();
    if (!app)
        app = new Application;
    return *app;
}

// The pointer is cleared only after shutdown(), so code run by a form's destroying() that asks for
// instance() still gets this object, not a fresh one. A later instance() starts anew.
void Application::destroyInstance() {
    Application*& app = instancePointer();
    if (app)
        app->shutdown();
    delete app;
    app = nullptr;
}

void Application::ensureQtApplication() {
    if (QCoreApplication::instance())
        return;
    // Without any display a QApplication would abort the process, so the offscreen platform is
    // chosen, but only when none of the three variables is set.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM") && qEnvironmentVariableIsEmpty("DISPLAY") &&
        qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    // Qt keeps the argument vector for the application's life.
    static int argc = 1;
    // Static because argv[0] points into its buffer.
    static QByteArray name;
    static char* argv[] = {nullptr, nullptr};
    name = m_programName.toLocal8Bit();
    argv[0] = name.data();
    m_ownApp = new QApplication(argc, argv);
}

QWidget* Application::ownerWindow() {
    // A widget cannot be made under a plain QCoreApplication, so the result may be null.
    if (!m_owner && qobject_cast<QApplication*>(QCoreApplication::instance())) {
        m_owner = new QWidget;
        m_owner->setObjectName(QStringLiteral("ApplicationOwnerWindow"));
        m_owner->setAttribute(Qt::WA_DontShowOnScreen);
    }
    return m_owner.data();
}

// SilentAbort ends here without a word. Other standard exceptions go to the handler if one is set,
// else to a message box or stderr; anything not derived from std::exception passes on to the
// caller.
void Application::handleException(std::exception_ptr error) {
    try {
        std::rethrow_exception(error);
    } catch (const SilentAbort&) {
    } catch (const std::exception& e) {
        if (m_handler) {
            m_handler(e);
            return;
        }
        const QString message = QString::fromUtf8(e.what());
        // Offscreen, nobody could close a message box, and the program would wait forever.
        if (qobject_cast<QApplication*>(QCoreApplication::instance()) &&
            QGuiApplication::platformName() != QLatin1String("offscreen")) {
            QMessageBox::critical(nullptr, QCoreApplication::applicationName(), message);
        } else {
            std::fprintf(stderr, "%s\n", qPrintable(system::printable(message)));
        }
    }
}

void Application::guard(const std::function<void()>& handler) {
    try {
        handler();
    } catch (...) {
        handleException(std::current_exception());
    }
}

void Application::processMessages() {
    QCoreApplication::processEvents();
}

// Events are handled first, so a request to end that arrives among them already counts in this
// answer.
bool Application::keepWaiting() {
    processMessages();
    return !isTerminating();
}

// Deletion waits for the event loop, so an object may be released from within its own signal
// handler.
void Application::release(QObject* object) {
    if (object)
        object->deleteLater();
}

// If create() throws, the form is already deleted when the exception reaches the caller, who must
// not touch the pointer again.
void Application::initializeForm(Form* form) {
    try {
        form->create();
    } catch (...) {
        delete form;
        throw;
    }
}

DialogService& Application::dialogs() {
    if (m_dialogs)
        return *m_dialogs;
    if (!m_screenDialogs)
        m_screenDialogs = std::make_unique<ScreenDialogs>();
    return *m_screenDialogs;
}

QPrinter& Application::printer() {
    if (!m_printer)
        m_printer = std::make_unique<QPrinter>(QPrinter::HighResolution);
    return *m_printer;
}

void Application::freeWindows(const std::function<bool(const Form*)>& keep) {
    if (!m_owner)
        return;
    // The list is a copy, so deleting while walking it is fine. Forms nested deeper go with their
    // parents.
    for (Form* form : m_owner->findChildren<Form*>(Qt::FindDirectChildrenOnly)) {
        if (keep && keep(form))
            continue;
        form->destroying();
        delete form;
    }
}

// The order matters: each form hears destroying() before any is deleted, and widgets and printer
// go before the QApplication they depend on.
void Application::shutdown() {
    if (m_owner) {
        for (Form* form : m_owner->findChildren<Form*>(Qt::FindDirectChildrenOnly))
            form->destroying();
    }
    delete m_owner.data();
    // Nothing of the library stays hooked into a Qt application that outlives it.
    removeKeyRouter();
    removeControlEvents();
    m_printer.reset();
    m_handler = nullptr;
    // Set only when ensureQtApplication() made the application; a host's own is left running.
    if (m_ownApp) {
        delete m_ownApp;
        m_ownApp = nullptr;
    }
}

// The messages of Dialogs.h that go through the application object's dialog service.
DialogButton messageDlg(const QString& text, DialogKind kind, const QList<DialogButton>& buttons) {
    return messageDlg(Application::instance().dialogs(), text, kind, buttons);
}

DialogButton messageBox(const QString& text, const QString& caption, DialogKind kind,
                        const QList<DialogButton>& buttons) {
    // The message takes kind and caption ahead of the text, unlike the parameters here.
    return Application::instance().dialogs().message({kind, caption, text, buttons});
}

} // namespace kestu::ui
