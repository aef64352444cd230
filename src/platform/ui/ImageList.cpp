/*
 * Appends pictures to a list of one fixed size; the size is checked before anything is stored, so
 * a throw leaves the list unchanged.
 */
#include "ImageList.h"

#include <stdexcept>

namespace kestu::ui {

int ImageList::add(const QPixmap& picture) {
    if (picture.width() != m_width || picture.height() != m_height)
        throw std::invalid_argument(
            QStringLiteral("A picture of %1 × %2 pixels does not fit a list of %3 × %4")
                .arg(picture.width())
                .arg(picture.height())
                .arg(m_width)
                .arg(m_height)
                .toStdString());
    m_pictures.append(picture);
    return count() - 1;
}

} // namespace kestu::ui
