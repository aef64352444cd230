/*
 * Shows a pixmap loaded by name on a label that lets mouse events through to what lies below.
 */
#include "Image.h"

#include <QPixmap>
#include <stdexcept>

namespace kestu::errors {

Image::Image(QWidget* parent)
    : QLabel(parent)
    , Control(this) {
    setAlignment(Qt::AlignLeft | Qt::AlignTop);
    setAttribute(Qt::WA_TranslucentBackground);
    setAttribute(Qt::WA_TransparentForMouseEvents);
}

void Image::setPicture(const QString& resource) {
    QPixmap picture(resource);
    // Checked before setPixmap(), so a failed load leaves the previous picture showing.
    if (picture.isNull())
        throw std::runtime_error(("No picture " + resource).toStdString());
    setPixmap(picture);
}

} // namespace kestu::errors
