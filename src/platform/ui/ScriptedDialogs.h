#pragma once

#include "Dialogs.h"

#include <QStringList>
#include <deque>

namespace kestu::ui {

// Answers dialogs from a script instead of a person, and records everything shown. Installs
// itself as the application object's dialog service for its lifetime.
//
// A message with one button is answered with it when no answer is queued; a question without a
// queued answer, or an answer that is not one of its buttons, throws std::logic_error.
class ScriptedDialogs : public DialogService {
public:
    struct Shown {
        DialogRequest request;
        DialogButton answer = DialogButton::None;
    };

    ScriptedDialogs();
    ~ScriptedDialogs() override;

    // Answers for the next questions, in order.
    void answer(DialogButton button) { m_answers.push_back(button); }
    // The printer the next printer set-up dialog confirms; an empty name cancels it.
    void choosePrinter(const QString& name) { m_printers.push_back(name); }

    const QList<Shown>& shown() const { return m_shown; }
    // The texts of every message shown, in order.
    QStringList texts() const;
    int pendingAnswers() const { return int(m_answers.size()); }
    void clear() { m_shown.clear(); }

    DialogButton message(const DialogRequest& request) override;
    bool setUpPrinter(QPrinter& printer, bool pageRangeChoice) override;

private:
    DialogService* m_previous;
    std::deque<DialogButton> m_answers;
    std::deque<QString> m_printers;
    QList<Shown> m_shown;
};

} // namespace kestu::ui
