#pragma once

#include "DataPipeline.h"

namespace kestu::db {
class Query;
}

namespace kestu::report {

// A pipeline over an open query of the database layer. The query stays the owner's; the
// pipeline only moves it (first() runs the statement again when the query has moved on).
class QueryPipeline : public DataPipeline {
public:
    QueryPipeline(db::Query& query, const QString& name);

    void first() override;
    void next() override;
    bool eof() const override;
    QStringList fieldNames() const override;
    int fieldCount() const override;
    QVariant value(int field) const override;

private:
    db::Query& m_query;
};

} // namespace kestu::report
