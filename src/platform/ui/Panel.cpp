/*
 * A framed panel that leaves its bevel to QFrame's frame styles and paints its own caption,
 * centred, after the frame.
 */
#include "Panel.h"

#include <QPainter>

namespace kestu::ui {

Panel::Panel(QWidget* parent)
    : QFrame(parent)
    , Control(this) {
    setClickOnMouseRelease(true);
    setBevelOuter(Bevel::Raised);
    resize(185, 41);
}

void Panel::setBevelOuter(Bevel bevel) {
    switch (bevel) {
    case Bevel::None:
        setFrameStyle(QFrame::NoFrame);
        break;
    case Bevel::Raised:
        setFrameStyle(QFrame::Panel | QFrame::Raised);
        break;
    case Bevel::Lowered:
        setFrameStyle(QFrame::Panel | QFrame::Sunken);
        break;
    }
}

void Panel::setCaption(const QString& caption) {
    m_caption = caption;
    // QFrame knows nothing of the caption, so the repaint has to be asked for here.
    update();
}

void Panel::paintEvent(QPaintEvent* event) {
    QFrame::paintEvent(event);
    if (m_caption.isEmpty())
        return;
    QPainter painter(this);
    // contentsRect lies inside the frame, which keeps the text centred within the bevel. An
    // ampersand marks a mnemonic: "&Save" is drawn as Save with the S underlined.
    painter.drawText(contentsRect(), Qt::AlignCenter | Qt::TextShowMnemonic, m_caption);
}

} // namespace kestu::ui
