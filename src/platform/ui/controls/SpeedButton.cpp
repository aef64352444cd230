#include "SpeedButton.h"

#include "platform/ui/Description.h"

#include <QMetaEnum>
#include <QStyle>

#include <QMouseEvent>

#include <QStyleOptionToolButton>
#include <QStylePainter>

namespace kestu::ui {

SpeedButton::SpeedButton(QWidget* parent)
    : QToolButton(parent)
    , Control(this) {
    setFocusPolicy(Qt::NoFocus);
    setAutoRaise(true);
    setToolButtonStyle(Qt::ToolButtonTextOnly);
    resize(23, 22);
    connect(this, &QToolButton::clicked, this, [this] { fireGuarded("OnClick"); });
}

void SpeedButton::useToolBarLook() {
    m_toolBarLook = true;
    resize(65, 26);
    ownFont().setBold(true);
    applyOwnFont();
    // Navy while enabled; a disabled button's caption is the style's grey.
    for (const QPalette::ColorGroup group : {QPalette::Active, QPalette::Inactive})
        ownPalette().setColor(group, QPalette::ButtonText, QColor(0, 0, 128));
    applyOwnPalette();
    setIconSize(QSize(12, 12));
}

void SpeedButton::setGlyph(const QIcon& glyph) {
    setIcon(glyph);
    setToolButtonStyle(glyph.isNull() ? Qt::ToolButtonTextOnly : Qt::ToolButtonTextUnderIcon);
}

void SpeedButton::mouseDoubleClickEvent(QMouseEvent* event) {
    // The second press of a double click came as a press first; now that it is known to be one,
    // the button lets go without a click.
    setDown(false);
    event->accept();
}

void SpeedButton::paintEvent(QPaintEvent*) {
    QStylePainter painter(this);
    QStyleOptionToolButton option;
    initStyleOption(&option);
    // The style draws the button face (flat until hovered or pressed); the content is drawn here.
    option.text.clear();
    option.icon = QIcon();
    painter.drawComplexControl(QStyle::CC_ToolButton, option);

    QRect area = rect();
    if (isDown() || isChecked())
        area.translate(1, 1);
    const QString caption = text();
    const QFontMetrics metrics = fontMetrics();
    const bool hasGlyph = !icon().isNull();
    const int textHeight = caption.isEmpty() ? 0 : metrics.height();
    const bool glyphRoom = hasGlyph || m_toolBarLook;
    const int glyphHeight = glyphRoom ? iconSize().height() : 0;
    const int spacing = glyphRoom && !caption.isEmpty() ? 1 : 0;
    int y = area.top() + (area.height() - glyphHeight - spacing - textHeight) / 2;
    if (hasGlyph) {
        const QPixmap glyph = icon().pixmap(iconSize(), isEnabled() ? QIcon::Normal : QIcon::Disabled);
        const QSize size = glyph.deviceIndependentSize().toSize();
        painter.drawPixmap(area.left() + (area.width() - size.width()) / 2, y, glyph);
    }
    y += glyphHeight + spacing;
    if (!caption.isEmpty()) {
        painter.setPen(
            palette().color(isEnabled() ? QPalette::Active : QPalette::Disabled, QPalette::ButtonText));
        painter.drawText(QRect(area.left(), y, area.width(), textHeight),
                         Qt::AlignHCenter | Qt::AlignTop | Qt::TextShowMnemonic, caption);
    }
}

void SpeedButton::performClick() {
    fire("OnClick");
}

namespace {

// A glyph named by a description: "std:NAME" for one of the style's standard pixmaps, else an
// image resource.
QIcon describedGlyph(QWidget* widget, const DescriptionValue& v) {
    const QString name = v.text();
    if (name.startsWith(QLatin1String("std:"))) {
        const QMetaEnum pixmaps = QMetaEnum::fromType<QStyle::StandardPixmap>();
        bool ok = false;
        const int id = pixmaps.keyToValue(name.mid(4).toLatin1().constData(), &ok);
        if (!ok)
            v.fail(QStringLiteral("no standard glyph '%1'").arg(name.mid(4)));
        return widget->style()->standardIcon(QStyle::StandardPixmap(id));
    }
    const QIcon icon(name);
    if (icon.isNull())
        v.fail(QStringLiteral("no glyph image '%1'").arg(name));
    return icon;
}

} // namespace

bool SpeedButton::setDescribed(Form&, QObject* component, const QByteArray& property,
                               const DescriptionValue& value) {
    auto* button = static_cast<SpeedButton*>(component);
    if (property == "Caption")
        button->setCaption(value.text());
    else if (property == "Glyph")
        button->setGlyph(describedGlyph(button, value));
    else if (property == "Flat")
        button->setFlat(value.toBool());
    else if (property == "NumGlyphs")
        value.toInt(); // one image serves every state
    else
        return false;
    return true;
}

} // namespace kestu::ui
