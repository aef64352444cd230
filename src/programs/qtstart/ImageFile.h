#pragma once

// Pictures the programs write (snapshots of windows) go through the one safe writer of the shell
// layer, as every file the project writes: under a fresh name in the same folder, every write and
// the close checked, then renamed over the final name, so a failure keeps the previous file. Only
// a regular file (or a new name) is replaced: a link, a device, a FIFO or a folder is refused.

#include "platform/system/AtomicFile.h"

#include <QBuffer>
#include <QFileInfo>
#include <QImage>

namespace kestu::cli {

// Writes a picture in the given format (PNG, JPG, BMP, ...). Returns why it could not be written,
// empty when it was.
inline QString saveImage(const QImage& image, const QString& path, const char* format) {
    if (QFileInfo(path).isSymLink())
        return QStringLiteral("%1 is a link; refusing to replace it").arg(path);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    if (!buffer.open(QIODevice::WriteOnly) || !image.save(&buffer, format))
        return QStringLiteral("cannot encode the picture for %1").arg(path);
    system::AtomicFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size() || !file.commit())
        return QStringLiteral("cannot write %1: %2").arg(path, file.errorString());
    return {};
}

inline QString savePng(const QImage& image, const QString& path) {
    return saveImage(image, path, "PNG");
}

} // namespace kestu::cli
