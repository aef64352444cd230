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
#include <QList>
#include <QStringList>
#include <algorithm>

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

// The options of the day benchmarks: --dir FOLDER [--pg ADMIN_URL] [--repeat N] [--sizes 13,130,1300].
struct DayArguments {
    QString dir;
    QString pg;
    int repeat = 5;
    QList<int> sizes{13, 130, 1300};
};

inline DayArguments readDayArguments(const QStringList& args) {
    DayArguments out;
    for (qsizetype k = 1; k + 1 < args.size(); k += 2) {
        if (args[k] == QLatin1String("--dir"))
            out.dir = args[k + 1];
        else if (args[k] == QLatin1String("--pg"))
            out.pg = args[k + 1];
        else if (args[k] == QLatin1String("--repeat"))
            out.repeat = std::max(1, args[k + 1].toInt());
        else if (args[k] == QLatin1String("--sizes")) {
            out.sizes.clear();
            for (const QString& n : args[k + 1].split(u','))
                out.sizes << n.toInt();
        }
    }
    return out;
}

} // namespace kestu::bench
