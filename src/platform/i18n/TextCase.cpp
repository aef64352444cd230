/*
 * Changes case by shifting characters inside the ASCII letter ranges alone, so upperAZ turns
 * "ação" into "AçãO".
 */
#include "TextCase.h"

namespace kestu::i18n {

QString upperAZ(QString text) {
    for (QChar& c : text)
        if (c >= u'a' && c <= u'z')
            c = QChar(c.unicode() - u'a' + u'A');
    return text;
}

QString lowerAZ(QString text) {
    for (QChar& c : text)
        if (c >= u'A' && c <= u'Z')
            c = QChar(c.unicode() - u'A' + u'a');
    return text;
}

} // namespace kestu::i18n
