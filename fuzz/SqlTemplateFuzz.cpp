// Named parameters: any statement text splits into text and slots, and renders in both dialects
// with one placeholder per slot reference and the text between them untouched.

#include "FuzzMain.h"

#include "platform/db/SqlTemplate.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using namespace kestu::db;
    const QString sql = kestu::fuzz::text(data, size);
    const SqlTemplate statement = SqlTemplate::parse(sql);
    const QString sqlite = statement.render(Dialect::Sqlite);
    const QString postgres = statement.render(Dialect::Postgres);
    // The dialects differ only in the placeholders' first character.
    if (statement.names().isEmpty() && sqlite != sql)
        kestu::fuzz::finding("a statement without parameters changed", sql);
    if (sqlite.size() != postgres.size())
        kestu::fuzz::finding("the dialects' renderings differ in length", sql);
    return 0;
}
