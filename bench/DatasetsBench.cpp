// Times the three ante-mortem datasets (opened as the report opens them) for a day of 50 lots in
// a host database of about 10 000 lots and in one of about 1 000 000 lots, and for a day of 500
// lots, on SQLite and on PostgreSQL, and prints the ratios that show whether the cost follows the
// lots of the day rather than the size of the database.
//
//   datasets_bench --dir FOLDER [--pg ADMIN_URL] [--small N] [--large N] [--repeat N]

#include "db/DemoData.h"
#include "db/HostSchema.h"
#include "reports/antemortem/AnteMortemDatasets.h"
#include "support/AttachedSession.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <algorithm>
#include <chrono>
#include <cstdio>

using namespace kestu;

namespace {

// Both measured days lie before 2000-01-01, where the filler dates start, so no filler lot falls
// on them. That is what lets the same day be compared between a small and a large database.
const QDate kDay50(1999, 6, 1);
const QDate kDay500(1999, 6, 2);

// Filler lots on days of their own (50 a day from 2000-01-01), each with a purchase order, a
// receipt of two categories, two pen placements, an invoice, a permit, and now and then a return
// and an identification document: the tables grow as a plant's do.
QString fillerScript(db::Dialect dialect, int lots) {
    // Builds one SQL text in which every INSERT carries its own copy of the series s(g), because a
    // WITH clause reaches only the statement it opens. The dialects differ in the series, the date
    // arithmetic and the table prefix.
    const bool sqlite = dialect == db::Dialect::Sqlite;
    const QString series =
        sqlite
            ? QStringLiteral("WITH RECURSIVE s(g) AS (SELECT 1 UNION ALL SELECT g + 1 FROM s WHERE g < %1) ")
            : QStringLiteral("WITH s(g) AS (SELECT generate_series(1, %1)) ");
    // Integer division groups the lots into days: g = 120 gives 2, so 2000-01-03. As g starts at
    // 1, the first day gets 49 lots (g = 1 to 49) and g = 50 opens the second.
    const QString date = sqlite ? QStringLiteral("date('2000-01-01', '+' || (g / 50) || ' days')")
                                : QStringLiteral("DATE '2000-01-01' + (g / 50)");
    const QString pec = sqlite ? QString() : QStringLiteral("kestu_pec.");
    // Parents come before the rows that refer to them, and keys are computed from g, so no
    // statement has to look one up. Tables with two rows a lot use 2 * g and 2 * g + 1, which
    // cannot collide: lot 3 takes 6 and 7, lot 4 takes 8 and 9, each above the base {B}. The
    // modulo conditions leave some columns NULL and skip some rows, as with the returns, made only
    // for every fifth lot.
    const QStringList statements{
        "INSERT INTO {pec}ordem_compra_gado (id_ordem_compra_gado, codigo_empresa, numero, "
        "id_entidade_acessor,"
        " id_entidade_proprietario, id_propriedade_rural) SELECT {B} + g, 1 + g % 3, g,"
        " CASE WHEN g % 5 < 3 THEN 1 + g % 60 END, CASE WHEN g % 4 <> 0 THEN 1 + (g * 7) % 60 END, 1 + g % "
        "45 FROM s",
        "INSERT INTO {pec}recebimento_gado (id_recebimento_gado, id_ordem_compra_gado, tempo_viagem)"
        " SELECT {B} + g, {B} + g, (g % 72) / 4.0 FROM s",
        "INSERT INTO {pec}item_recebimento_gado (id_item_recebimento_gado, id_recebimento_gado, "
        "id_especie_gado, quantidade)"
        " SELECT {B} + 2 * g, {B} + g, 1, 20 FROM s UNION ALL SELECT {B} + 2 * g + 1, {B} + g, 2, 15 FROM s",
        "INSERT INTO {pec}lote_abate (id_lote_abate, id_ordem_compra_gado, data, sequencia, numero_lote, "
        "rastreado,"
        " id_destino_abate, id_entidade_pecuarista) SELECT {B} + g, {B} + g, {date}, (g % 50) * 10, g % 50 + "
        "1,"
        " CASE WHEN g % 3 = 0 THEN 1 ELSE 0 END, CASE WHEN g % 8 = 0 THEN NULL ELSE 1 + g % 4 END,"
        " CASE WHEN g % 2 = 0 THEN 1 + g % 60 END FROM s",
        "INSERT INTO {pec}lote_abate_curral (id_lote_abate_curral, id_lote_abate, id_item_recebimento_gado, "
        "id_curral,"
        " quantidade) SELECT {B} + 2 * g, {B} + g, {B} + 2 * g, 1 + g % 120, 20 FROM s"
        " UNION ALL SELECT {B} + 2 * g + 1, {B} + g, {B} + 2 * g + 1, 1 + (g + 7) % 120, 15 FROM s",
        "INSERT INTO {pec}acerto (id_acerto, id_ordem_compra_gado) SELECT {B} + g, {B} + g FROM s WHERE g % "
        "5 = 0",
        "INSERT INTO {pec}acerto_devolucao (id_acerto_devolucao, id_acerto, id_especie_gado, quantidade)"
        " SELECT {B} + g, {B} + g, 1, 2 FROM s WHERE g % 5 = 0",
        "INSERT INTO {pec}nota_fiscal_produtor (id_nota_fiscal_produtor, id_ordem_compra_gado, numero, serie)"
        " SELECT {B} + g, {B} + g, g, '1' FROM s",
        "INSERT INTO {pec}item_nota_fiscal_produtor (id_item_nota_fiscal_produtor, id_nota_fiscal_produtor,"
        " id_especie_gado, quantidade) SELECT {B} + 2 * g, {B} + g, 1, 20 FROM s"
        " UNION ALL SELECT {B} + 2 * g + 1, {B} + g, CASE WHEN g % 10 = 0 THEN 3 ELSE 2 END, 15 FROM s",
        "INSERT INTO {pec}gta (id_gta, id_recebimento_gado, numero) SELECT {B} + g, {B} + g, '' || (500000 + "
        "g) FROM s",
        "INSERT INTO {pec}dia (id_dia, id_gta, numero) SELECT {B} + g, {B} + g, 'BR' || g FROM s WHERE g % 3 "
        "= 0",
    };
    QString script;
    // Each statement is taken by value, since the replacements edit it in place and the list is
    // const.
    for (QString statement : statements) {
        // The base 10000000 gives filler rows an id range of their own. With a million lots the
        // highest id is near 12 000 001, still within a 32-bit integer.
        statement.replace(QStringLiteral("{pec}"), pec)
            .replace(QStringLiteral("{date}"), date)
            .replace(QStringLiteral("{B}"), QStringLiteral("10000000"));
        // The lot count is filled into the series alone, so the modulo signs of the statement
        // never pass through arg().
        script += series.arg(lots) + statement + QStringLiteral(";\n");
    }
    return script;
}

struct Database {
    QString url;
    int lots = 0;
};

// Makes the database from nothing, so a rerun does not add to the rows of an earlier one: schema
// first, then the measured days, then filler up to the requested total, then statistics for the
// query planner.
Database build(db::Dialect dialect, const QString& dir, const QString& pgAdmin, const QString& name, int lots,
               bool withDay500) {
    Database out;
    if (dialect == db::Dialect::Sqlite) {
        out.url = QStringLiteral("sqlite:") + QDir(dir).filePath(name + QStringLiteral(".db"));
        // mid(7) drops the "sqlite:" prefix to leave the file path. The -wal and -shm files belong
        // to the old database file and must not be left beside a new one.
        QFile::remove(out.url.mid(7));
        QFile::remove(out.url.mid(7) + QStringLiteral("-wal"));
        QFile::remove(out.url.mid(7) + QStringLiteral("-shm"));
    } else {
        // PostgreSQL cannot drop the database a session is connected to, hence the separate admin
        // connection. The name is joined into the text because an identifier cannot be a bound
        // parameter.
        auto admin = db::openConnection({pgAdmin, {}, {}, false});
        admin->execute(QStringLiteral("DROP DATABASE IF EXISTS ") + name, {});
        admin->execute(QStringLiteral("CREATE DATABASE ") + name, {});
        // The admin URL has to contain "///postgres?", which becomes for instance
        // "///bench_small?"; whatever follows the question mark is kept.
        out.url =
            QString(pgAdmin).replace(QStringLiteral("///postgres?"), QStringLiteral("///") + name + u'?');
    }
    auto c = db::openConnection({out.url, {}, {}, true});
    host::createHostSchema(*c);
    host::DemoOptions day;
    day.firstDate = kDay50;
    day.days = 1;
    // Equal minimum and maximum fix the day at exactly 50 lots.
    day.minLotsPerDay = day.maxLotsPerDay = 50;
    host::generateDemoData(*c, day);
    int made = 50;
    if (withDay500) {
        // The same options object is reused, so days = 1 still holds for the second day.
        day.firstDate = kDay500;
        day.minLotsPerDay = day.maxLotsPerDay = 500;
        day.catalogue = false;
        host::generateDemoData(*c, day);
        made += 500;
    }
    // The filler is the total less the lots already made: 10 000 - 50 = 9 950, or 1 000 000 - 550
    // = 999 450. The total must therefore exceed the lots of the measured days. One transaction
    // spares a commit per statement.
    c->executeScript(QStringLiteral("BEGIN;") + fillerScript(dialect, lots - made) +
                     QStringLiteral("COMMIT;"));
    // SQLite analyses the file once, through the main database: the schemas are attachments of it.
    c->executeScript(dialect == db::Dialect::Sqlite ? QStringLiteral("ANALYZE main")
                                                    : QStringLiteral("ANALYZE"));
    out.lots = lots;
    return out;
}

// Best time of the three queries opened as the report opens them, after one warm-up run.
double timeDatasets(const QString& url, const QDate& date, int repeat, int& rows) {
    // A start value above any real time, in seconds; it is returned unchanged when repeat is 0 and
    // only the warm-up runs.
    double best = 1e9;
    {
        // The session is opened once, outside the timer, and serves every run. The block ends it,
        // after the datasets declared below it, before the function returns.
        test::AttachedSession session(url);
        reports::antemortem::AnteMortemDatasets data;
        for (int k = 0; k <= repeat; ++k) {
            QElapsedTimer timer;
            timer.start();
            data.open({.date = date});
            // Reset in each run, so the caller gets the rows of one run and not their sum.
            rows = 0;
            // Reading to the end inside the timed stretch makes fetching the rows part of the
            // cost.
            for (db::Query* q : {&data.Q_Relatorio, &data.Q_Resumo, &data.Q_verso})
                for (; !q->eof(); q->next())
                    ++rows;
            const double seconds = double(timer.nsecsElapsed()) / 1e9;
            if (k > 0)
                best = std::min(best, seconds);
        }
    }
    return best;
}

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    std::setvbuf(stdout, nullptr, _IOLBF, 0); // progress shows as it comes
    QString dir, pg;
    int small = 10000, large = 1000000, repeat = 5;
    const QStringList args = app.arguments();
    // Options are read in name and value pairs; a last name without a value is ignored, and text
    // that is not a number becomes 0.
    for (int k = 1; k + 1 < args.size(); k += 2) {
        if (args[k] == QLatin1String("--dir"))
            dir = args[k + 1];
        else if (args[k] == QLatin1String("--pg"))
            pg = args[k + 1];
        else if (args[k] == QLatin1String("--small"))
            small = args[k + 1].toInt();
        else if (args[k] == QLatin1String("--large"))
            large = args[k + 1].toInt();
        else if (args[k] == QLatin1String("--repeat"))
            repeat = args[k + 1].toInt();
    }
    if (dir.isEmpty()) {
        std::fputs(
            "usage: datasets_bench --dir FOLDER [--pg ADMIN_URL] [--small N] [--large N] [--repeat N]\n",
            stderr);
        return 2;
    }
    QList<db::Dialect> dialects{db::Dialect::Sqlite};
    if (!pg.isEmpty())
        dialects << db::Dialect::Postgres;
    int status = 0;
    for (const db::Dialect dialect : dialects) {
        const char* name = dialect == db::Dialect::Sqlite ? "sqlite" : "postgresql";
        QElapsedTimer fill;
        fill.start();
        // Only the large database gets the day of 500 lots, because both sides of the day ratio
        // are measured there.
        const Database smallDb = build(dialect, dir, pg, QStringLiteral("bench_small"), small, false);
        const Database largeDb = build(dialect, dir, pg, QStringLiteral("bench_large"), large, true);
        std::printf("%s: databases of %d and %d lots built in %.0f s\n", name, small, large,
                    double(fill.elapsed()) / 1e3);
        int rows50s = 0, rows50l = 0, rows500 = 0;
        const double t50small = timeDatasets(smallDb.url, kDay50, repeat, rows50s);
        const double t50large = timeDatasets(largeDb.url, kDay50, repeat, rows50l);
        const double t500 = timeDatasets(largeDb.url, kDay500, repeat, rows500);
        // Each ratio varies one thing: the first keeps the day and changes the database size, the
        // second keeps the database and changes the day. Ten times the lots at a strictly linear
        // cost gives 10, so the limit of 12 leaves some room; 4 ms against 5 ms gives a size ratio
        // of 1.25.
        const double sizeRatio = t50large / t50small, dayRatio = t500 / t50large;
        std::printf("%s: 50 lots in %d: %.1f ms (%d rows)  50 lots in %d: %.1f ms (%d rows)  500 lots: %.1f "
                    "ms (%d rows)\n",
                    name, small, t50small * 1e3, rows50s, large, t50large * 1e3, rows50l, t500 * 1e3,
                    rows500);
        std::printf("%s: %d/%d ratio %.2f (target <= 1.5)   500/50 lots ratio %.2f (target <= 12)\n", name,
                    large, small, sizeRatio, dayRatio);
        // Different row counts for the same day would mean the two timings did not measure the
        // same work. Once set, the status stays 1 through the remaining backends.
        if (rows50s != rows50l || sizeRatio > 1.5 || dayRatio > 12)
            status = 1;
    }
    return status;
}
