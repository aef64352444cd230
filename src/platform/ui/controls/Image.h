#pragma once

#include "platform/ui/Control.h"

#include <QLabel>

namespace kestu::errors {

// A picture on a window: a bitmap from the resources, drawn at its own size from the top-left
// corner, its transparent parts showing what lies below.
class Image : public QLabel, public ui::Control {
    Q_OBJECT
public:
    explicit Image(QWidget* parent = nullptr);
    // Throws std::runtime_error when there is no such picture.
    void setPicture(const QString& resource);
};

} // namespace kestu::errors
