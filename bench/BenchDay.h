#pragma once

// A host database holding one demo slaughter day of a given number of lots, made afresh for a
// benchmark: an SQLite file in `dir`, or a database of its own on the PostgreSQL cluster of
// `pgAdmin`. Returns its URL.

#include "db/DemoData.h"
#include "db/HostSchema.h"
#include "platform/db/Backend.h"

#include <QDate>
#include <QDir>
#include <QFile>

namespace kestu::bench {

inline QString makeBenchDay(db::Dialect dialect, const QString& dir, const QString& pgAdmin,
                            const QString& name, QDate date, int lots) {
    QString url;
    if (dialect == db::Dialect::Sqlite) {
        url = QStringLiteral("sqlite:") + QDir(dir).filePath(name + QStringLiteral(".db"));
        for (const char* suffix : {"", "-wal", "-shm"})
            QFile::remove(url.mid(7) + QLatin1String(suffix));
    } else {
        auto admin = db::openConnection({pgAdmin, {}, {}, false});
        admin->execute(QStringLiteral("DROP DATABASE IF EXISTS ") + name, {});
        admin->execute(QStringLiteral("CREATE DATABASE ") + name, {});
        url = QString(pgAdmin).replace(QStringLiteral("///postgres?"), QStringLiteral("///") + name + u'?');
    }
    auto c = db::openConnection({url, {}, {}, true});
    host::createHostSchema(*c);
    host::DemoOptions day;
    day.firstDate = date;
    day.days = 1;
    day.minLotsPerDay = day.maxLotsPerDay = lots;
    host::generateDemoData(*c, day);
    c->executeScript(dialect == db::Dialect::Sqlite ? QStringLiteral("ANALYZE main")
                                                    : QStringLiteral("ANALYZE"));
    return url;
}

} // namespace kestu::bench
