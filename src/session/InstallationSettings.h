#pragma once

#include <QHash>
#include <QString>

namespace kestu::session {

// The installation's settings for the session module: the stored connection (used only when the
// library connects by itself, before the host hands over its session) and the database role the
// library enables after such a connection.
//
// They live in an INI file, $KESTU_SETTINGS or else <config>/kestu/kestu-antemortem.ini:
//
//   [connection]
//   server_name=postgresql://plant-db/kestu   ; or sqlite:/path/to/host.db
//   user_name=kestu_app
//   password=…
//   [role]
//   name=KESTU_USER
//   password=…       ; Oracle only: PostgreSQL enables a role by membership
//   [contracts]
//   platform_namespace=http://…/   ; the web-service contracts' namespaces and addresses
//   address.WSCargas=https://…      ; (integration/ContractNamespaces.h lists the keys)
//
// None of these values is ever logged or shown.
struct InstallationSettings {
    QString serverName;
    QString userName;
    QString password;
    QString roleName = QStringLiteral("KESTU_USER");
    QString rolePassword;
    // The [contracts] section as written, key -> value.
    QHash<QString, QString> contracts;

    static QString defaultPath();
    // Reads the file; a missing file gives the defaults (no stored connection). A value may be
    // written as it is (up to a ";" comment) or in double quotes (\" and \\ inside), closed on its
    // own line. Throws std::runtime_error when the file is not a regular file, is larger than
    // 64 KiB or holds a malformed line; the message names the file and the line, never a value.
    static InstallationSettings load(const QString& path = defaultPath());
};

} // namespace kestu::session
