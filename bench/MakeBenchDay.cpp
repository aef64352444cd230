// Makes the days the render comparison runs over: one host database per day size, each holding
// one demo slaughter day of that many lots, as SQLite files in --dir and (with --pg) as databases
// of their own on that PostgreSQL cluster. Prints one line per database: backend, lots, date, URL.
//
//   make_bench_day --dir FOLDER [--pg ADMIN_URL] [--sizes 13,50,130,1000,1300]

#include "BenchDay.h"

#include <QCoreApplication>
#include <cstdio>

using namespace kestu;

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    bench::DayArguments arguments = bench::readDayArguments(app.arguments());
    if (arguments.dir.isEmpty()) {
        std::fputs("usage: make_bench_day --dir FOLDER [--pg ADMIN_URL] [--sizes 13,50,130,1000,1300]\n",
                   stderr);
        return 2;
    }
    const QDate day(2001, 3, 5);
    QList<db::Dialect> dialects{db::Dialect::Sqlite};
    if (!arguments.pg.isEmpty())
        dialects << db::Dialect::Postgres;
    for (const db::Dialect dialect : dialects) {
        const char* backend = dialect == db::Dialect::Sqlite ? "sqlite" : "postgresql";
        for (const int lots : arguments.sizes) {
            const QString url = bench::makeBenchDay(dialect, arguments.dir, arguments.pg,
                                                    QStringLiteral("render_compare_%1").arg(lots), day, lots);
            std::printf("%s %d %s %s\n", backend, lots, qPrintable(day.toString(Qt::ISODate)),
                        qPrintable(url));
            std::fflush(stdout);
        }
    }
    return 0;
}
