#include "DocumentDate.h"

#include <QString>
#include <stdexcept>

namespace kestu::system {

namespace {

// The last second a PDF date can name: 9999-12-31 23:59:59 UTC.
constexpr qint64 kLastSecond = 253402300799;

} // namespace

QDateTime documentDate(const QDate& day) {
    const QString text = qEnvironmentVariable("SOURCE_DATE_EPOCH");
    if (!text.isEmpty()) {
        bool ok = false;
        const qint64 epoch = text.toLongLong(&ok);
        if (!ok || epoch < 0 || epoch > kLastSecond)
            throw std::runtime_error(
                QStringLiteral("SOURCE_DATE_EPOCH must be a whole number of seconds from 0 "
                               "to %1 (the end of 9999), not \"%2\"")
                    .arg(kLastSecond)
                    .arg(text.left(40))
                    .toStdString());
        return QDateTime::fromSecsSinceEpoch(epoch, Qt::UTC);
    }
    if (day.isValid())
        return day.startOfDay(Qt::UTC);
    return QDateTime::currentDateTimeUtc();
}

} // namespace kestu::system
