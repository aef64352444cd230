#pragma once

#include <QByteArray>

#include "platform/ui/Control.h"

#include <QGroupBox>

class QButtonGroup;

namespace kestu::ui {

class Form;
struct DescriptionValue;

// A captioned frame of mutually exclusive choices built from a list of item texts, in one or more
// columns. The chosen item is an index (-1 for none); OnClick follows a choice made by the user.
class RadioGroup : public QGroupBox, public Control {
    Q_OBJECT
public:
    // Sets a property its window description gives (see ComponentKinds.h); false when the
    // control has no such property.
    static bool setDescribed(Form& form, QObject* component, const QByteArray& property,
                             const DescriptionValue& value);

    explicit RadioGroup(QWidget* parent = nullptr);

    QString caption() const { return title(); }
    void setCaption(const QString& caption) { setTitle(caption); }
    QStringList items() const { return m_items; }
    void setItems(const QStringList& items);
    int columns() const { return m_columns; }
    void setColumns(int columns);
    int itemIndex() const;
    void setItemIndex(int index);
    // Without a frame the group shows only its choices (no border, no caption line).
    bool showsFrame() const { return m_frame; }
    void setShowsFrame(bool frame);

protected:
    void changeEvent(QEvent* event) override;

private:
    void rebuild();
    // The choices take the group's font themselves: under the style sheet of a group without a
    // frame they would otherwise get the application's font, not the window's.
    void giveChoicesTheFont();
    QStringList m_items;
    int m_columns = 1;
    bool m_frame = true;
    QButtonGroup* m_group;
};

} // namespace kestu::ui
