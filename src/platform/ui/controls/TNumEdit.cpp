#include "TNumEdit.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <memory>

#include "platform/i18n/FormatSettings.h"
#include "platform/ui/Beep.h"
#include "platform/ui/ComponentKinds.h"
#include "platform/ui/Description.h"
#include "platform/ui/Form.h"
#include "platform/ui/Keys.h"

#include <QKeyEvent>
#include <QMenu>
#include <QPainter>
#include <QStyle>
#include <QStyleOptionFrame>

namespace kestu::forms {

namespace {

QChar decimalSeparator() {
    return i18n::FormatSettings::current().decimalSeparator;
}

bool isAsciiDigit(QChar c) {
    return c >= u'0' && c <= u'9';
}

// Qt's line edit keeps this much room between its frame and its text.
constexpr int textMargin = 2;

// Descriptions may use NumEdit wherever the control is linked in.
const bool numEditKindRegistered = [] {
    ui::ComponentKinds::registerKind(
        QStringLiteral("NumEdit"),
        [](ui::Form&, QObject* container) -> QObject* {
            return new TNumEdit(static_cast<QWidget*>(container));
        },
        [](ui::Form&, QObject* o, const QByteArray& p, const ui::DescriptionValue& v) {
            auto* edit = static_cast<TNumEdit*>(o);
            if (p == "Decimals") {
                const int d = v.toInt();
                if (d < 0 || d > 18)
                    v.fail(QStringLiteral("Decimals takes 0 to 18"));
                edit->setDecimals(quint8(d));
            } else if (p == "Alignment") {
                edit->setAlignment(TNumEdit::Alignment(
                    v.oneOf({QStringLiteral("Left"), QStringLiteral("Right"), QStringLiteral("Center")})));
            } else if (p == "MaxValue" || p == "MinValue" || p == "Value") {
                bool ok = false;
                const long double number = TNumEdit::parseNumber(v.text(), &ok);
                if (!ok)
                    v.fail(QStringLiteral("'%1' is not a number").arg(v.text()));
                if (p == "MaxValue")
                    edit->setMaxValue(number);
                else if (p == "MinValue")
                    edit->setMinValue(number);
                else
                    edit->setValue(number);
            } else if (p == "ShowSeparator") {
                edit->setShowSeparator(v.toBool());
            } else {
                return false;
            }
            return true;
        });
    return true;
}();

} // namespace

TNumEdit::TNumEdit(QWidget* parent)
    : ui::Edit(parent) {
    (void)numEditKindRegistered;
    QLineEdit::setAlignment(Qt::AlignRight | Qt::AlignVCenter);
}

void TNumEdit::setAlignment(Alignment alignment) {
    if (alignment == m_alignment)
        return;
    m_alignment = alignment;
    static const Qt::Alignment flags[] = {Qt::AlignLeft, Qt::AlignRight, Qt::AlignHCenter};
    QLineEdit::setAlignment(flags[int(alignment)] | Qt::AlignVCenter);
    if (hasFocus())
        selectAll();
}

void TNumEdit::setDecimals(quint8 decimals) {
    const long double current = value();
    m_decimals = decimals;
    setText(fixedText(current));
    if (hasFocus())
        selectAll();
    update();
}

void TNumEdit::setShowSeparator(bool on) {
    if (on == m_showSeparator)
        return;
    m_showSeparator = on;
    update();
}

long double TNumEdit::parseNumber(const QString& text, bool* ok) {
    const QByteArray latin = text.trimmed().toLatin1();
    long double number = 0;
    const char* end = latin.constData() + latin.size();
    const auto [at, error] = std::from_chars(latin.constData(), end, number);
    const bool read = error == std::errc() && at == end && !latin.isEmpty();
    if (ok)
        *ok = read;
    return read ? number : 0;
}

long double TNumEdit::value() const {
    const QString t = text();
    if (!t.isEmpty() && t == objectName())
        return 0;
    const QChar separator = decimalSeparator();
    QString number = QStringLiteral("0");
    bool haveSeparator = false;
    for (const QChar c : t) {
        if (isAsciiDigit(c)) {
            number += c;
        } else if (c == separator && !haveSeparator) {
            number += u'.';
            haveSeparator = true;
        }
    }
    long double v = number == QLatin1String("0.") ? 0.0L : parseNumber(number);
    if (number != QLatin1String("0") && t.startsWith(u'-'))
        v = -v;
    return v;
}

void TNumEdit::setValue(long double value) {
    setText(fixedText(value));
    if (hasFocus())
        selectAll();
    update();
}

QString TNumEdit::fixedText(long double value) const {
    const QChar separator = decimalSeparator();
    const QString zeros = m_decimals > 0 ? separator + QString(m_decimals, u'0') : QString();
    if (value == 0 || !std::isfinite(value))
        return QStringLiteral("0") + zeros;
    // The 18 significant digits of the value, correctly rounded, and its decimal exponent.
    char buffer[64];
    std::snprintf(buffer, sizeof buffer, "%.17Le", value);
    const QString scientific = QString::fromLatin1(buffer);
    const bool negative = scientific.startsWith(u'-');
    const qsizetype e = scientific.indexOf(u'e');
    QString digits = scientific.mid(negative ? 1 : 0, e - (negative ? 1 : 0)).remove(u'.');
    const int exponent = scientific.mid(e + 1).toInt();
    const QString sign = negative ? QStringLiteral("-") : QString();
    if (exponent >= 18) {
        // More integer digits than the precision holds: d[,ddd]E<exponent>, no trailing zeros.
        while (digits.size() > 1 && digits.endsWith(u'0'))
            digits.chop(1);
        QString mantissa = digits.left(1);
        if (digits.size() > 1)
            mantissa += separator + digits.mid(1);
        return sign + mantissa + u'E' + QString::number(exponent);
    }
    // The digits around the decimal point, then rounded half up to the decimal places.
    QString whole, fraction;
    if (exponent >= 0) {
        whole = digits.left(exponent + 1);
        fraction = digits.mid(exponent + 1);
    } else {
        whole = QStringLiteral("0");
        fraction = QString(-exponent - 1, u'0') + digits;
    }
    QString kept = whole + fraction.left(m_decimals).leftJustified(m_decimals, u'0');
    if (fraction.size() > m_decimals && fraction.at(m_decimals) >= u'5') {
        qsizetype i = kept.size() - 1;
        for (; i >= 0 && kept.at(i) == u'9'; --i)
            kept[i] = u'0';
        if (i >= 0)
            kept[i] = QChar(kept.at(i).unicode() + 1);
        else
            kept.prepend(u'1');
    }
    QString integer = kept.left(kept.size() - m_decimals);
    while (integer.size() > 1 && integer.startsWith(u'0'))
        integer.remove(0, 1);
    QString text = integer;
    if (m_decimals > 0)
        text += separator + kept.right(m_decimals);
    const bool zero = std::all_of(kept.begin(), kept.end(), [](QChar c) { return c == u'0'; });
    return (zero ? QString() : sign) + text;
}

QString TNumEdit::separatedText(long double value) const {
    QString text = fixedText(value);
    if (text.contains(u'E'))
        return text;
    const int start = text.startsWith(u'-') ? 1 : 0;
    int end = int(text.indexOf(decimalSeparator()));
    if (end < 0)
        end = int(text.size());
    const QChar thousands = i18n::FormatSettings::current().thousandSeparator;
    for (int i = end - 3; i > start; i -= 3)
        text.insert(i, thousands);
    return text;
}

QString TNumEdit::paintedText() const {
    return m_showSeparator ? separatedText(value()) : fixedText(value());
}

void TNumEdit::enterControl() {
    if (m_reentering)
        return;
    setText(fixedText(value()));
    fire("OnEnter");
    selectAll();
}

bool TNumEdit::exitControl() {
    const long double v = value();
    const bool checked = m_maxValue != 0 || m_minValue != 0;
    if (checked && !(m_minValue <= v && v <= m_maxValue)) {
        const ui::Handler outOfRange = handler("OnOutOfRange");
        if (outOfRange.isValid())
            outOfRange(this);
        else
            ui::beep();
        selectAll();
        // The focus is taken back once the move away has finished (see focusOutEvent); the text
        // stays as typed.
        m_refocus = isLosingFocus();
        return false;
    }
    update();
    fire("OnExit");
    return true;
}

int TNumEdit::caret() const {
    return hasSelectedText() ? selectionStart() : cursorPosition();
}

int TNumEdit::selectionLength() const {
    return hasSelectedText() ? int(selectedText().size()) : 0;
}

QChar TNumEdit::filterKey(QChar k) {
    const QChar separator = decimalSeparator();
    // 1. Validation.
    if (!k.isNull()) {
        if (k == u',' || k == u'.')
            k = separator;
        const char16_t code = k.unicode();
        bool allowed = code == ui::KeyChar::Copy || code == ui::KeyChar::Backspace ||
                       code == ui::KeyChar::Paste || code == ui::KeyChar::Cut || k == u',' || k == u'-' ||
                       k == u'.' || k == separator || isAsciiDigit(k);
        // Nothing may be typed in front of the minus sign (also of a minus typed alone, whose value
        // is still zero).
        if (allowed && (value() < 0 || text().startsWith(u'-')) && caret() == 0 && selectionLength() == 0 &&
            k != u'-')
            allowed = false;
        if (allowed && k == separator && m_decimals == 0)
            allowed = false;
        if (!allowed) {
            ui::beep();
            k = QChar();
        }
    }
    // 2. The minus key toggles the sign unless it types over the whole text.
    if (k == u'-') {
        const int length = int(text().size());
        if (selectionLength() != length) {
            const int at = caret();
            const long double v = value();
            if (v > 0)
                setText(u'-' + text());
            else if (v < 0)
                setText(text().mid(1));
            setCursorPosition(at + int(text().size()) - length);
            k = QChar();
        }
    }
    // 3. A second separator jumps behind the first; a new one makes at most Decimals places.
    if (!k.isNull() && k == separator) {
        // The key types over a part of the text that is selected: that part goes first, so that
        // the cut below cannot drop the selection and put the separator in front of a minus sign.
        if (selectionLength() > 0 && selectionLength() != int(text().size()))
            del();
        const int length = int(text().size());
        const int q = int(text().indexOf(separator)) + 1;
        const bool all = selectionLength() == length;
        if (q > 0 && !all) {
            setCursorPosition(q);
            k = QChar();
        } else if (!all && caret() + m_decimals < length) {
            const int at = caret();
            setText(text().left(at + m_decimals));
            setCursorPosition(at);
        }
    }
    // 4. A full decimal part takes a new digit in place of its last one, or none at its end.
    // Copy and cut type nothing, so they leave the digits alone.
    const char16_t code = k.unicode();
    if (!k.isNull() && code != ui::KeyChar::Backspace && code != ui::KeyChar::Copy &&
        code != ui::KeyChar::Cut) {
        const int length = int(text().size());
        const int q = int(text().indexOf(separator)) + 1;
        const int at = caret();
        if (q > 0 && at >= q && length - q >= m_decimals && selectionLength() == 0) {
            if (at < length) {
                setText(text().left(length - 1));
                setCursorPosition(at);
            } else {
                ui::beep();
                k = QChar();
            }
        }
    }
    return k;
}

bool TNumEdit::fits(const QString& candidate) const {
    QStyleOptionFrame option;
    initStyleOption(&option);
    const QRect contents =
        style()->subElementRect(QStyle::SE_LineEditContents, &option, this).marginsRemoved(textMargins());
    return fontMetrics().horizontalAdvance(candidate) <= contents.width() - 2 * textMargin - 1;
}

void TNumEdit::deliver(QChar key, QKeyEvent* event) {
    switch (key.unicode()) {
    case ui::KeyChar::Backspace:
        backspace();
        return;
    case ui::KeyChar::Copy:
        copy();
        return;
    case ui::KeyChar::Paste:
        paste();
        return;
    case ui::KeyChar::Cut:
        cut();
        return;
    default:
        break;
    }
    // Without horizontal scrolling, typing stops when the text fills the visible width.
    QString candidate = text();
    candidate.replace(caret(), selectionLength(), key);
    if (!fits(candidate)) {
        event->accept();
        return;
    }
    insert(QString(key));
}

namespace {

// The character a key with Ctrl or Alt types, as the desktop's character messages carry it:
// Ctrl and a letter the control character of that letter (Ctrl+H is a backspace), Ctrl with
// Backspace or Enter their control characters; Alt and a printable key that character (no
// control takes it). Null for keys that type nothing.
QChar modifiedKeyChar(const QKeyEvent* event, bool& alt) {
    const Qt::KeyboardModifiers modifiers = event->modifiers() & ~(Qt::ShiftModifier | Qt::KeypadModifier);
    alt = false;
    if (modifiers == Qt::ControlModifier) {
        const int key = event->key();
        if (key >= Qt::Key_A && key <= Qt::Key_Z)
            return QChar(char16_t(key - Qt::Key_A + 1));
        if (key == Qt::Key_Backspace)
            return QChar(char16_t(127));
        if (key == Qt::Key_Return || key == Qt::Key_Enter)
            return QChar(char16_t(10));
        return {};
    }
    if (modifiers & Qt::AltModifier) {
        const QString text = event->text();
        alt = true;
        if (!text.isEmpty() && text.at(0).isPrint())
            return text.at(0);
        if (event->key() >= Qt::Key_Space && event->key() <= Qt::Key_AsciiTilde)
            return QChar(char16_t(event->key()));
    }
    return {};
}

} // namespace

void TNumEdit::keyPressEvent(QKeyEvent* event) {
    QChar key = ui::keyChar(event);
    if (key.isNull()) {
        // Ctrl and Alt characters go through the filter too: only copy, paste, cut and backspace
        // pass; undo, select-all and the rest beep and are swallowed. An Alt character is never
        // typed (Alt combinations the window uses never get here).
        bool alt = false;
        const QChar modified = modifiedKeyChar(event, alt);
        if (!modified.isNull()) {
            event->accept();
            if (alt) {
                ui::beep();
                return;
            }
            key = modified;
        }
    }
    if (key.isNull()) {
        // Keys that type nothing (arrows, Home, Delete, …) keep their standard behaviour.
        QLineEdit::keyPressEvent(event);
        return;
    }
    event->accept();
    const QChar filtered = filterKey(key);
    if (!filtered.isNull())
        deliver(filtered, event);
}

void TNumEdit::focusInEvent(QFocusEvent* event) {
    QLineEdit::focusInEvent(event);
    m_selectOnPress = event->reason() == Qt::MouseFocusReason;
}

void TNumEdit::focusOutEvent(QFocusEvent* event) {
    QLineEdit::focusOutEvent(event);
    if (!m_refocus)
        return;
    m_refocus = false;
    m_reentering = true;
    setFocus(Qt::OtherFocusReason);
    m_reentering = false;
    selectAll();
}

void TNumEdit::mousePressEvent(QMouseEvent* event) {
    const bool selectAllNow = m_selectOnPress;
    m_selectOnPress = false;
    QLineEdit::mousePressEvent(event);
    // The click that brings the focus selects the whole number.
    if (selectAllNow)
        selectAll();
}

QMenu* TNumEdit::contextMenu() {
    QMenu* menu = createStandardContextMenu();
    // An entry shows its key after a tab: a key the filter refuses is not offered.
    for (QAction* action : menu->actions()) {
        const qsizetype tab = action->text().indexOf(u'\t');
        if (tab < 0)
            continue;
        const QKeySequence key(action->text().mid(tab + 1), QKeySequence::NativeText);
        if (key != QKeySequence(QKeySequence::Copy) && key != QKeySequence(QKeySequence::Paste) &&
            key != QKeySequence(QKeySequence::Cut))
            action->setText(action->text().left(tab));
    }
    return menu;
}

void TNumEdit::contextMenuEvent(QContextMenuEvent* event) {
    const std::unique_ptr<QMenu> menu(contextMenu());
    menu->exec(event->globalPos());
}

void TNumEdit::paintEvent(QPaintEvent* event) {
    if (hasFocus()) {
        QLineEdit::paintEvent(event);
        return;
    }
    QPainter painter(this);
    QStyleOptionFrame option;
    initStyleOption(&option);
    // The frame and the fill of the control's colour, as the style draws them for any edit box.
    style()->drawPrimitive(QStyle::PE_PanelLineEdit, &option, &painter, this);
    const QRect area =
        style()->subElementRect(QStyle::SE_LineEditContents, &option, this).marginsRemoved(textMargins());
    const QString shown = paintedText();
    const QFontMetrics metrics = fontMetrics();
    const int width = metrics.horizontalAdvance(shown);
    int x = area.left() + textMargin;
    if (m_alignment == Alignment::Right)
        x = area.left() + area.width() - width - textMargin - 1;
    else if (m_alignment == Alignment::Center)
        x = (area.left() + area.left() + area.width() - width) / 2;
    // A number wider than the box shows its start (sign and leading digits), as the focused
    // edit does; the rest scrolls into view when the box has the focus.
    if (width > area.width() - 2 * textMargin)
        x = area.left() + textMargin;
    // Vertically where the focused edit shows its text, so the number does not jump on focus.
    const int baseline = area.top() + (area.height() - metrics.height() + 1) / 2 + metrics.ascent();
    painter.setClipRect(area);
    painter.setFont(font());
    painter.setPen(palette().color(isEnabled() ? QPalette::Active : QPalette::Disabled, QPalette::Text));
    painter.drawText(x, baseline, shown);
}

} // namespace kestu::forms
