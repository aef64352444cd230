/*
 * Keeps a caption's size in step with its text, or shortens the text when the size is fixed.
 * Caption and AutoSize changes go through fitText(); paintEvent() decides at each painting whether
 * the text fits and sets the tip to match. Both depend on m_autoSize and word wrap.
 */
#include "Label.h"

#include "platform/ui/Description.h"
#include "platform/ui/Form.h"

#include <QPainter>
#include <QStyle>
#include <algorithm>

namespace kestu::ui {

Label::Label(QWidget* parent)
    : QLabel(parent)
    , Control(this) {
    setClickOnMouseRelease(true);
    // Keeps Qt from reading a caption that contains tags as rich text.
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
    // A right-aligned label at x 100, 32 wide, whose text needs 50 moves to x 82, so its right
    // edge stays at 132.
    const QSize hint = sizeHint();
    // A right-aligned label keeps its right edge as its text changes.
    if (alignment() & Qt::AlignRight)
        setGeometry(x() + width() - hint.width(), y(), hint.width(), hint.height());
    else
        resize(hint);
}

void Label::paintEvent(QPaintEvent* event) {
    QRect area = contentsRect();
    // The parent's edge is converted to the label's own coordinates: at x 150 in a parent 200
    // wide, the last visible column is 49.
    if (QWidget* parent = parentWidget())
        area.setRight(std::min(area.right(), parent->width() - x() - 1));
    const QString whole = text();
    const bool fits = m_autoSize || wordWrap() || fontMetrics().horizontalAdvance(whole) <= area.width();
    const QString tip = fits ? QString() : whole;
    // Setting a tip sends an event, so it is done only when the tip differs, not at each painting.
    if (toolTip() != tip)
        setToolTip(tip);
    if (fits) {
        QLabel::paintEvent(event);
        return;
    }
    QPainter painter(this);
    drawFrame(&painter);
    style()->drawItemText(&painter, area, QStyle::visualAlignment(layoutDirection(), alignment()), palette(),
                          isEnabled(), fontMetrics().elidedText(whole, Qt::ElideRight, area.width()),
                          foregroundRole());
}

namespace {

Qt::Alignment describedAlignment(const DescriptionValue& v) {
    switch (v.oneOf({QStringLiteral("Left"), QStringLiteral("Right"), QStringLiteral("Center")})) {
    case 1:
        return Qt::AlignRight;
    case 2:
        return Qt::AlignHCenter;
    default:
        return Qt::AlignLeft;
    }
}

} // namespace

bool Label::setDescribed(Form& form, QObject* component, const QByteArray& property,
                         const DescriptionValue& value) {
    auto* label = static_cast<Label*>(component);
    if (property == "Caption") {
        label->setCaption(value.text());
    } else if (property == "Alignment") {
        label->setAlignment(describedAlignment(value) | Qt::AlignVCenter);
    } else if (property == "AutoSize") {
        label->setAutoSize(value.toBool());
    } else if (property == "WordWrap") {
        label->setWordWrap(value.toBool());
    } else if (property == "Transparent") {
        label->setAutoFillBackground(!value.toBool());
    } else if (property == "FocusControl") {
        // The control is looked up at once, so it must already be findable in the form when this
        // property is applied.
        auto* buddy = qobject_cast<QWidget*>(form.findComponent(value.text()));
        if (!buddy)
            value.fail(QStringLiteral("no control '%1'").arg(value.text()));
        label->setBuddy(buddy);
    } else {
        return false;
    }
    return true;
}

} // namespace kestu::ui
