#pragma once

// The database layer is one shared library in the process: the host and the add-on must see the
// same session registry, so its public types are exported from it.
#if defined(KESTU_DB_BUILD)
#define KESTU_DB_EXPORT __attribute__((visibility("default")))
#else
#define KESTU_DB_EXPORT __attribute__((visibility("default")))
#endif
