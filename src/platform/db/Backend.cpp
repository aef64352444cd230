/*
 * Picks and opens the backend for a connection string, and holds what both backends share: kept
 * session statements, conversion of a column to a QVariant, password masking and ISO date reading.
 * Text leaves openConnection's error path through withoutPasswords, which like redactedUrl
 * collects the secrets with passwordsIn and blanks them with masked. The date readers build on
 * parseIsoDate and report bad text by an invalid value, not an exception.
 */
#include "Backend.h"

#include <algorithm>

#include "DatabaseError.h"
#include "PostgresBackend.h"
#include "SqliteBackend.h"

#include <QRegularExpression>
#include <QUrl>

namespace kestu::db {

Cursor::~Cursor() = default;
Connection::~Connection() = default;

void Connection::keepSessionState(const QString& key, const QString& sql,
                                  std::span<const BoundValue> values) {
    // The values are copied out of the span, so the caller's array need not outlive the call.
    SessionStatement statement{key, sql, {values.begin(), values.end()}};
    const auto same = std::find_if(m_sessionStatements.begin(), m_sessionStatements.end(),
                                   [&key](const SessionStatement& s) { return s.key == key; });
    // A replaced statement keeps its place: keeping keys A, B and then A again leaves the new A
    // ahead of B.
    if (same != m_sessionStatements.end())
        *same = std::move(statement);
    else
        m_sessionStatements.push_back(std::move(statement));
}

QVariant Cursor::value(int column) const {
    // Nulls are caught first because the accessors read them as 0, empty text or an invalid date,
    // which could not be told from real values.
    if (isNull(column))
        return {};
    switch (columnType(column)) {
    case FieldType::Null:
        return {};
    case FieldType::Integer:
        return QVariant(toInteger(column));
    case FieldType::Float:
        return QVariant(toFloat(column));
    case FieldType::Date:
        return QVariant(toDate(column));
    case FieldType::DateTime:
        return QVariant(toDateTime(column));
    case FieldType::Blob: {
        // The view lasts only until the next next(), so the bytes are copied; passing the size
        // keeps zero bytes inside the value.
        const std::string_view v = toUtf8(column);
        return QVariant(QByteArray(v.data(), qsizetype(v.size())));
    }
    case FieldType::String:
        break;
    }
    return QVariant(toString(column));
}

namespace {

// Every password a connection string may carry, as written and decoded: the URI's user
// information ("user:secret@"), a keyword ("password=secret", "password = 'a b'") and a query
// parameter ("?password=secret").
QStringList passwordsIn(const QString& url) {
    static const QRegularExpression patterns[] = {
        QRegularExpression(QStringLiteral("^[A-Za-z][A-Za-z0-9+.-]*://[^/?#@]*?:([^/?#@]*)@")),
        QRegularExpression(QStringLiteral("(?:^|[\\s?&])password\\s*=\\s*'((?:[^'\\\\]|\\\\.)*)'?"),
                           QRegularExpression::CaseInsensitiveOption),
        QRegularExpression(QStringLiteral("(?:^|[\\s?&])password\\s*=\\s*([^\\s&#']+)"),
                           QRegularExpression::CaseInsensitiveOption),
    };
    QStringList out;
    for (const QRegularExpression& pattern : patterns) {
        for (auto it = pattern.globalMatch(url); it.hasNext();) {
            const QString raw = it.next().captured(1);
            if (raw.isEmpty())
                continue;
            // A message may quote either spelling, so "p%40ss" is listed both as it stands and as
            // "p@ss"; the next step adds the form with \' turned into '.
            out << raw << QUrl::fromPercentEncoding(raw.toUtf8());
            QString unescaped = raw;
            out << unescaped.replace(QStringLiteral("\\'"), QStringLiteral("'"));
        }
    }
    out.removeDuplicates();
    // Longest first, so that a password containing another is masked whole.
    std::sort(out.begin(), out.end(), [](const QString& a, const QString& b) { return a.size() > b.size(); });
    return out;
}

// An empty secret is skipped because replacing empty text would match at every position and fill
// the message with asterisks.
QString masked(QString text, const QStringList& secrets) {
    for (const QString& secret : secrets)
        if (!secret.isEmpty())
            text.replace(secret, QStringLiteral("***"));
    return text;
}

} // namespace

QString redactedUrl(const QString& url) {
    QUrl parsed(url, QUrl::StrictMode);
    // Text without "://", such as "host=db password=s3", skips the URL parsing and is masked as
    // plain text, giving "host=db password=***".
    if (parsed.isValid() && !parsed.scheme().isEmpty() && url.contains(QStringLiteral("://"))) {
        parsed.setPassword(QString());
        QString out = parsed.toString();
        // Query parameters may carry a password too.
        if (parsed.hasQuery() && parsed.query().contains(QStringLiteral("password"), Qt::CaseInsensitive))
            out = parsed.toString(QUrl::RemoveQuery);
        // The secrets come from the original string, since the parsed one has already lost its
        // password; this also masks a repeat of it elsewhere in the URL.
        return masked(out, passwordsIn(url));
    }
    return masked(url, passwordsIn(url));
}

// The separately given password is added to those found in the URL, because either may turn up in
// a message.
QString withoutPasswords(const QString& message, const ConnectionSettings& settings) {
    QStringList secrets = passwordsIn(settings.url);
    if (!settings.password.isEmpty())
        secrets.prepend(settings.password);
    return masked(message, secrets);
}

std::unique_ptr<Connection> openConnection(const ConnectionSettings& settings) {
    try {
        // The prefix "sqlite:" is seven characters long, so "sqlite:data.db" opens "data.db". The
        // prefix tests are case-sensitive.
        if (settings.url.startsWith(QStringLiteral("sqlite:")))
            return std::make_unique<SqliteConnection>(settings.url.mid(7), settings.create);
        if (settings.url.startsWith(QStringLiteral("postgresql:")) ||
            settings.url.startsWith(QStringLiteral("postgres:")))
            return std::make_unique<PostgresConnection>(settings);
        // Thrown inside the try so that this message passes through the same masking as the
        // backends' errors.
        throw DatabaseError(
            QStringLiteral("Unknown connection string \"%1\": expected sqlite:PATH or postgresql://…")
                .arg(redactedUrl(settings.url)),
            {}, DatabaseErrorKind::Connection);
    } catch (const DatabaseError& e) {
        // Connection strings come back in the servers' and libraries' own messages.
        throw e.withMessage(withoutPasswords(e.message(), settings));
    }
}

namespace {

// Reads exactly count ASCII digits, so signs and spaces are refused; out is written only on
// success. For "07", v goes from 0 to 7.
bool digits(std::string_view s, size_t pos, size_t count, int& out) {
    if (pos + count > s.size())
        return false;
    int v = 0;
    for (size_t i = pos; i < pos + count; ++i) {
        const char c = s[i];
        if (c < '0' || c > '9')
            return false;
        v = v * 10 + (c - '0');
    }
    out = v;
    return true;
}

} // namespace

QDate parseIsoDate(std::string_view s) {
    int y, m, d;
    // The length is tested first, which keeps the reads at positions 4 and 7 inside the text.
    if (s.size() != 10 || s[4] != '-' || s[7] != '-' || !digits(s, 0, 4, y) || !digits(s, 5, 2, m) ||
        !digits(s, 8, 2, d))
        return {};
    // QDate itself rejects impossible days: "2023-02-30" has the right form but comes back
    // invalid.
    return QDate(y, m, d);
}

// Whatever follows the tenth character is ignored, unlike in parseIsoDateTime, which rejects
// trailing text.
QDate isoDateOf(std::string_view text) {
    return text.size() >= 10 ? parseIsoDate(text.substr(0, 10)) : QDate();
}

QDateTime parseIsoDateTime(std::string_view s) {
    // A bare date counts as midnight of that day.
    if (s.size() == 10) {
        const QDate d = parseIsoDate(s);
        return d.isValid() ? QDateTime(d, QTime(0, 0)) : QDateTime();
    }
    if (s.size() < 19 || (s[10] != ' ' && s[10] != 'T') || s[13] != ':' || s[16] != ':')
        return {};
    const QDate date = parseIsoDate(s.substr(0, 10));
    int h, mi, se;
    if (!date.isValid() || !digits(s, 11, 2, h) || !digits(s, 14, 2, mi) || !digits(s, 17, 2, se))
        return {};
    int ms = 0;
    if (s.size() > 20 && s[19] == '.') {
        // Fractions of any length; the first three digits are milliseconds.
        size_t i = 20;
        // The scale runs 100, 10, 1, then 0, so ".25" gives 250 and ".1239" gives 123: further
        // digits are cut off, not rounded.
        int scale = 100;
        while (i < s.size() && s[i] >= '0' && s[i] <= '9') {
            ms += (s[i] - '0') * scale;
            scale /= 10;
            ++i;
        }
        // Anything after the digits, such as "Z" or "+02", makes the whole text invalid.
        if (i != s.size())
            return {};
    } else if (s.size() != 19) {
        return {};
    }
    // digits() checks form only; hour 24 or second 60 is turned away here.
    const QTime time(h, mi, se, ms);
    if (!time.isValid())
        return {};
    return QDateTime(date, time);
}

} // namespace kestu::db
