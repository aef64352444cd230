#include "FormatSettings.h"

namespace kestu::i18n {

FormatSettings& FormatSettings::current() {
    static FormatSettings settings;
    return settings;
}

void FormatSettings::setShortDateFormat(const QString& format) {
    QString qt;
    for (const QChar c : format) {
        if (c == u'm')
            qt += u'M';
        else if (c == u'n')
            qt += u'm';
        else
            qt += c;
    }
    shortDateFormat = qt;
}

} // namespace kestu::i18n
