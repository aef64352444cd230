/*
 * Turns the rows of open queries into JSON or CSV bytes on a device. Both writers take a field's
 * text from plain(), so numbers and dates read alike in the two formats, which differ in quoting
 * and in how a null appears. Each query is rewound with first() and read through to eof, so a
 * caller's place in it is lost. Output is written as the rows are read, without building the whole
 * document in memory.
 */
#include "DatasetExport.h"

#include <QIODevice>
#include <charconv>
#include <cmath>

namespace kestu::reports::antemortem {

namespace {

// NaN and the infinities are dealt with first, because the whole-number cast further down has no
// defined result for them.
QByteArray number(double v) {
    if (std::isnan(v))
        return "NaN";
    if (std::isinf(v))
        return v > 0 ? "Infinity" : "-Infinity";
    // Whole values skip to_chars, which picks the shorter spelling and would write 100000 as
    // 1e+05. The 1e15 limit keeps the cast well inside qint64.
    if (v == std::trunc(v) && std::abs(v) < 1e15)
        return QByteArray::number(qint64(v));
    char buffer[32];
    // Gives the shortest text that reads back as the same double, with a point whatever the
    // locale: 0.1 stays 0.1. No terminator is written, so the length comes from result.ptr.
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, v);
    return QByteArray(buffer, int(result.ptr - buffer));
}

// The value as plain text (not quoted); false for null.
bool plain(const db::Field& field, QByteArray& text) {
    // On null, text is left as it was, so callers must test the result before using it.
    if (field.isNull())
        return false;
    switch (field.type()) {
    case db::FieldType::Null:
        return false;
    case db::FieldType::Integer:
        text = QByteArray::number(field.asInteger());
        break;
    case db::FieldType::Float:
        text = number(field.asFloat());
        break;
    case db::FieldType::Date:
        text = field.asDate().toString(Qt::ISODate).toUtf8();
        break;
    case db::FieldType::DateTime:
        text = field.asDateTime().toString(Qt::ISODate).toUtf8();
        break;
    case db::FieldType::String:
    case db::FieldType::Blob:
        text = field.asString().toUtf8();
        break;
    }
    return true;
}

bool isNumber(const db::Field& field) {
    const db::FieldType t = field.type();
    return t == db::FieldType::Integer || t == db::FieldType::Float;
}

QByteArray jsonString(const QByteArray& utf8) {
    QByteArray out;
    out.reserve(utf8.size() + 2);
    out += '"';
    for (const char c : utf8) {
        switch (c) {
        case '"':
            out += "\\\"";
            break;
        case '\\':
            out += "\\\\";
            break;
        case '\n':
            out += "\\n";
            break;
        case '\r':
            out += "\\r";
            break;
        case '\t':
            out += "\\t";
            break;
        default:
            if (static_cast<unsigned char>(c) < 0x20)
                out += QByteArray("\\u00") +
                       QByteArray::number(static_cast<unsigned char>(c), 16).rightJustified(2, '0');
            else
                out += c;
        }
    }
    out += '"';
    return out;
}

} // namespace

QByteArray jsonValue(const db::Field& field) {
    QByteArray text;
    if (!plain(field, text))
        return "null";
    // JSON has no infinite or undefined numbers: those are written as text ("Infinity", "NaN").
    const bool finite = field.type() != db::FieldType::Float || std::isfinite(field.asFloat());
    return isNumber(field) && finite ? text : jsonString(text);
}

void writeJson(QIODevice& out, const QList<std::pair<QString, db::Query*>>& datasets) {
    out.write("{");
    bool firstDataset = true;
    for (const auto& [name, query] : datasets) {
        // The separator goes before each item but the first, so no trailing comma is left, which
        // JSON forbids.
        out.write(firstDataset ? "\n  " : ",\n  ");
        firstDataset = false;
        out.write(jsonString(name.toUtf8()) + ": [");
        QList<QByteArray> names;
        for (int i = 0; i < query->fieldCount(); ++i)
            names << jsonString(query->field(i).name().toUtf8());
        bool firstRow = true;
        for (query->first(); !query->eof(); query->next()) {
            out.write(firstRow ? "\n    {" : ",\n    {");
            firstRow = false;
            for (int i = 0; i < names.size(); ++i) {
                out.write((i ? ", " : "") + names[i] + ": " + jsonValue(query->field(i)));
            }
            out.write("}");
        }
        // With no rows firstRow is still true, and the array closes at once as [].
        out.write(firstRow ? "]" : "\n  ]");
    }
    out.write("\n}\n");
}

void writeCsv(QIODevice& out, db::Query& query) {
    auto cell = [](const QByteArray& text) {
        // Only cells holding a comma, quote or line break are quoted: a"b,c becomes "a""b,c".
        if (!text.contains(',') && !text.contains('"') && !text.contains('\n') && !text.contains('\r'))
            return text;
        QByteArray quoted = text;
        quoted.replace("\"", "\"\"");
        return '"' + quoted + '"';
    };
    QByteArray line;
    for (int i = 0; i < query.fieldCount(); ++i)
        line += (i ? "," : "") + cell(query.field(i).name().toUtf8());
    out.write(line + "\r\n");
    for (query.first(); !query.eof(); query.next()) {
        line.clear();
        for (int i = 0; i < query.fieldCount(); ++i) {
            QByteArray text;
            if (i)
                line += ',';
            // A null adds nothing between its commas, so in CSV it looks the same as an empty
            // string.
            if (plain(query.field(i), text))
                line += cell(text);
        }
        out.write(line + "\r\n");
    }
}

} // namespace kestu::reports::antemortem
