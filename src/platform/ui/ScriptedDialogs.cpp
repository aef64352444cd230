/*
 * Stands in for the person at the dialogs: each request is recorded first and then answered from
 * the front of a queue. Messages, printer dialogs and save dialogs have separate queues, so order
 * matters only within one kind. An entry whose answer is still None marks a request that ended in
 * an exception.
 */
#include "ScriptedDialogs.h"

#include "Application.h"

#include <QFileInfo>
#include <QPrinter>
#include <stdexcept>

namespace kestu::ui {

// Notes the service installed so far before replacing it, so the destructor can put it back.
// Nested instances must therefore end in reverse order of creation.
ScriptedDialogs::ScriptedDialogs()
    : m_previous(Application::instance().installedDialogs()) {
    Application::instance().setDialogs(this);
}

ScriptedDialogs::~ScriptedDialogs() {
    Application::instance().setDialogs(m_previous);
}

QStringList ScriptedDialogs::texts() const {
    QStringList result;
    for (const Shown& s : m_shown)
        result.append(s.request.text);
    return result;
}

DialogButton ScriptedDialogs::message(const DialogRequest& request) {
    m_shown.append({request, DialogButton::None});
    DialogButton answer = DialogButton::None;
    if (!m_answers.empty()) {
        answer = m_answers.front();
        // The answer leaves the queue before it is checked below, so one that is not among the
        // buttons is used up even though the call throws.
        m_answers.pop_front();
    } else if (request.buttons.size() == 1) {
        answer = request.buttons.first();
    } else {
        throw std::logic_error("No answer scripted for the question: " + request.text.toStdString());
    }
    if (!request.buttons.contains(answer))
        throw std::logic_error("The scripted answer is not a button of: " + request.text.toStdString());
    m_shown.last().answer = answer;
    return answer;
}

bool ScriptedDialogs::setUpPrinter(QPrinter& printer, bool pageRangeChoice) {
    DialogRequest request;
    request.caption = QStringLiteral("Printer set-up");
    request.text = pageRangeChoice ? QStringLiteral("(printer dialog with page range)")
                                   : QStringLiteral("(printer dialog)");
    m_shown.append({request, DialogButton::None, &printer});
    if (m_printers.empty())
        throw std::logic_error("No answer scripted for the printer dialog");
    const auto choose = std::move(m_printers.front());
    m_printers.pop_front();
    // An empty function is the queued form of a cancel; the printer is then left untouched.
    if (!choose) {
        m_shown.last().answer = DialogButton::Cancel;
        return false;
    }
    choose(printer);
    m_shown.last().answer = DialogButton::Ok;
    return true;
}

QString ScriptedDialogs::saveFileName(const SaveFileRequest& request) {
    DialogRequest shown;
    shown.caption = QStringLiteral("Save file");
    shown.text = QStringLiteral("(save dialog, extension %1)").arg(request.defaultExtension);
    m_shown.append({shown, DialogButton::None});
    if (m_files.empty())
        throw std::logic_error("No answer scripted for the file-save dialog");
    QString name = m_files.front();
    m_files.pop_front();
    if (name.isEmpty()) {
        m_shown.last().answer = DialogButton::Cancel;
        return {};
    }
    // Only a name without a suffix gets the extension: with "pdf", "report" becomes "report.pdf",
    // while "report.v2" stays as it is because "v2" counts as its suffix.
    if (!request.defaultExtension.isEmpty() && QFileInfo(name).suffix().isEmpty())
        name += u'.' + request.defaultExtension;
    m_shown.last().answer = DialogButton::Ok;
    return name;
}

} // namespace kestu::ui
