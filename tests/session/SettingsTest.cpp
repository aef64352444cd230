// The installation settings file: values as written or quoted, and every file that is not plain
// settings refused at once with the file and the line, never with a value (it may be a password).

#include "session/InstallationSettings.h"

#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <sys/stat.h>

using kestu::session::InstallationSettings;

namespace {

class SettingsTest : public ::testing::Test {
protected:
    QString write(const QByteArray& text) {
        const QString path = dir.filePath(QStringLiteral("kestu.ini"));
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(text);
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
