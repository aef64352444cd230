/*
 * Draws a framed container and paints its caption over the frame's contents. Setters change the
 * frame style or m_caption, and paintEvent() draws from them.
 */
#include "Panel.h"

#include "platform/ui/Description.h"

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
    // QFrame knows nothing of the caption, so the repaint has to be requested here.
    update();
}

void Panel::paintEvent(QPaintEvent* event) {
    QFrame::paintEvent(event);
    if (m_caption.isEmpty())
        return;
    QPainter painter(this);
    // An "&" in the caption is not drawn but marks the next letter as the mnemonic; "&&" shows one
    // ampersand.
    painter.drawText(contentsRect(), Qt::AlignCenter | Qt::TextShowMnemonic, m_caption);
}

bool Panel::setDescribed(Form&, QObject* component, const QByteArray& property,
                         const DescriptionValue& value) {
    auto* panel = static_cast<Panel*>(component);
    // The result of oneOf() is cast straight to Bevel, so the names must keep the order of the
    // enumerators.
    if (property == "BevelOuter")
        panel->setBevelOuter(Panel::Bevel(
            value.oneOf({QStringLiteral("None"), QStringLiteral("Raised"), QStringLiteral("Lowered")})));
    else if (property == "Caption")
        panel->setCaption(value.text());
    else
        return false;
    return true;
}

} // namespace kestu::ui
