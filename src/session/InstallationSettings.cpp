#include "InstallationSettings.h"

#include "platform/system/SystemError.h"
#include "platform/system/TrustedFile.h"

#include <QFile>
#include <QHash>
#include <QStandardPaths>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <optional>
#include <stdexcept>
#include <sys/stat.h>
#include <unistd.h>

namespace kestu::session {

namespace {

// Far more than any real settings file; a larger one is a mistake, not settings.
constexpr qint64 kMaxSize = 64 * 1024;

// Under a settings folder. A function, not a static: the settings are read while the library's
// own statics are still being made.
QString settingsFileName() {
    return QStringLiteral("/kestu/kestu-antemortem.ini");
}

[[noreturn]] void refuse(const QString& path, const QString& why) {
    throw std::runtime_error(QStringLiteral("Cannot read the settings %1: %2").arg(path, why).toStdString());
}

struct SettingsFile {
    QByteArray bytes;
    bool othersMayRead = false;
};

// Who the settings of a file are trusted from: the plant's files name the database and the
// services' addresses for every user, so only the administrator or the user may be able to have
// written them (the trust rule of code); the user's own file is the user's.
enum class Scope { Plant, User };

// The file opened for reading; not open when it does not exist.
system::OpenedFile openSettingsFile(const QString& path, Scope scope) {
    if (scope == Scope::Plant) {
        struct stat named {};
        if (::stat(QFile::encodeName(path).constData(), &named) != 0 && errno == ENOENT)
            return {};
        QString why;
        system::OpenedFile file = system::openTrustedFile(path, &why);
        if (!file.isOpen())
            refuse(path, why);
        return file;
    }
    // Opened without waiting, so that a FIFO (which would wait for a writer for ever) is refused
    // like any other non-file.
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) {
        if (errno == ENOENT)
            return {};
        refuse(path, system::systemError());
    }
    return system::OpenedFile(fd, path);
}

// The whole file, read only when it is a regular file of a bounded size.
std::optional<SettingsFile> readSettingsFile(const QString& path, Scope scope) {
    const system::OpenedFile opened = openSettingsFile(path, scope);
    if (!opened.isOpen())
        return std::nullopt;
    QFile file;
    if (!file.open(opened.descriptor(), QIODevice::ReadOnly, QFileDevice::DontCloseHandle))
        refuse(path, file.errorString());
    struct stat info {};
    if (::fstat(opened.descriptor(), &info) != 0)
        refuse(path, system::systemError());
    if (!S_ISREG(info.st_mode))
        refuse(path, QStringLiteral("not a regular file"));
    if (info.st_size > kMaxSize)
        refuse(path, QStringLiteral("larger than %1 KiB").arg(kMaxSize / 1024));
    const QByteArray bytes = file.read(kMaxSize + 1);
    if (bytes.size() > kMaxSize)
        refuse(path, QStringLiteral("larger than %1 KiB").arg(kMaxSize / 1024));
    QString why;
    const std::optional<bool> readable = system::othersMayRead(opened, &why);
    if (!readable)
        refuse(path, why);
    return SettingsFile{bytes, *readable};
}

// The value after "key=": as written (up to a ";" comment, blanks around it dropped), or a quoted
// text in double quotes with \" and \\ inside. A quote that does not close on its own line is a
// mistake: the next lines never become part of the value.
std::optional<QString> parseValue(QStringView text) {
    text = text.trimmed();
    if (!text.startsWith(u'"')) {
        const qsizetype comment = text.indexOf(u';');
        return (comment < 0 ? text : text.left(comment)).trimmed().toString();
    }
    QString value;
    for (qsizetype i = 1; i < text.size(); ++i) {
        const QChar c = text[i];
        if (c == u'\\' && i + 1 < text.size()) {
            value += text[++i];
        } else if (c == u'"') {
            const QStringView rest = text.mid(i + 1).trimmed();
            if (!rest.isEmpty() && !rest.startsWith(u';'))
                return std::nullopt; // text after the closing quote
            return value;
        } else {
            value += c;
        }
    }
    return std::nullopt; // no closing quote
}

// Reads one file's "section/key" values over those of the files before it.
void readValues(const QString& path, Scope scope, QHash<QString, QString>& values) {
    const std::optional<SettingsFile> file = readSettingsFile(path, scope);
    if (!file)
        return;
    QString section;
    bool holdsPassword = false;
    const QList<QByteArray> lines = file->bytes.split('\n');
    for (qsizetype n = 0; n < lines.size(); ++n) {
        const QString line = QString::fromUtf8(lines[n]).trimmed();
        const auto malformed = [&](const QString& what) {
            refuse(path, QStringLiteral("line %1: %2").arg(n + 1).arg(what));
        };
        if (line.isEmpty() || line.startsWith(u';') || line.startsWith(u'#'))
            continue;
        if (line.startsWith(u'[')) {
            if (!line.endsWith(u']'))
                malformed(QStringLiteral("a section name without its closing bracket"));
            section = line.mid(1, line.size() - 2).trimmed();
            continue;
        }
        const qsizetype equals = line.indexOf(u'=');
        if (equals <= 0)
            malformed(QStringLiteral("not a setting of the form key=value"));
        const QString key = line.left(equals).trimmed();
        const std::optional<QString> value = parseValue(QStringView(line).mid(equals + 1));
        // Only the key is told, never the value: it may be a password.
        if (!value)
            malformed(QStringLiteral("the value of %1 has an unclosed or stray quote").arg(key));
        holdsPassword = holdsPassword || (key == QLatin1String("password") && !value->isEmpty());
        // The signature's password lives in a file of its own, which only its owner can read.
        if (section == QLatin1String("signature") && key == QLatin1String("password"))
            malformed(QStringLiteral("[signature] takes the password from password_file, never a password"));
        if (section == QLatin1String("signature") &&
            (key == QLatin1String("certificate") || key == QLatin1String("password_file")) &&
            !value->isEmpty() && !value->startsWith(u'/'))
            malformed(QStringLiteral("%1 in [signature] is not an absolute path").arg(key));
        values.insert(section + u'/' + key, *value);
    }
    if (holdsPassword && file->othersMayRead)
        refuse(path, QStringLiteral("it holds a password and other users can read it; make it readable by "
                                    "its owner alone (chmod 600, and no ACL entry that lets others read)"));
}

} // namespace

QString InstallationSettings::defaultPath() {
    const QString env = qEnvironmentVariable("KESTU_SETTINGS");
    if (!env.isEmpty())
        return env;
    return QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) + settingsFileName();
}

QStringList InstallationSettings::searchPaths() {
    QStringList folders;
    for (const QString& folder : qEnvironmentVariable("XDG_CONFIG_DIRS").split(u':', Qt::SkipEmptyParts))
        if (folder.startsWith(u'/')) // a relative entry is ignored, as the XDG rules say
            folders << folder;
    if (folders.isEmpty())
        folders << QStringLiteral("/etc/xdg");
    QStringList paths;
    for (auto folder = folders.crbegin(); folder != folders.crend(); ++folder)
        paths << *folder + settingsFileName();
    return paths << defaultPath();
}

InstallationSettings InstallationSettings::load(const QStringList& paths) {
    InstallationSettings s;
    QHash<QString, QString> values; // "section/key"
    const QString own = defaultPath();
    for (const QString& path : paths)
        readValues(path, path == own ? Scope::User : Scope::Plant, values);
    s.serverName = values.value(QStringLiteral("connection/server_name"));
    s.userName = values.value(QStringLiteral("connection/user_name"));
    s.password = values.value(QStringLiteral("connection/password"));
    s.roleName = values.value(QStringLiteral("role/name"), s.roleName);
    s.rolePassword = values.value(QStringLiteral("role/password"));
    s.signatureCertificate = values.value(QStringLiteral("signature/certificate"));
    s.signaturePasswordFile = values.value(QStringLiteral("signature/password_file"));
    s.signatureReason = values.value(QStringLiteral("signature/reason"));
    s.signatureLocation = values.value(QStringLiteral("signature/location"));
    const QString contractsSection = QStringLiteral("contracts/");
    for (auto it = values.cbegin(); it != values.cend(); ++it) {
        if (it.key().startsWith(contractsSection))
            s.contracts.insert(it.key().mid(contractsSection.size()), it.value());
    }
    return s;
}

} // namespace kestu::session
