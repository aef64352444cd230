#pragma once

// What the host does on its own database session before it hands the session to the add-on.

#include "platform/db/Backend.h"

#include <QPair>
#include <QStringList>

namespace kestu::host {

// The host's own session set-up: date format and current company, as the host application
// does after its login.
void prepareHostSession(db::Connection& connection, int company);

// The hand-over rows: the marker "*BDE*" before each name, in this order (n_value 1, 2, …).
// Connection parameters, the language and the default company. No password: the add-on uses
// the host's open connection and needs none.
QList<QPair<QString, QString>> handOverParameters(const QString& url, const QString& user, int language,
                                                  int company);

// Writes the hand-over rows into the connection's session; on PostgreSQL it first removes the rows
// of sessions that have ended (kestu.remove_ended_sessions()).
void writeHandOver(db::Connection& connection, const QList<QPair<QString, QString>>& parameters);

// Hand-over rows still in the table (those the add-on reads and deletes).
int pendingHandOverRows(db::Connection& connection);

} // namespace kestu::host
