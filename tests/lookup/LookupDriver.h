#pragma once

// Drives a modal dialog from a test. A dialog's Open only returns once the dialog closes, so the
// test schedules its steps first and then calls Open:
//
//   LookupDriver::whenShown([](ui::Form* dialog) {
//       LookupDriver::type(dialog, "Word_Search", "fri");
//       LookupDriver::key(Qt::Key_Return);          // to the focused control
//   });
//   const QVariant value = F_PesquisaGlobal5->Open(sql, 1, 2, 1, pgWordSearch, {});
//
// The steps run inside the dialog's modal loop, once the dialog is the active window. A step
// that leaves the dialog open should close it (key(Qt::Key_Escape), say) or the test hangs;
// whenShown() closes it with Cancel after the steps when they leave it open, so a failed
// expectation ends the call instead of hanging it.

#include "platform/ui/Form.h"

#include <QApplication>
#include <QDeadlineTimer>
#include <QLineEdit>
#include <QTest>
#include <QTimer>
#include <functional>

namespace kestu::test {

struct LookupDriver {
    // Runs steps inside the next modal dialog, with it active; cancels it afterwards if it is
    // still open. The dialog may close inside the steps. Until the dialog is up (at most 10 s) the
    // driver only looks in now and then, and never holds up the events of whatever runs before
    // the dialog opens.
    static void whenShown(std::function<void(ui::Form*)> steps) {
        QTimer::singleShot(0, [steps = std::move(steps)] { attempt(steps, QDeadlineTimer(10000)); });
    }

    // Puts the focus into a line edit of the dialog and types text into it, replacing its text.
    static void type(ui::Form* dialog, const char* editName, const QString& text) {
        auto* edit = dialog->component<QLineEdit>(QString::fromLatin1(editName));
        dialog->setActiveControl(edit);
        edit->selectAll();
        // Key by key, accented letters too (QTest::keyClicks knows only ASCII).
        for (const QChar c : text)
            QTest::sendKeyEvent(QTest::Click, edit, Qt::Key_unknown, QString(c), Qt::NoModifier);
    }

    // Presses a key on the focused control (or the active window), shortcuts included.
    static void key(Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
        QWidget* target = QApplication::focusWidget();
        if (!target)
            target = QApplication::activeWindow();
        QTest::keyClick(target, key, modifiers);
    }

    // Whether the dialog is still on the screen.
    static bool isOpen(const ui::Form* dialog) { return dialog && dialog->isVisible(); }

private:
    static void attempt(const std::function<void(ui::Form*)>& steps, QDeadlineTimer deadline) {
        ui::Form* dialog = qobject_cast<ui::Form*>(QApplication::activeModalWidget());
        if (!dialog || !dialog->isVisible() || QGuiApplication::focusWindow() != dialog->windowHandle()) {
            if (!deadline.hasExpired())
                QTimer::singleShot(5, [steps, deadline] { attempt(steps, deadline); });
            return;
        }
        QPointer<ui::Form> guard(dialog);
        steps(dialog);
        if (guard && guard->isVisible())
            guard->setModalResult(ui::Form::mrCancel);
    }
};

} // namespace kestu::test
