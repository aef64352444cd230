#pragma once

// The rows a report level runs over. A pipeline walks forward through its dataset; the engine
// takes a snapshot of each row it reads, so a page header or footer can still show a row after
// the pipeline has moved past it.

#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVector>

namespace kestu::report {

class DataPipeline {
public:
    virtual ~DataPipeline();

    // The name layouts refer to the pipeline by (its user name).
    QString name() const { return m_name; }
    void setName(const QString& name) { m_name = name; }

    // With no rows, a report level over a skipping pipeline prints no detail band; one over a
    // non-skipping pipeline prints the detail band once, with empty fields. Default: false.
    bool skipWhenNoRecords() const { return m_skipWhenNoRecords; }
    void setSkipWhenNoRecords(bool skip) { m_skipWhenNoRecords = skip; }

    // Stands on the first row (eof() when there is none).
    virtual void first() = 0;
    virtual void next() = 0;
    virtual bool eof() const = 0;
    virtual QStringList fieldNames() const = 0;
    virtual int fieldCount() const { return int(fieldNames().size()); }
    // The current row's value of the field at that position; null is an invalid QVariant.
    virtual QVariant value(int field) const = 0;

    // The position of a field by name, in any letter case; -1 when absent.
    int fieldIndex(const QString& name) const;
    // The current row's values.
    QVector<QVariant> snapshot() const;

private:
    QString m_name;
    bool m_skipWhenNoRecords = false;
};

} // namespace kestu::report
