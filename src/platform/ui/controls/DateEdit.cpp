/*
 * Builds a masked line edit around one fixed-width pattern, m_format, from which the input mask,
 * the parsing and the positions of day, month and year are derived. Key presses pass through
 * keyPressEvent(), which opens the calendar, steps a section, notes a digit or completes a section
 * before QLineEdit sees the key. Text changes reach textWasChanged(), which reports them. Typing
 * leaves its marks in m_lastTyped and m_partlyTyped; refusal() reads the latter together with
 * state(), and exitControl() acts on the answer.
 */
#include "DateEdit.h"

#include "platform/ui/Description.h"

#include "platform/i18n/DateZero.h"
#include "platform/i18n/FormatSettings.h"
#include "platform/ui/Beep.h"
#include "platform/ui/Dialogs.h"

#include <QCalendarWidget>
#include <QKeyEvent>
#include <QScreen>
#include <QStyle>
#include <QToolButton>
#include <QVBoxLayout>

namespace kestu::ui {

namespace {

// The characters an input mask reads as instructions rather than as literal text.
bool isMaskInstruction(QChar c) {
    return QStringLiteral("AaNnXx90Dd#HhBb><!{}[];\\").contains(c);
}

// A run of one character in a date pattern ("dd", "/", "yyyy"), with where it starts.
struct Run {
    QChar letter;
    int start;
    int length;
};

// Splits a pattern where the character changes: "dd/MM" gives d at 0 (length 2), "/" at 2 (length
// 1) and M at 3 (length 2).
QList<Run> runsOf(const QString& format) {
    QList<Run> runs;
    for (int i = 0; i < format.size();) {
        int j = i;
        while (j < format.size() && format.at(j) == format.at(i))
            ++j;
        runs.append({format.at(i), i, j - i});
        i = j;
    }
    return runs;
}

// The day, month and year sections of a fixed-width date pattern, in the order it writes them.
QList<Run> sectionsOf(const QString& format) {
    QList<Run> sections = runsOf(format);
    sections.removeIf([](const Run& r) { return r.letter != u'd' && r.letter != u'M' && r.letter != u'y'; });
    return sections;
}

// How the format reads to the person: "dd/mm/aaaa".
QString formatForPeople(const QString& format) {
    QString shown = format;
    shown.replace(u'M', u'm').replace(u'y', u'a');
    return shown;
}

} // namespace

DateEdit::DateEdit(QWidget* parent)
    : QLineEdit(parent)
    , Control(this)
    , m_format(fixedWidthFormat(i18n::FormatSettings::current().shortDateFormat)) {
    resize(121, 21);
    setInputMask(inputMaskFor(m_format));
    m_button = new QToolButton(this);
    m_button->setArrowType(Qt::DownArrow);
    m_button->setAutoRaise(true);
    m_button->setFocusPolicy(Qt::NoFocus);
    m_button->setCursor(Qt::ArrowCursor);
    m_button->setToolTip(QStringLiteral("Calendário (Alt+Seta para baixo)"));
    connect(m_button, &QToolButton::clicked, this, &DateEdit::showCalendar);
    // A widget not yet shown gets its resize event later, so the button is placed here as well.
    placeButton();
    connect(this, &QLineEdit::textChanged, this, &DateEdit::textWasChanged);
    // Comes after the connection to textChanged, so that textWasChanged() records today as
    // m_lastValue.
    setDate(QDate::currentDate());
}

QDate DateEdit::emptyDate() {
    return i18n::kDateZero;
}

QString DateEdit::fixedWidthFormat(const QString& shortDateFormat) {
    QString fixed;
    // The length of a letter run is dropped: "d-MMM-yy" gives "dd-MM-yyyy".
    for (const Run& run : runsOf(shortDateFormat)) {
        const QChar c = run.letter;
        if (c == u'd' || c == u'D')
            fixed += QStringLiteral("dd");
        else if (c == u'M' || c == u'm')
            fixed += QStringLiteral("MM");
        else if (c == u'y' || c == u'Y')
            fixed += QStringLiteral("yyyy");
        else if (c.isLetter()) // names of days or months have no fixed width: the usual order then
            return QStringLiteral("dd/MM/yyyy");
        else
            fixed += shortDateFormat.mid(run.start, run.length);
    }
    // Exactly three sections are required. "dddd, d/M/yy" widens to "dd, dd/MM/yyyy", which has
    // four, so the usual order replaces it.
    return sectionsOf(fixed).size() == 3 ? fixed : QStringLiteral("dd/MM/yyyy");
}

QString DateEdit::inputMaskFor(const QString& fixedFormat) {
    QString mask;
    for (const QChar c : fixedFormat) {
        // The mask character 9 allows a digit without requiring one, so a position may stay blank
        // while the date is incomplete.
        if (c == u'd' || c == u'M' || c == u'y')
            mask += u'9';
        else if (isMaskInstruction(c))
            mask += u'\\' + QString(c);
        else
            mask += c;
    }
    // The part after the semicolon makes a space the blank character; emptyMask() and
    // completeSection() both compare against spaces.
    return mask + QStringLiteral("; ");
}

QString DateEdit::emptyMask() const {
    QString mask = m_format;
    for (QChar& c : mask)
        if (c.isLetter())
            c = u' ';
    return mask;
}

void DateEdit::setAllowsEmpty(bool allow) {
    m_allowsEmpty = allow;
}

DateEdit::State DateEdit::state() const {
    // A blank text is Empty whether or not the field may be empty; callers weigh m_allowsEmpty
    // themselves.
    if (displayText() == emptyMask())
        return State::Empty;
    return QDate::fromString(displayText(), m_format).isValid() ? State::Valid : State::Invalid;
}

QDate DateEdit::date() const {
    if (displayText() == emptyMask())
        return m_allowsEmpty ? emptyDate() : QDate();
    return QDate::fromString(displayText(), m_format); // a null date when the text is no date
}

void DateEdit::setDate(const QDate& date) {
    m_partlyTyped = 0;
    // The year limits keep the text at four year digits. A date outside them is treated like a
    // null one: it empties the field when that is allowed, and otherwise leaves the text as it
    // was.
    if (date.isValid() && date != emptyDate() && date.year() >= 1 && date.year() <= 9999)
        setText(date.toString(m_format));
    else if (m_allowsEmpty)
        clear();
}

void DateEdit::clear() {
    m_partlyTyped = 0;
    if (m_allowsEmpty)
        setText(QString());
}

QString DateEdit::refusal() const {
    switch (state()) {
    case State::Valid:
        if (m_partlyTyped != 0) {
            static const char16_t* const names[] = {u"dia", u"mês", u"ano"};
            const QList<Run> sections = sectionsOf(m_format);
            // Bit i of m_partlyTyped stands for section i, so the lowest bit set names the first
            // half-written section. In "dd/MM/yyyy" a value of 4 gives index 2, the year. The loop
            // ends because the value is not zero here.
            qsizetype first = 0;
            while (!(m_partlyTyped & (1 << first)))
                ++first;
            const QChar letter = sections.at(first).letter;
            const char16_t* name = letter == u'd' ? names[0] : letter == u'M' ? names[1] : names[2];
            return QStringLiteral("Em \"%1\", o %2 foi digitado só em parte.\nInforme dia, mês e ano (%3).")
                .arg(displayText(), QString::fromUtf16(name), formatForPeople(m_format));
        }
        return QString();
    case State::Empty:
        if (m_allowsEmpty)
            return QString();
        return QStringLiteral("Informe uma data (%1).").arg(formatForPeople(m_format));
    case State::Invalid:
        break;
    }
    return QStringLiteral("\"%1\" não é uma data válida.\nInforme dia, mês e ano (%2).")
        .arg(displayText(), formatForPeople(m_format));
}

// The base exit step runs only when there is nothing to refuse. If the focus is not on its way
// out, m_refocus stays false and no later focus change is undone.
bool DateEdit::exitControl() {
    const QString why = refusal();
    if (why.isEmpty())
        return Control::exitControl();
    // The text stays as typed; the focus comes back once the move away has finished (see
    // focusOutEvent).
    m_refocus = isLosingFocus();
    messageDlg(why, DialogKind::Warning, {DialogButton::Ok});
    return false;
}

void DateEdit::focusInEvent(QFocusEvent* event) {
    QLineEdit::focusInEvent(event);
    // A masked line edit only moves the caret to its first blank when tabbed into.
    const Qt::FocusReason reason = event->reason();
    if (reason == Qt::TabFocusReason || reason == Qt::BacktabFocusReason || reason == Qt::ShortcutFocusReason)
        selectAll();
}

void DateEdit::focusOutEvent(QFocusEvent* event) {
    QLineEdit::focusOutEvent(event);
    if (!m_refocus)
        return;
    // Cleared before the focus is taken back, so one refusal returns it once.
    m_refocus = false;
    // This reason is not among those that make focusInEvent() select the whole text, so the next
    // digit does not replace the date.
    setFocus(Qt::OtherFocusReason);
}

void DateEdit::textWasChanged() {
    fireGuarded("OnChange");
    // Read after OnChange, so a handler that alters the text is taken into account. Incomplete
    // texts all give the same null date, so going from one to another emits no dateChanged.
    const QDate value = date();
    if (value != m_lastValue) {
        m_lastValue = value;
        emit dateChanged(value);
    }
}

void DateEdit::keyPressEvent(QKeyEvent* event) {
    // Arrow keys on the numeric keypad carry this modifier; without dropping it they would fail
    // the comparisons below.
    const auto modifiers = event->modifiers() & ~Qt::KeypadModifier;
    if ((event->key() == Qt::Key_Down && modifiers == Qt::AltModifier) ||
        (event->key() == Qt::Key_F4 && modifiers == Qt::NoModifier)) {
        showCalendar();
        return;
    }
    if ((event->key() == Qt::Key_Up || event->key() == Qt::Key_Down) && modifiers == Qt::NoModifier) {
        stepSection(event->key() == Qt::Key_Up ? 1 : -1);
        return;
    }
    const QString typed = event->text();
    // A digit is noted first, while the caret still shows where it will land, and then goes on to
    // QLineEdit to be inserted. A separator that completes a section stops here, since
    // completeSection() has already moved the caret past it.
    if (typed.size() == 1 && (modifiers & ~Qt::ShiftModifier) == Qt::NoModifier) {
        if (typed.at(0).isDigit()) {
            noteTypedDigit();
        } else if (completeSection(typed.at(0))) {
            event->accept();
            return;
        }
    }
    QLineEdit::keyPressEvent(event);
}

void DateEdit::noteTypedDigit() {
    // Where the digit lands: the selection's start (the selection is blanked) or the caret, past
    // any separator.
    int at = hasSelectedText() ? selectionStart() : cursorPosition();
    // A digit replacing a selection starts a new run, even if its position happens to follow the
    // last one.
    if (hasSelectedText())
        m_lastTyped = -1;
    while (at < m_format.size() && !m_format.at(at).isLetter())
        ++at;
    // In "dd/MM/yyyy" the year covers positions 6 to 9. Typing at 6 sets its bit, and typing at 9
    // clears it if the digit before landed at 8. With the caret at 4, typing "11" lands at 4 and
    // then 6: the month is merely mended, but the year's bit stays set and refusal() reports it.
    const QList<Run> sections = sectionsOf(m_format);
    for (qsizetype i = 0; i < sections.size(); ++i) {
        const Run& s = sections.at(i);
        if (at < s.start || at >= s.start + s.length)
            continue;
        // A section typed from its start is being written anew until its last digit is typed, one
        // digit after the other; a digit typed inside it mends it.
        if (at == s.start)
            m_partlyTyped |= 1 << i;
        else if (at == s.start + s.length - 1 && m_lastTyped == at - 1)
            m_partlyTyped &= ~(1 << i);
        break;
    }
    m_lastTyped = at;
}

bool DateEdit::completeSection(QChar separator) {
    // "1/1/2026": a day or month of one digit followed by its separator is that digit with a
    // leading zero, and the typing goes on in the next section.
    const int caret = cursorPosition();
    const QString shown = displayText();
    const QList<Run> sections = sectionsOf(m_format);
    // Typing "1/" into an empty "dd/MM/yyyy" finds the caret at 1, inside the day and with "/" at
    // its end: the day becomes "01" and the caret goes to 3. A section at the end of the pattern
    // has no separator and is passed over.
    for (qsizetype i = 0; i < sections.size(); ++i) {
        const Run& s = sections.at(i);
        const int end = s.start + s.length;
        if (caret <= s.start || caret >= end || end >= m_format.size() || m_format.at(end) != separator)
            continue;
        const QString digits = shown.mid(s.start, caret - s.start);
        // A digit after the caret or a blank before it means this is not a short number just
        // typed, so the key is left to QLineEdit.
        if (!shown.mid(caret, end - caret).trimmed().isEmpty() || digits.contains(u' '))
            return false;
        QString text = shown;
        text.replace(s.start, s.length, digits.rightJustified(s.length, u'0'));
        setText(text);
        setCursorPosition(end + 1);
        m_lastTyped = -1;
        // The first digit set this bit when it landed at the section's start; left set, it would
        // make refusal() reject the completed date.
        m_partlyTyped &= ~(1 << i);
        return true;
    }
    return false;
}

void DateEdit::stepSection(int steps) {
    // A blank field takes today unchanged, whichever arrow was pressed.
    if (state() == State::Empty) {
        setDate(QDate::currentDate());
        setCursorPosition(0);
        return;
    }
    const QDate current = date();
    if (!current.isValid()) {
        beep();
        return;
    }
    // The section under the caret; a caret just after a section (at its separator) steps it.
    const int caret = cursorPosition();
    const QList<Run> sections = sectionsOf(m_format);
    Run chosen = sections.first();
    // The last section starting at or before the caret wins. In "dd/MM/yyyy" the starts are 0, 3
    // and 6, so a caret at 5 steps the month.
    for (const Run& s : sections)
        if (caret >= s.start)
            chosen = s;
    // addMonths() and addYears() shorten the day where needed: 31/01/2026 plus one month is
    // 28/02/2026.
    QDate next = chosen.letter == u'd'   ? current.addDays(steps)
                 : chosen.letter == u'M' ? current.addMonths(steps)
                                         : current.addYears(steps);
    if (!next.isValid() || next.year() < 1 || next.year() > 9999) {
        beep();
        return;
    }
    setText(next.toString(m_format));
    m_partlyTyped = 0;
    // setText() moves the caret to the end; putting it back lets repeated presses step the same
    // section.
    setCursorPosition(caret);
}

void DateEdit::showCalendar() {
    // The popup is built on first use and then kept, so calendar() returns null until then.
    if (!m_popup) {
        m_popup = new QWidget(this, Qt::Popup);
        m_calendar = new QCalendarWidget(m_popup);
        m_calendar->setGridVisible(true);
        m_calendar->setVerticalHeaderFormat(QCalendarWidget::NoVerticalHeader);
        auto* layout = new QVBoxLayout(m_popup);
        layout->setContentsMargins(0, 0, 0, 0);
        layout->addWidget(m_calendar);
        const auto pick = [this](QDate picked) {
            m_popup->hide();
            setDate(picked);
            setFocus(Qt::PopupFocusReason);
        };
        connect(m_calendar, &QCalendarWidget::clicked, this, pick);
        connect(m_calendar, &QCalendarWidget::activated, this, pick);
    }
    // The calendar speaks the language the program runs in, whatever the desktop's.
    m_calendar->setLocale(QLocale());
    const QDate shown = state() == State::Valid ? date() : QDate::currentDate();
    m_calendar->setSelectedDate(shown);
    m_calendar->setCurrentPage(shown.year(), shown.month());
    // The popup's height and width are used for placing it below, so its size must be settled
    // first.
    m_popup->adjustSize();
    QPoint at = mapToGlobal(QPoint(0, height()));
    if (const QScreen* screen = this->screen()) {
        const QRect area = screen->availableGeometry();
        // Without room below, the popup goes above the field. With the area's bottom at 1079, a
        // field from 979 to 1000 and a popup 200 high, 1200 is too low and the top becomes 779.
        if (at.y() + m_popup->height() > area.bottom())
            at.setY(mapToGlobal(QPoint(0, 0)).y() - m_popup->height());
        // The inner qMax keeps the upper bound from falling below the lower one when the popup is
        // wider than the screen, as qBound() requires.
        at.setX(qBound(area.left(), at.x(), qMax(area.left(), area.right() - m_popup->width())));
    }
    m_popup->move(at);
    m_popup->show();
    m_calendar->setFocus(Qt::PopupFocusReason);
}

void DateEdit::resizeEvent(QResizeEvent* event) {
    QLineEdit::resizeEvent(event);
    placeButton();
}

void DateEdit::placeButton() {
    const int frame = style()->pixelMetric(QStyle::PM_DefaultFrameWidth, nullptr, this);
    // With a frame of 2, a field of 121 by 21 gets a button 17 wide at x 102. The text margin of
    // the same width keeps the date from running under it.
    const int side = qMax(0, height() - 2 * frame);
    m_button->setGeometry(width() - frame - side, frame, side, side);
    setTextMargins(0, 0, side, 0);
}

bool DateEdit::setDescribed(Form&, QObject* component, const QByteArray& property,
                            const DescriptionValue& value) {
    if (property != "AllowEmpty")
        return false;
    static_cast<DateEdit*>(component)->setAllowsEmpty(value.toBool());
    return true;
}

} // namespace kestu::ui
