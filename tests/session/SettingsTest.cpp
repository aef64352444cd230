// The installation settings files: values as written or quoted, the plant's file under the user's
// key by key, and every file that is not plain settings (or shows a password to every user)
// refused at once with the file and the line, never with a value (it may be a password).

#include "session/InstallationSettings.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <sys/stat.h>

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

// A password is read only from a file other users cannot read; a readable file without one is fine.
TEST_F(SettingsTest, AFileEveryUserCanReadMayNotHoldAPassword) {
    const struct {
        const char* text;
        mode_t mode;
        bool refused;
    } cases[] = {
        {"[connection]\npassword=S3cr3t-pw\n", 0644, true},  {"[role]\npassword=S3cr3t-pw\n", 0604, true},
        {"[connection]\npassword=S3cr3t-pw\n", 0640, false}, {"[connection]\npassword=\n", 0644, false},
        {"[connection]\nuser_name=ana\n", 0644, false},
    };
    for (const auto& c : cases) {
        const QString message = refusal(write(c.text, QStringLiteral("kestu.ini"), c.mode));
        EXPECT_EQ(message.contains(QStringLiteral("holds a password and every user can read it")), c.refused)
            << c.text << std::oct << c.mode << " -> " << message.toStdString();
        EXPECT_FALSE(message.contains(QStringLiteral("S3cr3t"))) << message.toStdString();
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
