#pragma once

// Case conversions by the letters a–z / A–Z only, as the host's names and search texts are
// compared: accented letters stay as typed.

#include <QString>

namespace kestu::i18n {

QString upperAZ(QString text);
QString lowerAZ(QString text);

} // namespace kestu::i18n
