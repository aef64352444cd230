/*
 * Lets an open query serve as a report's data by forwarding every movement and reading to it; the
 * row position lives in the query, so moving the query elsewhere moves the pipeline too.
 */
#include "QueryPipeline.h"

#include "platform/db/Query.h"

namespace kestu::report {

QueryPipeline::QueryPipeline(db::Query& query, const QString& name)
    : m_query(query) {
    setName(name);
}

void QueryPipeline::first() {
    m_query.first();
}

void QueryPipeline::next() {
    m_query.next();
}

bool QueryPipeline::eof() const {
    return m_query.eof();
}

QStringList QueryPipeline::fieldNames() const {
    return m_query.fieldNames();
}

int QueryPipeline::fieldCount() const {
    return m_query.fieldCount();
}

QVariant QueryPipeline::value(int field) const {
    return m_query.field(field).value();
}

} // namespace kestu::report
