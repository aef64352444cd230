#pragma once

// The schema wrapper for xs:dateTime values. Contracts hold date-times as these objects,
// owned by the data object whose property holds them, and write them in the schema's
// lexical form.

#include "platform/soap/SchemaObject.h"

#include <QDateTime>
#include <QString>

#include <optional>

namespace kestu::soap {

class XSDateTime : public SchemaObject {
public:
    // Throws std::invalid_argument for an invalid QDateTime.
    explicit XSDateTime(const QDateTime& value);

    QDateTime value() const { return m_value; }
    void setValue(const QDateTime& value);

    // "yyyy-MM-ddThh:mm:ss.zzz" followed by "Z" for UTC or the offset "+hh:mm" / "-hh:mm";
    // local times carry their own offset from UTC, so the instant is never ambiguous.
    QString toXml() const;
    // Reads the schema form (fraction and zone optional; without a zone, local time).
    static std::optional<QDateTime> fromXml(const QString& text);

private:
    QDateTime m_value;
};

} // namespace kestu::soap
