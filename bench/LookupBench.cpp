// Opens the lookup dialog TF_PesquisaGlobal5 offscreen over a statement of 1 000 rows and over one
// of 1 000 000 rows, until the first screen of rows is shown, and runs a search that finds one row
// of the large one (accepted by the dialog itself) against a bare query returning that row. The
// search is the pick list's usual one, on the name with "Iniciado" and upper case, which no index
// serves; the bare query has the same condition on the table itself. Each
// size runs in a child process of its own, so that its peak memory is its own. Prints, per
// backend, the median times, the ratios the dialog must keep (large open ≤ 2 × small open,
// search ≤ 2 × bare query) and the peak resident memory of each child.
//
//   lookup_bench --sqlite FILE [--pg URL] [--repeat N]

#include "lookup/TF_PesquisaGlobal5.h"
#include "platform/db/Backend.h"
#include "platform/db/Database.h"
#include "platform/db/Query.h"
#include "platform/ui/Application.h"
#include "platform/ui/controls/StandardKinds.h"

#include <QApplication>
#include <QFile>
#include <QProcess>
#include <QTimer>
#include <algorithm>
#include <chrono>
#include <cstdio>

using namespace kestu;
using Clock = std::chrono::steady_clock;

namespace {

constexpr int largeRows = 1000000;
constexpr int smallRows = 1000;
constexpr int wantedCode = 777777;

double ms(Clock::duration d) {
    return std::chrono::duration<double, std::milli>(d).count();
}

double median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

long peakKb() {
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray& line : status.readAll().split('\n'))
        if (line.startsWith("VmHWM:"))
            return line.mid(6).trimmed().split(' ').value(0).toLong();
    return -1;
}

// Two tables of codes and names, one per size; codes are the primary key.
void populate(const QString& url) {
    auto c = db::openConnection({url, {}, {}, true});
    const bool sqlite = c->dialect() == db::Dialect::Sqlite;
    for (const int rows : {smallRows, largeRows}) {
        const QString table = QStringLiteral("pick_%1").arg(rows);
        c->executeScript(QStringLiteral("DROP TABLE IF EXISTS %1;"
                                        "CREATE TABLE %1 (codigo integer primary key, nome varchar(60))")
                             .arg(table));
        c->executeScript(
            sqlite ? QStringLiteral(
                         "WITH RECURSIVE s(n) AS (SELECT 1 UNION ALL SELECT n + 1 FROM s WHERE n < %2)"
                         " INSERT INTO %1 SELECT n, 'FAZENDA ' || n FROM s")
                         .arg(table)
                         .arg(rows)
                   : QStringLiteral("INSERT INTO %1 SELECT n, 'FAZENDA ' || n FROM generate_series(1, %2) n;"
                                    "ANALYZE %1")
                         .arg(table)
                         .arg(rows));
    }
}

QString pickList(int rows) {
    return QStringLiteral("SELECT codigo AS \"Código\", nome AS \"Nome\" FROM pick_%1").arg(rows);
}

// One child: opens the dialog over one size `repeat` times (and, for the large size, searches),
// prints "open_ms search_ms bare_ms peak_kb".
int child(const QString& url, int rows, int repeat) {
    ui::registerStandardKinds();
    ui::Application::instance().ensureQtApplication();
    db::Database database;
    database.setDatabaseName(QStringLiteral("Data_Base"));
    database.setParams({QStringLiteral("SERVER NAME=") + url});
    database.open();
    auto* dialog = ui::Application::instance().createForm<lookup::TF_PesquisaGlobal5>();
    std::vector<double> opens;
    std::vector<double> searches;
    std::vector<double> bares;
    for (int r = 0; r < repeat; ++r) {
        Clock::time_point start = Clock::now();
        Clock::time_point shown;
        QTimer::singleShot(0, dialog, [&] {
            ui::DataGrid* grid = dialog->DBGrid1;
            const int screen = grid->viewport()->height() / std::max(1, grid->rowHeight(0)) + 1;
            while (grid->rowCount() < screen && !grid->allRowsRead())
                QCoreApplication::processEvents();
            grid->grab(); // painted
            shown = Clock::now();
            dialog->setModalResult(ui::Form::mrCancel);
        });
        dialog->Open(pickList(rows), 1, 1, 4, lookup::pgWordSearch, {});
        opens.push_back(ms(shown - start));
    }
    if (rows == largeRows) {
        for (int r = 0; r < repeat; ++r) {
            QVariant found;
            double searched = 0;
            QTimer::singleShot(0, dialog, [&] {
                dialog->ComboBox1->setCurrentIndex(1);
                dialog->ComboBox2->setCurrentText(QStringLiteral("Iniciado"));
                dialog->RadioMaiuscula->setChecked(true);
                dialog->Word_Search->setText(QStringLiteral("fazenda %1").arg(wantedCode));
                const Clock::time_point t = Clock::now();
                ui::Application::instance().guard([&] { dialog->Localizar1->performClick(); });
                searched = ms(Clock::now() - t);
                if (dialog->isVisible())
                    dialog->setModalResult(ui::Form::mrCancel);
            });
            found = dialog->Open(pickList(rows), 1, 1, 4, lookup::pgWordSearch, {});
            if (found.toLongLong() != wantedCode) {
                std::fprintf(stderr, "lookup_bench: the search did not accept %d\n", wantedCode);
                return 1;
            }
            searches.push_back(searched);
            db::Query bare;
            bare.setDatabaseName(QStringLiteral("Data_Base"));
            bare.setSql(
                QStringLiteral("SELECT codigo, nome FROM pick_%1 WHERE upper(nome) LIKE 'FAZENDA %2%'")
                    .arg(rows)
                    .arg(wantedCode));
            const Clock::time_point t = Clock::now();
            bare.open();
            const qint64 code = bare.field(0).asInteger();
            bare.next();
            bares.push_back(ms(Clock::now() - t));
            if (code != wantedCode || !bare.eof())
                return 1;
        }
    }
    delete dialog;
    std::printf("%.3f %.3f %.3f %ld\n", median(opens), searches.empty() ? 0.0 : median(searches),
                bares.empty() ? 0.0 : median(bares), peakKb());
    return 0;
}

struct Figures {
    double open = 0, search = 0, bare = 0;
    long peak = 0;
};

Figures runChild(const QString& self, const QString& url, int rows, int repeat) {
    QProcess p;
    p.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    p.start(self, {QStringLiteral("--child"), url, QString::number(rows), QString::number(repeat)});
    p.waitForFinished(-1);
    const QList<QByteArray> f = p.readAllStandardOutput().trimmed().split(' ');
    if (p.exitCode() != 0 || f.size() != 4) {
        std::fprintf(stderr, "lookup_bench: the child for %d rows failed\n", rows);
        std::exit(1);
    }
    return {f[0].toDouble(), f[1].toDouble(), f[2].toDouble(), f[3].toLong()};
}

} // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const QStringList args = app.arguments().mid(1);
    if (args.value(0) == QLatin1String("--child"))
        return child(args.value(1), args.value(2).toInt(), args.value(3).toInt());
    QString sqlitePath;
    QString pgUrl;
    int repeat = 5;
    for (qsizetype i = 0; i + 1 < args.size(); i += 2) {
        if (args[i] == QLatin1String("--sqlite"))
            sqlitePath = args[i + 1];
        else if (args[i] == QLatin1String("--pg"))
            pgUrl = args[i + 1];
        else if (args[i] == QLatin1String("--repeat"))
            repeat = std::max(1, args[i + 1].toInt());
    }
    if (sqlitePath.isEmpty()) {
        std::fputs("usage: lookup_bench --sqlite FILE [--pg URL] [--repeat N]\n", stderr);
        return 2;
    }
    QStringList urls{QStringLiteral("sqlite:") + sqlitePath};
    if (!pgUrl.isEmpty())
        urls.append(pgUrl);
    bool ok = true;
    for (const QString& url : urls) {
        const char* name = url.startsWith(QLatin1String("sqlite:")) ? "SQLite" : "PostgreSQL";
        populate(url);
        const Figures small = runChild(app.applicationFilePath(), url, smallRows, repeat);
        const Figures large = runChild(app.applicationFilePath(), url, largeRows, repeat);
        const double openRatio = large.open / small.open;
        const double searchRatio = large.search / large.bare;
        std::printf("%s\n", name);
        std::printf("  open, first screen shown:   1 000 rows %8.2f ms   1 000 000 rows %8.2f ms   ratio "
                    "%.2f (≤ 2)\n",
                    small.open, large.open, openRatio);
        std::printf(
            "  unique-match search:        dialog %8.2f ms   bare query %8.2f ms   ratio %.2f (≤ 2)\n",
            large.search, large.bare, searchRatio);
        std::printf("  peak resident memory:       1 000 rows %6ld KiB   1 000 000 rows %6ld KiB\n",
                    small.peak, large.peak);
        ok = ok && openRatio <= 2 && searchRatio <= 2 && large.peak <= small.peak * 11 / 10 + 1024;
    }
    std::printf(ok ? "all targets met\n" : "TARGET MISSED\n");
    return ok ? 0 : 1;
}
