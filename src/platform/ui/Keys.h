#pragma once

#include <QChar>
#include <Qt>

class QKeyEvent;

namespace kestu::ui {

// The key codes handlers see, independent of Qt's numbering: the desktop's virtual-key codes
// (Enter 13, Escape 27, letters by their capital, digits by their character, arrows 37 to 40,
// F1 112 …). Key-down handlers receive one of these and may set it to 0 to swallow the key.
namespace VirtualKey {
enum : int {
    Back = 8,
    Tab = 9,
    Return = 13,
    Shift = 16,
    Control = 17,
    Menu = 18,
    Escape = 27,
    Space = 32,
    Prior = 33,
    Next = 34,
    End = 35,
    Home = 36,
    Left = 37,
    Up = 38,
    Right = 39,
    Down = 40,
    Insert = 45,
    Delete = 46,
    F1 = 112,
};
} // namespace VirtualKey

// The characters of the key-press step that are not printable: the clipboard commands and the
// editing keys arrive as control characters, as the desktop's character messages carry them.
namespace KeyChar {
constexpr char16_t Copy = 3;
constexpr char16_t Backspace = 8;
constexpr char16_t Tab = 9;
constexpr char16_t Enter = 13;
constexpr char16_t Paste = 22;
constexpr char16_t Cut = 24;
constexpr char16_t Escape = 27;
} // namespace KeyChar

// The virtual-key code of a key event; 0 for keys without one.
int virtualKey(const QKeyEvent* event);
// The character a key event types, with the clipboard and editing keys as control characters;
// a null character when the key types nothing (arrows, function keys, Delete, …).
QChar keyChar(const QKeyEvent* event);
// The Qt key that types a character, for handing a changed character on to a control.
Qt::Key keyForChar(QChar c);

} // namespace kestu::ui
