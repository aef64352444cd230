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

// The transaction a hand-over is written and taken in, on PostgreSQL (nothing on SQLite): its
// rows carry a key of this hand-over's own, set for the transaction only, so that neither the
// rows nor the key stay on the server connection, which a pooler may give to another client
// between transactions. The host ends it once the add-on has taken the rows (committed) or failed
// to (rolled back): no hand-over row outlives it.
void beginHandOver(db::Connection& connection);
void endHandOver(db::Connection& connection, bool taken);

// Writes the hand-over rows into the connection's session; on PostgreSQL it first removes the rows
// of sessions that have ended (kestu.remove_ended_sessions()).
void writeHandOver(db::Connection& connection, const QList<QPair<QString, QString>>& parameters);

// Hand-over rows still in the table (those the add-on reads and deletes).
int pendingHandOverRows(db::Connection& connection);

} // namespace kestu::host
