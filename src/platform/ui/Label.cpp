/*
 * A text label that can size itself to its caption; changing the caption or the auto-size setting
 * refits it through fitText.
 */
#include "Label.h"

namespace kestu::ui {

Label::Label(QWidget* parent)
    : QLabel(parent)
    , Control(this) {
    setClickOnMouseRelease(true);
    // Markup in a caption is shown as typed, not interpreted.
    setTextFormat(Qt::PlainText);
    resize(32, 13);
}

void Label::setCaption(const QString& caption) {
    setText(caption);
    fitText();
}

void Label::setAutoSize(bool autoSize) {
    m_autoSize = autoSize;
    fitText();
}

void Label::fitText() {
    if (!m_autoSize || wordWrap())
        return;
    // For a right-aligned label at x 100 and 50 wide, a hint of 30 moves x to 120, so the edge
    // stays at 150.
    const QSize hint = sizeHint();
    // A right-aligned label keeps its right edge as its text changes.
    if (alignment() & Qt::AlignRight)
        setGeometry(x() + width() - hint.width(), y(), hint.width(), hint.height());
    else
        resize(hint);
}

} // namespace kestu::ui
