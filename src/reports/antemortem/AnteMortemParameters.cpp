/*
 * Checks each slaughter date as it is made, and words a run's company and options for the audit
 * line.
 */
#include "AnteMortemParameters.h"

#include <QString>
#include <cstdlib>

namespace kestu::reports::antemortem {

SlaughterDate::SlaughterDate(const QDate& day)
    : m_day(day) {
    // A null date passes unchecked, and both bounds are themselves accepted: 0001-01-01 is
    // refused, 0001-01-02 is not.
    if (!day.isValid() || (day >= QDate(1, 1, 2) && day <= QDate(9999, 12, 31)))
        return;
    // Spelled out: ISO text is empty for years beyond 9999 and before the year 0.
    const QString text = QStringLiteral("%1%2-%3-%4")
                             .arg(day.year() < 0 ? QStringLiteral("-") : QString())
                             .arg(std::abs(day.year()), 4, 10, QLatin1Char('0'))
                             .arg(day.month(), 2, 10, QLatin1Char('0'))
                             .arg(day.day(), 2, 10, QLatin1Char('0'));
    // The sign stands apart from the zero-padded absolute year, so year -44 reads -0044.
    throw DateRefused(
        QStringLiteral("A data de abate %1 está fora do período aceito, de 0001-01-02 a 9999-12-31.")
            .arg(text)
            .toStdString());
}

QString auditCompany(const AnteMortemParameters& parameters) {
    // Fixed notation without decimals keeps a long code whole: 1234567 would otherwise come out as
    // 1.23457e+06.
    return parameters.company == 0 ? QStringLiteral("all") : QString::number(parameters.company, 'f', 0);
}

QString auditOptions(const AnteMortemParameters& parameters) {
    // The travel-time flag is written in reverse: false gives "shown".
    return QStringLiteral("order=%1 summary=%2 travel-time=%3")
        .arg(parameters.order == LotOrder::SlaughterSequence ? QStringLiteral("sequence")
                                                             : QStringLiteral("lot"),
             parameters.printSummary ? QStringLiteral("yes") : QStringLiteral("no"),
             parameters.hideTravelTime ? QStringLiteral("hidden") : QStringLiteral("shown"));
}

} // namespace kestu::reports::antemortem
