// The numeric edit under any keys: its text stays a number being typed (an optional leading
// minus, digits, at most one decimal separator and no more decimals than it allows), and the
// value reader takes any text.

#include "FuzzMain.h"

#include "platform/i18n/FormatSettings.h"
#include "platform/ui/controls/TNumEdit.h"

#include <QApplication>
#include <QKeyEvent>

namespace {

// One input byte as a key a person could press.
void press(kestu::forms::TNumEdit& edit, uint8_t byte) {
    static const int special[] = {Qt::Key_Backspace, Qt::Key_Delete, Qt::Key_Left,   Qt::Key_Right,
                                  Qt::Key_Home,      Qt::Key_End,    Qt::Key_Return, Qt::Key_Escape};
    Qt::KeyboardModifiers modifiers = Qt::NoModifier;
    if (byte & 0x80)
        modifiers |= Qt::ShiftModifier;
    const uint8_t code = byte & 0x7F;
    if (code < 8) {
        QKeyEvent event(QEvent::KeyPress, special[code], modifiers);
        QCoreApplication::sendEvent(&edit, &event);
        return;
    }
    if (code < 16) { // select all, then type over it
        edit.selectAll();
        return;
    }
    const QChar c(char16_t(code < 32 ? u"0123456789,.-+ e"[code - 16] : code));
    QKeyEvent event(QEvent::KeyPress, c.toUpper().unicode(), modifiers, QString(c));
    QCoreApplication::sendEvent(&edit, &event);
}

bool typedNumber(const QString& text, int decimals, QChar separator) {
    qsizetype i = 0;
    if (i < text.size() && text[i] == u'-')
        ++i;
    bool point = false;
    int places = 0;
    for (; i < text.size(); ++i) {
        if (text[i] == separator && !point && decimals > 0)
            point = true;
        else if (text[i].isDigit() && text[i].unicode() < 128)
            places += point ? 1 : 0;
        else
            return false;
    }
    return places <= decimals;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    kestu::fuzz::ensureApplication();
    bool ok = false;
    kestu::forms::TNumEdit::parseNumber(kestu::fuzz::text(data, size), &ok);
    if (size < 1)
        return 0;
    kestu::forms::TNumEdit edit;
    const int decimals = data[0] % 5;
    edit.setDecimals(quint8(decimals));
    edit.show();
    edit.setFocus();
    edit.enterControl();
    const QChar separator = kestu::i18n::FormatSettings::current().decimalSeparator;
    for (size_t i = 1; i < size; ++i) {
        press(edit, data[i]);
        if (!typedNumber(edit.text(), decimals, separator))
            kestu::fuzz::finding("the edit holds no number being typed", edit.text());
    }
    return 0;
}
