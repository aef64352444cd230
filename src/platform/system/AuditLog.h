#pragma once

// The audit trail: one line in the system log for each document made or checked, tagged
// "kestu-antemortem" (read it with `journalctl -t kestu-antemortem`). The line is sent as syslog(3)
// sends it, a datagram to the log socket: /dev/log, or the socket KESTU_SYSLOG_SOCKET names (for a
// test's own listener). A log that cannot be reached costs the document nothing: without a log
// daemon the line is dropped as syslog(3) drops it, and a KESTU_SYSLOG_SOCKET that takes nothing
// is told once on standard error.

#include <QByteArray>
#include <QList>
#include <QPair>
#include <QString>

namespace kestu::system {

// The fields of one line, in order; values are quoted, and no line break or control character
// reaches the log. Callers put no secret in them.
using AuditFields = QList<QPair<QString, QString>>;

// The line as it is logged: `event` then each field as name="value".
QString auditLine(const QString& event, const AuditFields& fields);

// Logs the line (user and host first), at the informational level of the user facility. False
// when the log socket could not take it.
bool audit(const QString& event, const AuditFields& fields);

// The SHA-256 of a file, in hex; empty when it cannot be read.
QString fileSha256(const QString& path);

} // namespace kestu::system
