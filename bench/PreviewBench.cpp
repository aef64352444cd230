// The preview window over the ante-mortem front page of days of 13, 130 and 1300 lots, on SQLite
// (and PostgreSQL with --pg): each run is a whole `kestu-forms preview --timing` process, which
// reports the day's queries, the time from opening the window to the first page painted (the
// report produced), showing the last page once all are produced, the page count and its peak
// memory. Best of --repeat runs after a warm-up (peak memory: the smallest).
//
// Targets: memory grows by at most 200 KB a page (between the smallest and the largest day), and
// showing the last page of the largest day takes at most twice as long as on the day of 130 lots.
// Exits 1 when a target is missed.
//
//   preview_bench --dir FOLDER [--pg ADMIN_URL] [--repeat N] [--sizes 13,130,1300]

#include "BenchDay.h"
#include "platform/db/Backend.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QHash>
#include <QProcess>
#include <algorithm>
#include <cstdio>

using namespace kestu;

namespace {

const QDate kDay(2001, 3, 5);

QString makeDatabase(db::Dialect dialect, const QString& dir, const QString& pgAdmin, int lots) {
    return bench::makeBenchDay(dialect, dir, pgAdmin,
                               QStringLiteral("%1_%2").arg(QLatin1String("preview_bench")).arg(lots), kDay,
                               lots);
}

struct Figures {
    double queries = 1e18, firstPage = 1e18, lastPage = 1e18, peakKb = 1e18;
    int pages = 0;
};

// One preview process; its "name value" lines.
QHash<QString, double> previewOnce(const QString& url) {
    QProcess preview;
    preview.start(QCoreApplication::applicationDirPath() + QStringLiteral("/kestu-forms"),
                  {QStringLiteral("preview"), QStringLiteral("--db"), url, QStringLiteral("--date"),
                   kDay.toString(Qt::ISODate), QStringLiteral("--timing")});
    if (!preview.waitForFinished(300000) || preview.exitCode() != 0) {
        std::fprintf(stderr, "preview_bench: the preview failed: %s\n",
                     preview.readAllStandardError().constData());
        std::exit(1);
    }
    QHash<QString, double> values;
    for (const QByteArray& line : preview.readAllStandardOutput().split('\n')) {
        const QList<QByteArray> parts = line.split(' ');
        if (parts.size() == 2)
            values.insert(QString::fromLatin1(parts[0]), parts[1].toDouble());
    }
    return values;
}

Figures measure(const QString& url, int repeat) {
    Figures f;
    for (int k = 0; k <= repeat; ++k) {
        const QHash<QString, double> v = previewOnce(url);
        if (k == 0)
            continue; // warm-up
        f.queries = std::min(f.queries, v.value(QStringLiteral("queries-ms")));
        f.firstPage = std::min(f.firstPage, v.value(QStringLiteral("first-page-ms")));
        f.lastPage = std::min(f.lastPage, v.value(QStringLiteral("last-page-ms")));
        f.peakKb = std::min(f.peakKb, v.value(QStringLiteral("peak-kb")));
        f.pages = int(v.value(QStringLiteral("pages")));
    }
    return f;
}

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    std::setvbuf(stdout, nullptr, _IOLBF, 0);
    const bench::DayArguments arguments = bench::readDayArguments(app.arguments());
    const QString &dir = arguments.dir, &pg = arguments.pg;
    const int repeat = arguments.repeat;
    const QList<int>& sizes = arguments.sizes;
    if (dir.isEmpty() || sizes.size() < 2) {
        std::fputs("usage: preview_bench --dir FOLDER [--pg ADMIN_URL] [--repeat N] [--sizes 13,130,1300]\n",
                   stderr);
        return 2;
    }
    QList<db::Dialect> dialects{db::Dialect::Sqlite};
    if (!pg.isEmpty())
        dialects << db::Dialect::Postgres;
    int status = 0;
    std::printf("%-10s %6s %6s %10s %14s %13s %10s\n", "backend", "lots", "pages", "queries ms",
                "first page ms", "last page ms", "peak MB");
    for (const db::Dialect dialect : dialects) {
        const char* name = dialect == db::Dialect::Sqlite ? "sqlite" : "postgresql";
        QList<Figures> all;
        for (const int lots : sizes) {
            const Figures f = measure(makeDatabase(dialect, dir, pg, lots), repeat);
            all << f;
            std::printf("%-10s %6d %6d %10.1f %14.1f %13.2f %10.1f\n", name, lots, f.pages, f.queries,
                        f.firstPage, f.lastPage, f.peakKb / 1024);
        }
        // Memory a page: between the smallest and the largest day.
        const Figures& small = all.first();
        const Figures& large = all.last();
        const double perPage = (large.peakKb - small.peakKb) / std::max(1, large.pages - small.pages);
        std::printf("%-10s memory per page %.1f KB (target <= 200)\n", name, perPage);
        if (perPage > 200)
            status = 1;
        // The last page of the largest day against the day of 130 lots (the second size).
        const double ratio = large.lastPage / all[std::min<qsizetype>(1, all.size() - 1)].lastPage;
        std::printf("%-10s last page, largest day / day of %d lots: %.2f (target <= 2)\n", name,
                    sizes[std::min<qsizetype>(1, sizes.size() - 1)], ratio);
        if (ratio > 2)
            status = 1;
    }
    return status;
}
