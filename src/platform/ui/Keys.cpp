/*
 * Translates between Qt's key events and the codes and characters that handlers see. virtualKey
 * serves the key-down and key-up steps and keyChar the key-press step, while keyForChar goes the
 * other way, from a character a handler put in to the Qt key of the event that replaces the
 * original.
 */
#include "Keys.h"

#include <QKeyEvent>
#include <QKeySequence>

namespace kestu::ui {

int virtualKey(const QKeyEvent* event) {
    const int key = event->key();
    if (key >= Qt::Key_A && key <= Qt::Key_Z)
        return key; // Qt numbers letters by their capital, as the virtual keys do
    if (key >= Qt::Key_0 && key <= Qt::Key_9)
        return key;
    // Function keys run consecutively in both numberings: F5 gives 112 + 4 = 116.
    if (key >= Qt::Key_F1 && key <= Qt::Key_F24)
        return VirtualKey::F1 + (key - Qt::Key_F1);
    switch (key) {
    case Qt::Key_Backspace:
        return VirtualKey::Back;
    case Qt::Key_Tab:
    // Qt reports Shift+Tab as Backtab; handlers get the same code for both and tell them apart by
    // the modifiers.
    case Qt::Key_Backtab:
        return VirtualKey::Tab;
    case Qt::Key_Return:
    case Qt::Key_Enter:
        return VirtualKey::Return;
    case Qt::Key_Shift:
        return VirtualKey::Shift;
    case Qt::Key_Control:
        return VirtualKey::Control;
    case Qt::Key_Alt:
        return VirtualKey::Menu;
    case Qt::Key_Escape:
        return VirtualKey::Escape;
    case Qt::Key_Space:
        return VirtualKey::Space;
    case Qt::Key_PageUp:
        return VirtualKey::Prior;
    case Qt::Key_PageDown:
        return VirtualKey::Next;
    case Qt::Key_End:
        return VirtualKey::End;
    case Qt::Key_Home:
        return VirtualKey::Home;
    case Qt::Key_Left:
        return VirtualKey::Left;
    case Qt::Key_Up:
        return VirtualKey::Up;
    case Qt::Key_Right:
        return VirtualKey::Right;
    case Qt::Key_Down:
        return VirtualKey::Down;
    case Qt::Key_Insert:
        return VirtualKey::Insert;
    case Qt::Key_Delete:
        return VirtualKey::Delete;
    default:
        return 0;
    }
}

QChar keyChar(const QKeyEvent* event) {
    // The clipboard commands are tested first, because the modifier check further down would treat
    // Ctrl+C as typing nothing.
    if (event->matches(QKeySequence::Copy))
        return QChar(KeyChar::Copy);
    if (event->matches(QKeySequence::Paste))
        return QChar(KeyChar::Paste);
    if (event->matches(QKeySequence::Cut))
        return QChar(KeyChar::Cut);
    // These keys also come before the modifier check, so Ctrl+Enter still gives the Enter
    // character.
    switch (event->key()) {
    case Qt::Key_Backspace:
        return QChar(KeyChar::Backspace);
    case Qt::Key_Return:
    case Qt::Key_Enter:
        return QChar(KeyChar::Enter);
    case Qt::Key_Escape:
        return QChar(KeyChar::Escape);
    case Qt::Key_Tab:
    case Qt::Key_Backtab:
        return {}; // the window moves the focus; no control types a tab
    default:
        break;
    }
    if (event->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier))
        return {};
    const QString text = event->text();
    // Only the first UTF-16 unit is looked at, and a control character that is not handled above
    // counts as no character.
    if (text.isEmpty() || !text.at(0).isPrint())
        return {};
    return text.at(0);
}

Qt::Key keyForChar(QChar c) {
    switch (c.unicode()) {
    case KeyChar::Backspace:
        return Qt::Key_Backspace;
    case KeyChar::Enter:
        return Qt::Key_Return;
    case KeyChar::Escape:
        return Qt::Key_Escape;
    case KeyChar::Tab:
        return Qt::Key_Tab;
    default:
        break;
    }
    // Qt numbers letter keys by their capital, so 'a' gives Key_A, 65. A character such as 'é' has
    // no ASCII code and gives Key_unknown; the replacement event then carries it in its text
    // alone.
    const QChar upper = c.toUpper();
    if (upper.unicode() < 0x80 && upper.isPrint())
        return Qt::Key(upper.unicode());
    return Qt::Key_unknown;
}

} // namespace kestu::ui
