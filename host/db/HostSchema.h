#pragma once

#include "platform/db/Backend.h"

namespace kestu::host {

// Creates the host's schemas, tables, indexes and package routines on an empty database, in the
// connection's dialect. Throws DatabaseError.
void createHostSchema(db::Connection& connection);

// The script texts, one per dialect (schema, then package routines and grants on PostgreSQL).
QString hostSchemaScript(db::Dialect dialect);

} // namespace kestu::host
