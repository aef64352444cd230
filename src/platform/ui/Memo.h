#pragma once

#include "Control.h"

#include <QPlainTextEdit>

namespace kestu::ui {

// A multi-line text box: Enter starts a new line in it, also in windows that move on with Enter.
class Memo : public QPlainTextEdit, public Control {
    Q_OBJECT
public:
    explicit Memo(QWidget* parent = nullptr);

    QStringList lines() const;
    void setLines(const QStringList& lines);
};

} // namespace kestu::ui
