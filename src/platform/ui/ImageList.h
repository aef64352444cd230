#pragma once

#include <QList>
#include <QPixmap>

namespace kestu::ui {

// A list of pictures of one size, as windows keep them for their buttons and grids.
class ImageList {
public:
    ImageList(int width, int height, bool transparent = true)
        : m_width(width)
        , m_height(height)
        , m_transparent(transparent) {}

    int width() const { return m_width; }
    int height() const { return m_height; }
    // Drawn with the background showing through the picture's transparent pixels.
    bool isTransparent() const { return m_transparent; }

    int count() const { return int(m_pictures.size()); }
    // Adds a picture of the list's size and returns its index; throws std::invalid_argument for
    // one of another size.
    int add(const QPixmap& picture);
    QPixmap picture(int index) const { return m_pictures.value(index); }

private:
    int m_width;
    int m_height;
    bool m_transparent;
    QList<QPixmap> m_pictures;
};

} // namespace kestu::ui
