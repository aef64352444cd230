/*
 * Builds name lookup and row copying on the virtual field methods that each pipeline supplies.
 */
#include "DataPipeline.h"

namespace kestu::report {

DataPipeline::~DataPipeline() = default;

int DataPipeline::fieldIndex(const QString& name) const {
    // When names differ only in case, the first one wins.
    const QStringList names = fieldNames();
    for (int i = 0; i < names.size(); ++i)
        if (names[i].compare(name, Qt::CaseInsensitive) == 0)
            return i;
    return -1;
}

QVector<QVariant> DataPipeline::snapshot() const {
    const int count = fieldCount();
    QVector<QVariant> row;
    row.reserve(count);
    for (int i = 0; i < count; ++i)
        row.append(value(i));
    return row;
}

} // namespace kestu::report
