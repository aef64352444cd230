/*
 * Converts between QDateTime and the xs:dateTime text. Construction and setValue share one
 * validity check, so toXml always formats a valid value, while fromXml reports text it cannot read
 * as an empty optional instead of throwing.
 */
#include "platform/soap/XSDateTime.h"

#include <QRegularExpression>

#include <stdexcept>

namespace kestu::soap {

XSDateTime::XSDateTime(const QDateTime& value) {
    setValue(value);
}

void XSDateTime::setValue(const QDateTime& value) {
    if (!value.isValid())
        throw std::invalid_argument("invalid date-time");
    m_value = value;
}

QString XSDateTime::toXml() const {
    QString text = m_value.toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss.zzz"));
    if (m_value.timeSpec() == Qt::UTC)
        return text + QLatin1Char('Z');
    const int offset = m_value.offsetFromUtc();
    // The sign is written separately from the digits: an offset of -12600 seconds gives 210
    // minutes and the text "-03:30".
    const int minutes = qAbs(offset) / 60;
    return text + (offset < 0 ? QLatin1Char('-') : QLatin1Char('+')) +
           QStringLiteral("%1:%2")
               .arg(minutes / 60, 2, 10, QLatin1Char('0'))
               .arg(minutes % 60, 2, 10, QLatin1Char('0'));
}

std::optional<QDateTime> XSDateTime::fromXml(const QString& text) {
    static const QRegularExpression form(QStringLiteral(
        R"(^(-?\d{4,})-(\d{2})-(\d{2})T(\d{2}):(\d{2}):(\d{2})(?:\.(\d+))?(Z|[+-]\d{2}:\d{2})?$)"));
    const QRegularExpressionMatch m = form.match(text.trimmed());
    if (!m.hasMatch())
        return std::nullopt;
    const QDate date(m.captured(1).toInt(), m.captured(2).toInt(), m.captured(3).toInt());
    // The fraction is cut or padded to three digits, not rounded: "5" becomes 500 ms and "123456"
    // becomes 123 ms.
    const int ms =
        m.captured(7).isEmpty() ? 0 : m.captured(7).left(3).leftJustified(3, QLatin1Char('0')).toInt();
    const QTime time(m.captured(4).toInt(), m.captured(5).toInt(), m.captured(6).toInt(), ms);
    // The pattern checks only the digit layout; a date such as February 30 is refused here.
    if (!date.isValid() || !time.isValid())
        return std::nullopt;
    const QString zone = m.captured(8);
    if (zone.isEmpty())
        return QDateTime(date, time);
    if (zone == QLatin1String("Z"))
        return QDateTime(date, time, Qt::UTC);
    const int sign = zone.startsWith(QLatin1Char('-')) ? -1 : 1;
    // The sign covers hours and minutes alike, so "-03:30" gives -(10800 + 1800) = -12600 seconds.
    const int offset = sign * (zone.mid(1, 2).toInt() * 3600 + zone.mid(4, 2).toInt() * 60);
    return QDateTime(date, time, Qt::OffsetFromUTC, offset);
}

} // namespace kestu::soap
