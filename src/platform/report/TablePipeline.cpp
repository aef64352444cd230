/*
 * Serves rows held in memory through a cursor: first() rewinds it, next() advances it, and value()
 * reads the row it stands on, or gives an empty value at the end.
 */
#include "TablePipeline.h"

#include <stdexcept>

namespace kestu::report {

TablePipeline::TablePipeline(const QString& name, QStringList fields)
    : m_fields(std::move(fields)) {
    setName(name);
}

void TablePipeline::addRow(QVector<QVariant> row) {
    if (row.size() != m_fields.size())
        throw std::invalid_argument("row width differs from the pipeline's fields");
    m_rows.append(std::move(row));
}

void TablePipeline::clear() {
    m_rows.clear();
    m_position = 0;
}

void TablePipeline::first() {
    m_position = 0;
}

// The position stops at the row count, so a row added after the end becomes the current one.
void TablePipeline::next() {
    if (m_position < m_rows.size())
        ++m_position;
}

bool TablePipeline::eof() const {
    return m_position >= m_rows.size();
}

QVariant TablePipeline::value(int field) const {
    if (eof() || field < 0 || field >= m_fields.size())
        return {};
    return m_rows[m_position][field];
}

} // namespace kestu::report
