#pragma once

#include <QHash>
#include <QString>
#include <QStringList>

namespace kestu::session {

// The installation's settings for the session module: the stored connection (used only when the
// library connects by itself, before the host hands over its session) and the database role the
// library enables after such a connection.
//
// They live in INI files, read in this order, a key set in a later file overriding the same key
// of an earlier one: the plant's, kestu/kestu-antemortem.ini in each of the system's settings
// folders ($XDG_CONFIG_DIRS, default /etc/xdg; the first folder named wins), then the user's,
// $KESTU_SETTINGS or else <config>/kestu/kestu-antemortem.ini:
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
//   [signature]
//   certificate=/etc/kestu/plant.p12 ; the plant's PKCS#12 file: every document is signed with it
//   password_file=/etc/kestu/plant.pass ; its password, on the first line (never here)
//   reason=…
//   location=…
//
// None of these values is ever logged or shown. A file that holds a password is read only when
// other users cannot read it.
struct InstallationSettings {
    QString serverName;
    QString userName;
    QString password;
    QString roleName = QStringLiteral("KESTU_USER");
    QString rolePassword;
    // The [contracts] section as written, key -> value.
    QHash<QString, QString> contracts;
    // The [signature] section: absolute paths of the PKCS#12 file and of the file holding its
    // password, and the signer's texts. No certificate, no signature.
    QString signatureCertificate;
    QString signaturePasswordFile;
    QString signatureReason;
    QString signatureLocation;

    // The user's file.
    static QString defaultPath();
    // Every file read, the plant's first.
    static QStringList searchPaths();
    // Reads the files in order; a missing file is skipped, and none gives the defaults (no stored
    // connection). A value may be
    // written as it is (up to a ";" comment) or in double quotes (\" and \\ inside), closed on its
    // own line. Throws std::runtime_error when the file is not a regular file, is larger than
    // 64 KiB, holds a malformed line, or holds a password and is readable by other users, or when
    // its [signature] section holds a password itself or a path that is not absolute; the
    // message names the file and the line, never a value.
    static InstallationSettings load(const QStringList& paths = searchPaths());
    static InstallationSettings load(const QString& path) { return load(QStringList{path}); }
};

} // namespace kestu::session
