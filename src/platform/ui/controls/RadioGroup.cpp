#include "RadioGroup.h"

#include "platform/ui/Description.h"

#include <QButtonGroup>
#include <QEvent>
#include <QGridLayout>
#include <QRadioButton>

namespace kestu::ui {

RadioGroup::RadioGroup(QWidget* parent)
    : QGroupBox(parent)
    , Control(this)
    , m_group(new QButtonGroup(this)) {
    resize(185, 105);
    new QGridLayout(this);
    connect(m_group, &QButtonGroup::idClicked, this, [this] { fireGuarded("OnClick"); });
}

void RadioGroup::setItems(const QStringList& items) {
    m_items = items;
    rebuild();
}

void RadioGroup::setColumns(int columns) {
    m_columns = std::max(1, columns);
    rebuild();
}

int RadioGroup::itemIndex() const {
    return m_group->checkedId();
}

void RadioGroup::setItemIndex(int index) {
    if (QAbstractButton* button = m_group->button(index)) {
        button->setChecked(true);
        return;
    }
    // No item: uncheck whatever is checked.
    m_group->setExclusive(false);
    for (QAbstractButton* button : m_group->buttons())
        button->setChecked(false);
    m_group->setExclusive(true);
}

void RadioGroup::setShowsFrame(bool frame) {
    m_frame = frame;
    setFlat(!frame);
    setStyleSheet(frame ? QString() : QStringLiteral("QGroupBox { border: none; margin: 0; padding: 0; }"));
    layout()->setContentsMargins(frame ? QMargins(9, 9, 9, 9) : QMargins(2, 0, 2, 0));
    giveChoicesTheFont();
}

void RadioGroup::rebuild() {
    const int chosen = itemIndex();
    for (QAbstractButton* button : m_group->buttons()) {
        m_group->removeButton(button);
        delete button;
    }
    auto* grid = static_cast<QGridLayout*>(layout());
    const int rows = int((m_items.size() + m_columns - 1) / m_columns);
    for (int i = 0; i < m_items.size(); ++i) {
        auto* button = new QRadioButton(m_items[i], this);
        m_group->addButton(button, i);
        grid->addWidget(button, rows ? i % rows : 0, rows ? i / rows : 0);
    }
    setItemIndex(chosen < m_items.size() ? chosen : -1);
    giveChoicesTheFont();
}

void RadioGroup::giveChoicesTheFont() {
    for (QAbstractButton* button : m_group->buttons())
        button->setFont(font());
}

void RadioGroup::changeEvent(QEvent* event) {
    QGroupBox::changeEvent(event);
    if (event->type() == QEvent::FontChange)
        giveChoicesTheFont();
}

bool RadioGroup::setDescribed(Form&, QObject* component, const QByteArray& property,
                              const DescriptionValue& value) {
    auto* group = static_cast<RadioGroup*>(component);
    if (property == "Caption")
        group->setCaption(value.text());
    else if (property == "Items")
        group->setItems(value.items);
    else if (property == "Columns")
        group->setColumns(value.toInt());
    else if (property == "ItemIndex")
        group->setItemIndex(value.toInt());
    else if (property == "ShowFrame")
        group->setShowsFrame(value.toBool());
    else
        return false;
    return true;
}

} // namespace kestu::ui
