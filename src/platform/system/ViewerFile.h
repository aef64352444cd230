#pragma once

// A document handed to a person's viewer as a file of its own: the viewer may read it long after
// the writer has moved on and replaced the document it came from, so each hand-over is a new file
// that nobody writes to afterwards, in a subfolder of the writer's private folder.

#include <QByteArray>
#include <QString>

namespace kestu::system {

// Puts a file with the bytes of the regular file source in subfolder of folder (made 0700 when
// missing; it must be this user's and is never reached through a link) under a new name,
// namePrefix, a random part, nameSuffix: a hard link to source, else (a file system without hard
// links) a copy, made exclusively and never through a link. Returns its path; throws
// std::runtime_error naming the folder or the file and why when it cannot be made (nothing is left
// then).
QString handOverToViewer(const QString& folder, const QString& subfolder, const QString& source,
                         const QByteArray& namePrefix, const QByteArray& nameSuffix);

// Removes the files of that subfolder whose names start with namePrefix and end with nameSuffix
// and that were written more than lifeSeconds ago: their viewers have long read them. A missing
// subfolder, or one that is not this user's, is left alone.
void removeOldViewerFiles(const QString& folder, const QString& subfolder, const QByteArray& namePrefix,
                          const QByteArray& nameSuffix, qint64 lifeSeconds);

} // namespace kestu::system
