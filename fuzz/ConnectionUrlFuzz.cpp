// A password in a connection string, however the rest is written, never survives redaction or
// a message made from the string.

#include "FuzzMain.h"

#include "platform/db/Backend.h"

#include <QRegularExpression>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using namespace kestu::db;
    const QString input = kestu::fuzz::text(data, size);
    // A password as a person could type it: whole characters (no half of a surrogate pair) and
    // none of the characters that end a password in the connection string's syntax.
    QString password = QString::fromUtf8(input.section(u'\n', 0, 0).left(12).toUtf8());
    password =
        QStringLiteral("Pw7") + password.remove(QRegularExpression(QStringLiteral("[\\s@/?#&'=:\\\\]")));
    const QString rest = input.section(u'\n', 1);
    const QString urls[] = {
        QStringLiteral("postgresql://user:%1@%2").arg(password, rest),
        QStringLiteral("postgresql:///kestu?%1&password=%2").arg(rest, password),
        QStringLiteral("host=%1 password=%2 dbname=kestu").arg(rest, password),
        QStringLiteral("host=x password='%1' %2").arg(password, rest),
    };
    for (const QString& url : urls) {
        if (rest.contains(password))
            continue; // the rest repeats it as some other part
        if (redactedUrl(url).contains(password))
            kestu::fuzz::finding("redactedUrl kept the password", url);
        if (withoutPasswords(QStringLiteral("failed: ") + url, ConnectionSettings{url, {}, {}, false})
                .contains(password))
            kestu::fuzz::finding("a message kept the password", url);
    }
    return 0;
}
