#pragma once

// The library's database connection as the add-on makes it, for the data module and for the
// programs that connect as the add-on does without its windows: the stored parameter list made
// from the installation's settings, and the steps that run once it connects.

#include <QStringList>

namespace kestu::db {
class Database;
}

namespace kestu::session {

struct InstallationSettings;

// The stored parameter list: the installation's server, user and password, the driver options the
// list carries and the default company 1.
QStringList libraryConnectionParams(const InstallationSettings& settings);

// Enables the role, sets the session's date format and its company from DEFAULT COMPANY (1 when
// missing or not a number).
void afterLibraryConnect(db::Database& database);

} // namespace kestu::session
