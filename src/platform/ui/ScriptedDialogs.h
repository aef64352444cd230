#pragma once

#include "platform/ui/Dialogs.h"

#include <QStringList>
#include <deque>
#include <functional>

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
        QPrinter* printer = nullptr; // the printer a printer dialog was shown for
    };

    ScriptedDialogs();
    ~ScriptedDialogs() override;

    // Answers for the next questions, in order.
    void answer(DialogButton button) { m_answers.push_back(button); }
    // The next printer set-up dialog: the user changes the printer's settings and confirms.
    void confirmPrinter(std::function<void(QPrinter&)> choose) { m_printers.push_back(std::move(choose)); }
    // The next printer set-up dialog is cancelled.
    void cancelPrinter() { m_printers.push_back(nullptr); }
    // The next file-save dialog: the user types this name and confirms (the dialog adds its
    // default extension to a name without one); an empty name cancels it.
    void chooseFile(const QString& name) { m_files.push_back(name); }

    const QList<Shown>& shown() const { return m_shown; }
    // The texts of every message shown, in order.
    QStringList texts() const;
    int pendingAnswers() const { return int(m_answers.size()); }
    void clear() { m_shown.clear(); }

    DialogButton message(const DialogRequest& request) override;
    bool setUpPrinter(QPrinter& printer, bool pageRangeChoice) override;
    QString saveFileName(const SaveFileRequest& request) override;

private:
    DialogService* m_previous;
    std::deque<DialogButton> m_answers;
    std::deque<std::function<void(QPrinter&)>> m_printers;
    std::deque<QString> m_files;
    QList<Shown> m_shown;
};

} // namespace kestu::ui
