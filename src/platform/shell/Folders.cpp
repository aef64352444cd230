#include "Folders.h"

#include <QFileInfo>

namespace kestu::shell {

QString hostExecutableDir() {
    // /proc/self/exe names the host program even before a Qt application exists.
    const QFileInfo exe(QStringLiteral("/proc/self/exe"));
    return QFileInfo(exe.symLinkTarget()).absolutePath();
}

} // namespace kestu::shell
