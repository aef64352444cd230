/*
 * Checks the life of a window: delayed release, modal results, the exit step when focus is taken
 * away, and cursors restored after an exception. Events that normally come from a running loop are
 * supplied by zero timers or sent by hand.
 */
#include "GuiTest.h"
#include "TestWindows.h"

#include "platform/ui/Cursors.h"

#include <QPointer>
#include <QTimer>

using namespace kestu;
using test::TF_TestBase;

namespace {

class Forms : public test::GuiTest {};

TEST_F(Forms, ReleasedWindowRunsOnDestroyWhenControlReturnsToTheLoop) {
    auto& app = ui::Application::instance();
    // QPointer turns null when the window is destroyed, which makes the moment of deletion
    // visible.
    QPointer<TF_TestBase> w = app.createForm<TF_TestBase>();
    EXPECT_EQ(w->parentWidget(), app.ownerWindow());
    EXPECT_TRUE(w->isWindow());
    int destroyed = 0;
    w->onDestroy = [&] {
        ++destroyed;
    };
    ui::Application::release(w);
    EXPECT_FALSE(w.isNull());
    EXPECT_EQ(destroyed, 0);
    // No event loop runs here, so the deferred delete is delivered by hand.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(w.isNull());
    EXPECT_EQ(destroyed, 1);
}

TEST_F(Forms, ShowModalReturnsTheResultThatClosedIt) {
    std::unique_ptr<TF_TestBase> w(ui::Application::instance().createForm<TF_TestBase>());
    // Queued first because showModal blocks; the timer fires in its loop.
    QTimer::singleShot(0, w.get(), [&] { w->setModalResult(ui::Form::mrOk); });
    EXPECT_EQ(w->showModal(), ui::Form::mrOk);
    EXPECT_FALSE(w->isVisible());
    QTimer::singleShot(0, w.get(), [&] { w->close(); });
    // Closing without a result counts as cancel. The same window can be shown again, with one
    // FormShow each time.
    EXPECT_EQ(w->showModal(), ui::Form::mrCancel);
    EXPECT_EQ(w->log.count(QStringLiteral("FormShow")), 2);
}

TEST_F(Forms, TakingTheFocusAwayRunsTheExitStepFirst) {
    std::unique_ptr<TF_TestBase> w(ui::Application::instance().createForm<TF_TestBase>());
    showActive(w.get());
    w->Edit1->setFocus();
    w->log.clear();
    ASSERT_TRUE(w->setActiveControl(nullptr));
    EXPECT_EQ(w->log, QStringList{QStringLiteral("Edit1 Exit")}); // once, not again on the focus change
    EXPECT_EQ(w->activeControl(), nullptr);

    w->Edit1->setFocus();
    w->log.clear();
    w->onExit = [] {
        throw std::runtime_error("invalid value");
    };
    EXPECT_THROW(w->setActiveControl(nullptr), std::runtime_error);
    // A throwing exit step keeps the focus where it was.
    EXPECT_EQ(w->activeControl(), w->Edit1.get());
    // Keeps a later exit from Edit1 from throwing again.
    w->onExit = nullptr;
}

TEST_F(Forms, CursorsComeBackAlsoWhenTheOperationFails) {
    std::unique_ptr<TF_TestBase> w(ui::Application::instance().createForm<TF_TestBase>());
    try {
        const ui::ScreenCursor hourglass;
        const ui::WindowCursor sqlWait(w.get());
        // Guards the dereference below, as overrideCursor() is null when none is set.
        ASSERT_NE(QGuiApplication::overrideCursor(), nullptr);
        EXPECT_EQ(QGuiApplication::overrideCursor()->shape(), Qt::WaitCursor);
        EXPECT_EQ(w->cursor().shape(), Qt::BusyCursor);
        // Unwinding destroys both cursor objects before the handler is entered.
        throw std::runtime_error("failed");
    } catch (const std::runtime_error&) {
    }
    EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr);
    EXPECT_EQ(w->cursor().shape(), Qt::ArrowCursor);
}

} // namespace
