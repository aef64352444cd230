#pragma once

// The schema wrapper for xs:decimal values. The value is kept as its exact decimal text, so
// money and weights travel without the rounding a binary floating-point number would add.

#include "platform/soap/SchemaObject.h"

#include <QString>

namespace kestu::soap {

class XSDecimal : public SchemaObject {
public:
    // Takes a decimal in the schema's form: optional sign, digits, optional point and digits.
    // Throws std::invalid_argument for anything else (no exponent, no thousands separators).
    explicit XSDecimal(const QString& text);

    QString toXml() const { return m_text; }
    void setText(const QString& text);

private:
    QString m_text;
};

} // namespace kestu::soap
