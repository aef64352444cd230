/*
 * Supplies the titles and button labels of dialogs by key. builtIn() holds the fixed English texts
 * and defines which keys exist; texts() is a changeable copy that setText() writes and the other
 * functions read. A changed text therefore shows at the next lookup, and reset() brings back the
 * English ones.
 */
#include "DialogTexts.h"

#include <QHash>

namespace kestu::ui::DialogTexts {

namespace {

// In a button label the '&' marks the letter used as the keyboard shortcut, so a replacement text
// should carry its own.
const QHash<QString, QString>& builtIn() {
    static const QHash<QString, QString> texts{
        {QStringLiteral("Warning"), QStringLiteral("Warning")},
        {QStringLiteral("Error"), QStringLiteral("Error")},
        {QStringLiteral("Information"), QStringLiteral("Information")},
        {QStringLiteral("Confirm"), QStringLiteral("Confirm")},
        {QStringLiteral("Yes"), QStringLiteral("&Yes")},
        {QStringLiteral("No"), QStringLiteral("&No")},
        {QStringLiteral("OK"), QStringLiteral("OK")},
        {QStringLiteral("Cancel"), QStringLiteral("Cancel")},
        {QStringLiteral("Abort"), QStringLiteral("&Abort")},
        {QStringLiteral("Retry"), QStringLiteral("&Retry")},
        {QStringLiteral("Ignore"), QStringLiteral("&Ignore")},
        {QStringLiteral("All"), QStringLiteral("&All")},
        {QStringLiteral("NoToAll"), QStringLiteral("N&o to All")},
        {QStringLiteral("YesToAll"), QStringLiteral("Yes to &All")},
        {QStringLiteral("Help"), QStringLiteral("&Help")},
    };
    return texts;
}

// Copied from the built-in table on first use; from then on the two are separate, so a change
// never reaches the defaults.
QHash<QString, QString>& texts() {
    static QHash<QString, QString> current = builtIn();
    return current;
}

} // namespace

// An unknown key gives an empty text, not an error.
QString text(const QString& key) {
    return texts().value(key);
}

// Replaces a text but cannot add a key: an unknown one returns false and changes nothing.
bool setText(const QString& key, const QString& value) {
    if (!builtIn().contains(key))
        return false;
    texts().insert(key, value);
    return true;
}

void reset() {
    texts() = builtIn();
}

QString title(DialogKind kind) {
    switch (kind) {
    case DialogKind::Warning:
        return text(QStringLiteral("Warning"));
    case DialogKind::Error:
        return text(QStringLiteral("Error"));
    case DialogKind::Information:
        return text(QStringLiteral("Information"));
    // Both kinds share one title, so changing "Confirm" changes both.
    case DialogKind::Confirmation:
    case DialogKind::Question:
        return text(QStringLiteral("Confirm"));
    // A plain dialog has no title of its own; the caller gets an empty text.
    case DialogKind::Plain:
        break;
    }
    return {};
}

QString button(DialogButton button) {
    switch (button) {
    case DialogButton::Ok:
        return text(QStringLiteral("OK"));
    case DialogButton::Cancel:
        return text(QStringLiteral("Cancel"));
    case DialogButton::Abort:
        return text(QStringLiteral("Abort"));
    case DialogButton::Retry:
        return text(QStringLiteral("Retry"));
    case DialogButton::Ignore:
        return text(QStringLiteral("Ignore"));
    case DialogButton::Yes:
        return text(QStringLiteral("Yes"));
    case DialogButton::No:
        return text(QStringLiteral("No"));
    case DialogButton::All:
        return text(QStringLiteral("All"));
    case DialogButton::NoToAll:
        return text(QStringLiteral("NoToAll"));
    case DialogButton::YesToAll:
        return text(QStringLiteral("YesToAll"));
    case DialogButton::Help:
        return text(QStringLiteral("Help"));
    // None stands for no button and leads to the empty text below.
    case DialogButton::None:
        break;
    }
    return {};
}

} // namespace kestu::ui::DialogTexts
