#pragma once

#include <QFileInfo>
#include <QImage>
#include <QSaveFile>

namespace kestu::ui {

// Writes a picture as a PNG file the way every file of the project is written: under a fresh name
// in the same folder, every write and the close checked, then renamed over the final name, so a
// failure keeps the previous file. A symbolic link at that name is refused, not followed. False
// when the file could not be written.
inline bool savePng(const QImage& image, const QString& path) {
    if (QFileInfo(path).isSymLink())
        return false;
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    if (!image.save(&file, "PNG")) {
        file.cancelWriting();
        return false;
    }
    return file.commit();
}

} // namespace kestu::ui
