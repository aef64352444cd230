#include "Backend.h"

#include "DatabaseError.h"
#include "PostgresBackend.h"
#include "SqliteBackend.h"

namespace kestu::db {

Cursor::~Cursor() = default;
Connection::~Connection() = default;

QVariant Cursor::value(int column) const {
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
        const std::string_view v = toUtf8(column);
        return QVariant(QByteArray(v.data(), qsizetype(v.size())));
    }
    case FieldType::String:
        break;
    }
    return QVariant(toString(column));
}

std::unique_ptr<Connection> openConnection(const ConnectionSettings& settings) {
    if (settings.url.startsWith(QStringLiteral("sqlite:")))
        return std::make_unique<SqliteConnection>(settings.url.mid(7), settings.create);
    if (settings.url.startsWith(QStringLiteral("postgresql:")) ||
        settings.url.startsWith(QStringLiteral("postgres:")))
        return std::make_unique<PostgresConnection>(settings);
    throw DatabaseError(
        QStringLiteral("Unknown connection string \"%1\": expected sqlite:PATH or postgresql://…")
            .arg(settings.url.section(u'@', -1)));
}

namespace {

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
    if (s.size() != 10 || s[4] != '-' || s[7] != '-' || !digits(s, 0, 4, y) || !digits(s, 5, 2, m) ||
        !digits(s, 8, 2, d))
        return {};
    return QDate(y, m, d);
}

QDate isoDateOf(std::string_view text) {
    return text.size() >= 10 ? parseIsoDate(text.substr(0, 10)) : QDate();
}

QDateTime parseIsoDateTime(std::string_view s) {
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
        int scale = 100;
        while (i < s.size() && s[i] >= '0' && s[i] <= '9') {
            ms += (s[i] - '0') * scale;
            scale /= 10;
            ++i;
        }
        if (i != s.size())
            return {};
    } else if (s.size() != 19) {
        return {};
    }
    const QTime time(h, mi, se, ms);
    if (!time.isValid())
        return {};
    return QDateTime(date, time);
}

} // namespace kestu::db
