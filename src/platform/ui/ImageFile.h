#pragma once

#include <QFileInfo>
#include <QImage>
#include <QSaveFile>

namespace kestu::ui {

// Writes a picture in the given format (PNG, JPG, BMP, ...) the way every file of the project is
// written: under a fresh name in the same folder, every write and the close checked, then renamed
// over the final name, so a failure keeps the previous file. A symbolic link at that name is
// refused, not followed. False when the file could not be written.
inline bool saveImage(const QImage& image, const QString& path, const char* format) {
    if (QFileInfo(path).isSymLink())
        return false;
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    if (!image.save(&file, format)) {
        file.cancelWriting();
        return false;
    }
    return file.commit();
}

inline bool savePng(const QImage& image, const QString& path) {
    return saveImage(image, path, "PNG");
}

} // namespace kestu::ui
