#pragma once

#include "DataPipeline.h"

#include <QList>

namespace kestu::report {

// A pipeline over rows held in memory: for reports fed by the program rather than a query, and
// for tests and benchmarks of the engine.
class TablePipeline : public DataPipeline {
public:
    TablePipeline(const QString& name, QStringList fields);

    void addRow(QVector<QVariant> row);
    void clear();
    qsizetype rowCount() const { return m_rows.size(); }

    void first() override;
    void next() override;
    bool eof() const override;
    QStringList fieldNames() const override { return m_fields; }
    QVariant value(int field) const override;

private:
    QStringList m_fields;
    QList<QVector<QVariant>> m_rows;
    qsizetype m_position = 0;
};

} // namespace kestu::report
