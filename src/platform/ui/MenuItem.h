#pragma once

#include <QByteArray>

#include "Control.h"

#include <QAction>

namespace kestu::ui {

class Form;
struct DescriptionValue;

// An item of a popup menu with an optional shortcut; choosing it or pressing the shortcut fires
// OnClick.
class MenuItem : public QAction, public Control {
    Q_OBJECT
public:
    // Sets a property its window description gives (see ComponentKinds.h); false when the
    // control has no such property.
    static bool setDescribed(Form& form, QObject* component, const QByteArray& property,
                             const DescriptionValue& value);

    explicit MenuItem(QObject* parent = nullptr);

    QString caption() const { return m_caption; }
    // A caption of "-" makes the item a separator line, drawn without any text.
    void setCaption(const QString& caption);

    // The shortcut, named in the menu as the suite's desktop names it (Return is "Enter").
    void setShortCut(const QKeySequence& keys);
    // The name the menu shows for a shortcut.
    static QString shortCutText(const QKeySequence& keys);

    // Runs the bound click handler as choosing the item would; exceptions reach the caller.
    void performClick() { fire("OnClick"); }

private:
    void showCaption();
    QString m_caption;
};

} // namespace kestu::ui
