#pragma once

#include "Control.h"

#include <QAction>

namespace kestu::ui {

// An item of a popup menu with an optional shortcut; choosing it or pressing the shortcut fires
// OnClick.
class MenuItem : public QAction, public Control {
    Q_OBJECT
public:
    explicit MenuItem(QObject* parent = nullptr);

    QString caption() const { return text(); }
    // A caption of "-" makes the item a separator line.
    void setCaption(const QString& caption) {
        setText(caption);
        setSeparator(caption == QLatin1String("-"));
    }

    // Runs the bound click handler as choosing the item would; exceptions reach the caller.
    void performClick() { fire("OnClick"); }
};

} // namespace kestu::ui
