#include "ScreenDialogs.h"

#include "Application.h"
#include "DialogTexts.h"
#include "Form.h"

#include <QApplication>
#include <QFileDialog>
#include <QMessageBox>
#include <QPrintDialog>
#include <QPushButton>
#include <QScreen>

namespace kestu::ui {

namespace {

QMessageBox::Icon iconOf(DialogKind kind) {
    switch (kind) {
    case DialogKind::Warning:
        return QMessageBox::Warning;
    case DialogKind::Error:
        return QMessageBox::Critical;
    case DialogKind::Information:
        return QMessageBox::Information;
    case DialogKind::Confirmation:
    case DialogKind::Question:
        return QMessageBox::Question;
    case DialogKind::Plain:
        break;
    }
    return QMessageBox::NoIcon;
}

QMessageBox::ButtonRole roleOf(DialogButton button) {
    switch (button) {
    case DialogButton::Ok:
    case DialogButton::All:
        return QMessageBox::AcceptRole;
    case DialogButton::Yes:
    case DialogButton::YesToAll:
        return QMessageBox::YesRole;
    case DialogButton::No:
    case DialogButton::NoToAll:
        return QMessageBox::NoRole;
    case DialogButton::Cancel:
    case DialogButton::Abort:
        return QMessageBox::RejectRole;
    case DialogButton::Help:
        return QMessageBox::HelpRole;
    default:
        return QMessageBox::ActionRole;
    }
}

// The window a dialog belongs to: the modal window in front (a report window shown modally), else
// the active one, else the library's hidden owner window.
QWidget* dialogParent() {
    if (QWidget* modal = QApplication::activeModalWidget())
        return modal;
    if (QWidget* active = QApplication::activeWindow())
        return active;
    return Application::instance().ownerWindow();
}

// Runs a dialog centred on its window (on the screen when that is not shown, rather than at the
// hidden owner's corner) and then gives the focus back to that window.
int runDialog(QDialog& dialog, QWidget* parent) {
    if (!parent || !parent->isVisible()) {
        dialog.adjustSize();
        if (const QScreen* screen = QGuiApplication::primaryScreen())
            dialog.move(screen->availableGeometry().center() - dialog.rect().center());
    }
    // Over a long operation's hourglass, the dialog waits for the person with the usual arrow.
    const bool busy = QGuiApplication::overrideCursor() != nullptr;
    if (busy)
        QGuiApplication::setOverrideCursor(Qt::ArrowCursor);
    const int result = dialog.exec();
    if (busy)
        QGuiApplication::restoreOverrideCursor();
    giveFocusBack(parent);
    return result;
}

} // namespace

DialogButton ScreenDialogs::message(const DialogRequest& request) {
    QString text = request.text;
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    QWidget* parent = dialogParent();
    QMessageBox box(iconOf(request.kind), request.caption, text, QMessageBox::NoButton, parent);
    QList<QPair<QAbstractButton*, DialogButton>> buttons;
    for (DialogButton b : request.buttons)
        buttons.append({box.addButton(DialogTexts::button(b), roleOf(b)), b});
    if (!buttons.isEmpty()) {
        box.setDefaultButton(static_cast<QPushButton*>(buttons.first().first));
        // Closing the box with Escape or its title-bar button answers Cancel, No or the only button.
        for (auto wanted : {DialogButton::Cancel, DialogButton::No, DialogButton::Ok})
            for (const auto& pair : buttons)
                if (pair.second == wanted && !box.escapeButton())
                    box.setEscapeButton(pair.first);
    }
    runDialog(box, parent);
    for (const auto& pair : buttons)
        if (pair.first == box.clickedButton())
            return pair.second;
    return DialogButton::Cancel;
}

bool ScreenDialogs::setUpPrinter(QPrinter& printer, bool pageRangeChoice) {
    QWidget* parent = dialogParent();
    QPrintDialog dialog(&printer, parent);
    dialog.setOption(QAbstractPrintDialog::PrintPageRange, pageRangeChoice);
    return runDialog(dialog, parent) == QDialog::Accepted;
}

QString ScreenDialogs::saveFileName(const SaveFileRequest& request) {
    QWidget* parent = dialogParent();
    QFileDialog dialog(parent, QString(), request.fileName, request.filter);
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setDefaultSuffix(request.defaultExtension);
    if (runDialog(dialog, parent) != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return {};
    return dialog.selectedFiles().constFirst();
}

} // namespace kestu::ui
