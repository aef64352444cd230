#pragma once

// Writes the rows of open queries for other tools: JSON (one object of datasets, each an array of
// row objects keyed by column name in column order) or CSV (one dataset, a header row, RFC 4180
// quoting, CR LF line ends). Numbers are written as numbers (whole values without a fraction;
// infinite and undefined ones as the texts "Infinity", "-Infinity" and "NaN"),
// dates as YYYY-MM-DD, nulls as null (JSON) or nothing (CSV).

#include "platform/db/Query.h"

#include <QList>
#include <QString>
#include <utility>

class QIODevice;

namespace kestu::reports::antemortem {

void writeJson(QIODevice& out, const QList<std::pair<QString, db::Query*>>& datasets);
void writeCsv(QIODevice& out, db::Query& dataset);

// A field's value as JSON text.
QByteArray jsonValue(const db::Field& field);

} // namespace kestu::reports::antemortem
