/*
 * Checks decimal text against a pattern and keeps it exactly as given.
 */
#include "platform/soap/XSDecimal.h"

#include <QRegularExpression>

#include <stdexcept>

namespace kestu::soap {

XSDecimal::XSDecimal(const QString& text) {
    setText(text);
}

void XSDecimal::setText(const QString& text) {
    static const QRegularExpression form(QStringLiteral(R"(^[+-]?(\d+(\.\d*)?|\.\d+)$)"));
    // Accepts "5." and ".5" but not "." or an empty text; a refused text leaves the old value.
    if (!form.match(text).hasMatch())
        throw std::invalid_argument("not a decimal: " + text.toStdString());
    m_text = text;
}

} // namespace kestu::soap
