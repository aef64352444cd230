#pragma once

// Helpers for tests that drive windows on the offscreen platform.

#include "QtPrinters.h"

#include "platform/ui/Application.h"
#include "platform/ui/controls/StandardKinds.h"

#include <QApplication>
#include <QTest>
#include <QWidget>
#include <gtest/gtest.h>

namespace kestu::test {

// A test with a Qt application (the library's own, offscreen) and an exception handler that
// records what escapes event handlers.
class GuiTest : public ::testing::Test {
protected:
    void SetUp() override {
        ui::registerStandardKinds();
        ui::Application::instance().ensureQtApplication();
        ui::Application::instance().setExceptionHandler(
            [this](const std::exception& e) { reported.append(QString::fromUtf8(e.what())); });
    }
    void TearDown() override {
        ui::Application::instance().setExceptionHandler(nullptr);
        // Windows released during the test go now.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    // Shows a window and makes it the active one, so that focus and keys reach it. (Waiting for
    // the focus window itself: a window owned by the hidden owner window counts as active for
    // qWaitForWindowActive before its activation has been processed.)
    static void showActive(QWidget* window) {
        window->show();
        window->activateWindow();
        ASSERT_TRUE(
            QTest::qWaitFor([window] { return QGuiApplication::focusWindow() == window->windowHandle(); }));
    }

    QStringList reported;
};

} // namespace kestu::test
