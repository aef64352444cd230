#include "InstallationSettings.h"

#include <QSettings>
#include <QStandardPaths>

namespace kestu::session {

QString InstallationSettings::defaultPath() {
    const QString env = qEnvironmentVariable("KESTU_SETTINGS");
    if (!env.isEmpty())
        return env;
    return QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) +
           QStringLiteral("/kestu/kestu-antemortem.ini");
}

InstallationSettings InstallationSettings::load(const QString& path) {
    InstallationSettings s;
    QSettings file(path, QSettings::IniFormat);
    s.serverName = file.value(QStringLiteral("connection/server_name")).toString();
    s.userName = file.value(QStringLiteral("connection/user_name")).toString();
    s.password = file.value(QStringLiteral("connection/password")).toString();
    s.roleName = file.value(QStringLiteral("role/name"), s.roleName).toString();
    s.rolePassword = file.value(QStringLiteral("role/password")).toString();
    return s;
}

} // namespace kestu::session
