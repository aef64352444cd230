#pragma once

// The add-on loaded and synchronized with a fresh host database (both backends), and a driver
// for the modal windows the error path shows: each window shown modally is recorded by class
// and handled by the next scripted step, or closed when no step is left.

#include "library/Library.h"
#include "platform/db/Query.h"
#include "platform/db/SessionRegistry.h"
#include "platform/ui/Application.h"
#include "platform/ui/Form.h"
#include "program/HostSession.h"
#include "session/DataModule_Library.h"
#include "support/TestDatabase.h"

#include <QApplication>
#include <QTimer>
#include <functional>
#include <gtest/gtest.h>

namespace kestu::test {

class ModalDriver : public QObject {
public:
    using Step = std::function<void(ui::Form&)>;

    ModalDriver() {
        m_timer.setInterval(0);
        connect(&m_timer, &QTimer::timeout, this, [this] { poll(); });
        m_timer.start();
    }
    void then(Step step) { m_steps.append(std::move(step)); }
    // The classes of the windows shown modally, in order.
    const QStringList& shown() const { return m_shown; }
    int pendingSteps() const { return int(m_steps.size()); }

private:
    void poll() {
        auto* form = qobject_cast<ui::Form*>(QApplication::activeModalWidget());
        if (!form || !form->isVisible() || form == m_current)
            return;
        m_current = form;
        m_shown.append(QString::fromLatin1(form->metaObject()->className()).section(u':', -1));
        if (m_steps.isEmpty()) {
            form->setModalResult(ui::Form::mrOk);
        } else {
            const Step step = m_steps.takeFirst();
            step(*form);
        }
        // A step that left its window open fails the test rather than hanging it.
        if (form->isVisible()) {
            ADD_FAILURE() << "the step left " << form->metaObject()->className() << " open";
            form->setModalResult(ui::Form::mrOk);
        }
        m_current = nullptr;
    }

    QTimer m_timer;
    QList<Step> m_steps;
    QStringList m_shown;
    ui::Form* m_current = nullptr;
};

// The test program's own application, as a host's: the add-on's windows use it and LibExit
// leaves it. Freed before the program's exit handlers run, while Qt's own objects still exist.
class QtApplicationEnvironment : public ::testing::Environment {
public:
    void SetUp() override {
        static int argc = 1;
        static char name[] = "errors-test";
        static char* argv[] = {name, nullptr};
        m_app = std::make_unique<QApplication>(argc, argv);
    }
    void TearDown() override { m_app.reset(); }

private:
    std::unique_ptr<QApplication> m_app;
};
inline ::testing::Environment* const kQtApplicationEnvironment =
    ::testing::AddGlobalTestEnvironment(new QtApplicationEnvironment);

// Throws the error from an event handler, as a library window's handler would.
inline void raiseInHandler(const QString& message) {
    ui::Application::instance().guard([&] { throw std::runtime_error(message.toStdString()); });
}

class ErrorsFixture : public ::testing::TestWithParam<Backend> {
protected:
    static void SetUpTestSuite() { library::load(); }
    static void TearDownTestSuite() {
        library::LibExit();
        library::unload();
    }

    void SetUp() override {
        host = std::make_unique<TestDatabase>(GetParam());
        handle = db::SessionRegistry::instance().open({host->url(), {}, {}, false});
        host::prepareHostSession(*db::SessionRegistry::instance().connection(handle), company());
        library::DBSync(handle);
    }
    void TearDown() override {
        db::Query::setFaultInjector(nullptr);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        session::DataModule_Library->Database1.close();
        db::SessionRegistry::instance().close(handle);
    }
    virtual int company() const { return 1; }

    int count(const QString& table) const {
        return host->scalar(QStringLiteral("select count(*) from ") + table).toInt();
    }

    std::unique_ptr<TestDatabase> host;
    db::ConnectionHandle handle = 0;
};

} // namespace kestu::test
