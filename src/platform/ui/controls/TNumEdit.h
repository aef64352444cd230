#pragma once

#include "platform/ui/controls/Edit.h"

class QMenu;

namespace kestu::forms {

// A single-line edit box for a decimal number (unit NumEdit). While focused it shows the plain
// number and filters the keys so that only a well-formed number with at most Decimals places can be
// typed; while not focused it paints the number itself, formatted (with thousands separators when
// ShowSeparator is on) and aligned. Leaving it checks the value against [MinValue, MaxValue] unless
// both are 0: out of range, OnOutOfRange runs (or it beeps), the text is selected and the focus
// stays. The value is never stored apart from the text: value() reads the text each time. All
// separators are those of the current format settings.
//
// In a description: kind NumEdit, properties Decimals, Alignment (Left, Right, Center), MaxValue,
// MinValue, ShowSeparator, Value, and the event OnOutOfRange.
class TNumEdit : public ui::Edit {
    Q_OBJECT
public:
    enum class Alignment { Left = 0, Right = 1, Center = 2 };

    explicit TNumEdit(QWidget* parent = nullptr);

    Alignment alignment() const { return m_alignment; }
    void setAlignment(Alignment alignment);
    int decimals() const { return m_decimals; }
    // Rewrites the text as the current value with the new number of places.
    void setDecimals(quint8 decimals);
    long double maxValue() const { return m_maxValue; }
    void setMaxValue(long double value) { m_maxValue = value; }
    long double minValue() const { return m_minValue; }
    void setMinValue(long double value) { m_minValue = value; }
    bool showSeparator() const { return m_showSeparator; }
    void setShowSeparator(bool on);

    // The number the text holds: its digits and its first decimal separator, negative when the text
    // starts with "-"; every other character is skipped. 0 for an empty text or the control's name.
    // Values are extended precision (long double): 18 significant digits are kept exactly.
    long double value() const;
    void setValue(long double value);

    // The value as text: fixed (no thousands separators) or separated, with decimals() places,
    // rounded to 18 significant digits; a value of more than 18 integer digits in scientific form
    // ("1E20", "-1,5E21").
    QString fixedText(long double value) const;
    QString separatedText(long double value) const;
    // Reads a number written with "." as the decimal point ("12.5", "-1e20"); 0 when it is none.
    static long double parseNumber(const QString& text, bool* ok = nullptr);
    // What the control paints while it does not have the focus.
    QString paintedText() const;

    void enterControl() override;
    bool exitControl() override;

    // The field's context menu: the edit box's own, its entries naming only the keys the key
    // filter lets through (copy, paste, cut); the others (undo, redo, select all) are still there
    // for the mouse. The caller owns it.
    QMenu* contextMenu();

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    QChar filterKey(QChar key);
    void deliver(QChar key, QKeyEvent* event);
    int caret() const;
    int selectionLength() const;
    bool fits(const QString& text) const;

    Alignment m_alignment = Alignment::Right;
    quint8 m_decimals = 2;
    long double m_maxValue = 0;
    long double m_minValue = 0;
    bool m_showSeparator = true;
    bool m_selectOnPress = false;
    bool m_refocus = false;    // the range check failed while the focus was moving away
    bool m_reentering = false; // taking the focus back: for the user it never left
};

} // namespace kestu::forms
