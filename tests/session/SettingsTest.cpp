// The installation settings files: values as written or quoted, the plant's file under the user's
// key by key, and every file that is not plain settings (or shows a password to every user)
// refused at once with the file and the line, never with a value (it may be a password); a plant
// file that others could have changed is refused whole.

#include "session/InstallationSettings.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <functional>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

using kestu::session::InstallationSettings;

namespace {

class SettingsTest : public ::testing::Test {
protected:
    // A settings file only its owner can read, unless mode says otherwise.
    QString write(const QByteArray& text, const QString& name = QStringLiteral("kestu.ini"),
                  mode_t mode = 0600) {
        const QString path = dir.filePath(name);
        QDir().mkpath(QFileInfo(path).path());
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(text);
        file.close();
        EXPECT_EQ(::chmod(QFile::encodeName(path).constData(), mode), 0);
        return path;
    }
    // The message load() refuses the file with; empty when it reads it.
    static QString refusal(const QString& path) {
        try {
            InstallationSettings::load(path);
            return {};
        } catch (const std::runtime_error& e) {
            return QString::fromUtf8(e.what());
        }
    }
    QTemporaryDir dir;
};

TEST_F(SettingsTest, ValuesAreReadAsWrittenOrQuoted) {
    const InstallationSettings s = InstallationSettings::load(write(
        "; the plant's settings\r\n[connection]\r\nserver_name = sqlite:/srv/kestu/host.db ; the host\r\n"
        "user_name=kestu_app\r\npassword=\"a;b \\\"c\\\\\"\r\n\r\n# the "
        "role\r\n[role]\r\nname=KESTU_USER\r\n"));
    EXPECT_EQ(s.serverName, QStringLiteral("sqlite:/srv/kestu/host.db"));
    EXPECT_EQ(s.userName, QStringLiteral("kestu_app"));
    EXPECT_EQ(s.password, QStringLiteral("a;b \"c\\"));
    EXPECT_EQ(s.roleName, QStringLiteral("KESTU_USER"));
    EXPECT_EQ(s.rolePassword, QString());
    const InstallationSettings none = InstallationSettings::load(dir.filePath(QStringLiteral("missing.ini")));
    EXPECT_EQ(none.serverName, QString());
    EXPECT_EQ(none.roleName, QStringLiteral("KESTU_USER"));
}

// The plant's file (the system folders', the first named winning) under the user's, key by key.
TEST_F(SettingsTest, TheUsersFileOverridesThePlantsKeyByKey) {
    write("[connection]\nserver_name=postgresql://plant-db/kestu\nuser_name=plant\n[role]\nname=PLANT_ROLE\n",
          QStringLiteral("low/kestu/kestu-antemortem.ini"), 0644);
    write("[connection]\nuser_name=line3\n", QStringLiteral("high/kestu/kestu-antemortem.ini"), 0644);
    const QString user = write("[connection]\nuser_name=ana\npassword=pw\n");
    qputenv("XDG_CONFIG_DIRS", (dir.filePath(QStringLiteral("high")) + QStringLiteral(":relative:") +
                                dir.filePath(QStringLiteral("low")))
                                   .toUtf8());
    qputenv("KESTU_SETTINGS", user.toUtf8());
    const QStringList paths = InstallationSettings::searchPaths();
    qunsetenv("XDG_CONFIG_DIRS");
    qunsetenv("KESTU_SETTINGS");
    EXPECT_EQ(paths, (QStringList{dir.filePath(QStringLiteral("low/kestu/kestu-antemortem.ini")),
                                  dir.filePath(QStringLiteral("high/kestu/kestu-antemortem.ini")), user}));
    const InstallationSettings s = InstallationSettings::load(paths);
    EXPECT_EQ(s.serverName, QStringLiteral("postgresql://plant-db/kestu"));
    EXPECT_EQ(s.userName, QStringLiteral("ana"));
    EXPECT_EQ(s.password, QStringLiteral("pw"));
    EXPECT_EQ(s.roleName, QStringLiteral("PLANT_ROLE"));
    EXPECT_EQ(InstallationSettings::searchPaths().first(),
              QStringLiteral("/etc/xdg/kestu/kestu-antemortem.ini"));
}

// A password is read only from a file nobody but its owner (and the administrator) can read:
// not through its mode, its group or an entry of its ACL. A file others can read without one is fine.
TEST_F(SettingsTest, AFileOthersCanReadMayNotHoldAPassword) {
    const struct {
        const char* text;
        mode_t mode;
        const char* acl; // an ACL entry added, or null
        bool rootOnly;   // gives the file to a group of other users
        bool refused;
    } cases[] = {
        {"[connection]\npassword=S3cr3t-pw\n", 0644, nullptr, false, true},
        {"[role]\npassword=S3cr3t-pw\n", 0604, nullptr, false, true},
        {"[connection]\npassword=S3cr3t-pw\n", 0640, nullptr, false, false},
        {"[connection]\npassword=S3cr3t-pw\n", 0640, nullptr, true, true},
        {"[connection]\npassword=S3cr3t-pw\n", 0600, "u:65534:r", false, true},
        {"[connection]\npassword=S3cr3t-pw\n", 0600, "g:65534:r", false, true},
        {"[connection]\npassword=S3cr3t-pw\n", 0600, "u:65534:w", false, false},
        {"[connection]\npassword=\n", 0644, nullptr, false, false},
        {"[connection]\nuser_name=ana\n", 0644, "u:65534:r", false, false},
    };
    for (const auto& c : cases) {
        if (c.rootOnly && ::geteuid() != 0)
            continue;
        const QString path = write(c.text, QStringLiteral("kestu.ini"), c.mode);
        if (c.rootOnly) {
            ASSERT_EQ(::chown(QFile::encodeName(path).constData(), 0, 65534), 0);
        }
        if (c.acl) {
            ASSERT_EQ(QProcess::execute(QStringLiteral("setfacl"),
                                        {QStringLiteral("-m"), QString::fromLatin1(c.acl), path}),
                      0);
        }
        const QString message = refusal(path);
        EXPECT_EQ(message.contains(QStringLiteral("holds a password and other users can read it")), c.refused)
            << c.text << std::oct << c.mode << " " << (c.acl ? c.acl : "") << " -> " << message.toStdString();
        EXPECT_FALSE(message.contains(QStringLiteral("S3cr3t"))) << message.toStdString();
        QFile::remove(path);
    }
}

// The plant's files set the database and the services' addresses for every user: one that anybody
// but the administrator or the user could have written is refused, naming it. The user's own file
// is the user's.
TEST_F(SettingsTest, APlantFileOthersCouldChangeIsRefused) {
    const QString text = QStringLiteral("[contracts]\naddress.WSCargas=https://elsewhere.example/\n");
    const auto mode = [](const QString& path, mode_t bits) {
        ASSERT_EQ(::chmod(QFile::encodeName(path).constData(), bits), 0) << path.toStdString();
    };
    const auto owner = [](const QString& path, uid_t uid) {
        ASSERT_EQ(::lchown(QFile::encodeName(path).constData(), uid, 0), 0) << path.toStdString();
    };
    const auto acl = [](const QString& path, const char* entry) {
        ASSERT_EQ(QProcess::execute(QStringLiteral("setfacl"),
                                    {QStringLiteral("-m"), QString::fromLatin1(entry), path}),
                  0);
    };
    const struct {
        const char* name;
        bool rootOnly;
        std::function<void(const QString& folder, const QString& file)> spoil;
        bool refused;
    } cases[] = {
        {"closed to others", false, [](auto&, auto&) {}, false},
        {"open to all", false, [&](auto&, auto& f) { mode(f, 0666); }, true},
        {"in a folder open to all", false, [&](auto& d, auto&) { mode(d, 0777); }, true},
        {"in an open folder with the sticky bit", false, [&](auto& d, auto&) { mode(d, 01777); }, false},
        {"writable by another user through its ACL", false, [&](auto&, auto& f) { acl(f, "u:65534:rw"); },
         true},
        {"of another user", true, [&](auto&, auto& f) { owner(f, 65534); }, true},
        {"of another user, read-only", true,
         [&](auto&, auto& f) {
             owner(f, 65534);
             mode(f, 0444);
         },
         true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        if (c.rootOnly && ::geteuid() != 0)
            continue;
        QTemporaryDir base;
        const QString folder = base.filePath(QStringLiteral("xdg/kestu"));
        QDir().mkpath(folder);
        const QString path = folder + QStringLiteral("/kestu-antemortem.ini");
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(text.toUtf8());
        file.close();
        mode(path, 0644);
        c.spoil(folder, path);
        qputenv("XDG_CONFIG_DIRS", QFile::encodeName(base.filePath(QStringLiteral("xdg"))));
        qputenv("KESTU_SETTINGS", QFile::encodeName(base.filePath(QStringLiteral("user.ini"))));
        QString message;
        QString address;
        try {
            address = InstallationSettings::load().contracts.value(QStringLiteral("address.WSCargas"));
        } catch (const std::runtime_error& e) {
            message = QString::fromUtf8(e.what());
        }
        EXPECT_EQ(!message.isEmpty(), c.refused) << message.toStdString();
        EXPECT_EQ(address.isEmpty(), c.refused);
        if (c.refused) {
            EXPECT_TRUE(message.startsWith(QStringLiteral("Cannot read the settings ") + path))
                << message.toStdString();
            EXPECT_EQ(message.count(u'\n'), 0);
        }
        // The same file as the user's own is the user's to write.
        qputenv("KESTU_SETTINGS", QFile::encodeName(path));
        qputenv("XDG_CONFIG_DIRS", QFile::encodeName(base.filePath(QStringLiteral("none"))));
        if (QFileInfo(path).ownerId() == ::geteuid()) {
            EXPECT_NO_THROW(InstallationSettings::load()) << c.name;
        }
        qunsetenv("XDG_CONFIG_DIRS");
        qunsetenv("KESTU_SETTINGS");
        if (::geteuid() == 0)
            owner(path, 0);
    }
}

TEST_F(SettingsTest, AMalformedValueIsRefusedWithItsLineAndNeverShown) {
    const struct {
        const char* text;
        const char* message;
    } cases[] = {
        // A stray quote must not carry the next line (the password) into the user name.
        {"[connection]\nuser_name=\"kestu_app\npassword=S3cr3t-pw\n", "line 2: the value of user_name"},
        {"[connection]\npassword=\"S3cr3t-pw\n", "line 2: the value of password"},
        {"[role]\npassword=\"S3cr3t\"-pw\n", "line 2: the value of password"},
        {"[connection\nuser_name=x\n", "line 1: a section name"},
        {"[connection]\nS3cr3t-pw\n", "line 2: not a setting of the form key=value"},
    };
    for (const auto& c : cases) {
        const QString message = refusal(write(c.text));
        EXPECT_TRUE(message.contains(QString::fromUtf8(c.message)))
            << c.text << " -> " << message.toStdString();
        EXPECT_FALSE(message.contains(QStringLiteral("S3cr3t"))) << message.toStdString();
    }
}

TEST_F(SettingsTest, OnlyARegularFileOfBoundedSizeIsRead) {
    const QString fifo = dir.filePath(QStringLiteral("fifo.ini"));
    ASSERT_EQ(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
    EXPECT_TRUE(refusal(fifo).contains(QStringLiteral("not a regular file"))) << refusal(fifo).toStdString();
    EXPECT_TRUE(refusal(dir.path()).contains(QStringLiteral("not a regular file")));
    const QString big = write("[connection]\n" + QByteArray(70 * 1024, ';'));
    EXPECT_TRUE(refusal(big).contains(QStringLiteral("larger than 64 KiB"))) << refusal(big).toStdString();
}

} // namespace
