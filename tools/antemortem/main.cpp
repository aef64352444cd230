// kestu-antemortem: the ante-mortem report from the command line.
//
//   kestu-antemortem datasets --db URL --date YYYY-MM-DD [--company N] [--order lot|sequence]
//                             [--format json|csv] [--dataset NAME]
//
// Connects as the add-on does (its stored parameters from the installation settings, with the
// connection string of --db, and its after-connect steps), opens the report's datasets and
// prints them. Company 0 (the default) takes every company.

#include "reports/antemortem/AnteMortemDatasets.h"
#include "reports/antemortem/DatasetExport.h"
#include "session/DataModule_Library.h"

#include "platform/db/DatabaseError.h"

#include <QCoreApplication>
#include <QFile>
#include <QRegularExpression>
#include <cstdio>

using namespace kestu;
using reports::antemortem::AnteMortemDatasets;
using reports::antemortem::AnteMortemParameters;

namespace {

struct UsageError {
    QString message;
};

void usage() {
    std::fputs("usage: kestu-antemortem datasets --db URL --date YYYY-MM-DD [--company N]\n"
               "                          [--order lot|sequence] [--format json|csv] [--dataset NAME]\n"
               "  URL: sqlite:PATH or postgresql://…; company 0 (default) = all companies;\n"
               "  csv prints the one dataset named by --dataset (Q_Relatorio, Q_Resumo or Q_verso)\n",
               stderr);
}

struct Options {
    QString url;
    AnteMortemParameters parameters;
    QString format = QStringLiteral("json");
    QString dataset;
};

Options parse(const QStringList& args) {
    if (args.size() < 2 || args[1] != QLatin1String("datasets"))
        throw UsageError{args.size() < 2 ? QStringLiteral("missing command")
                                         : QStringLiteral("unknown command %1").arg(args[1])};
    Options o;
    bool haveDate = false;
    for (int i = 2; i < args.size(); ++i) {
        const QString& option = args[i];
        if (i + 1 >= args.size())
            throw UsageError{QStringLiteral("%1 needs a value").arg(option)};
        const QString value = args[++i];
        if (option == QLatin1String("--db")) {
            o.url = value;
        } else if (option == QLatin1String("--date")) {
            static const QRegularExpression iso(QStringLiteral("^\\d{4}-\\d{2}-\\d{2}$"));
            o.parameters.date = QDate::fromString(value, Qt::ISODate);
            if (!iso.match(value).hasMatch() || !o.parameters.date.isValid())
                throw UsageError{QStringLiteral("invalid date \"%1\": expected YYYY-MM-DD").arg(value)};
            haveDate = true;
        } else if (option == QLatin1String("--company")) {
            bool ok = false;
            const int company = value.toInt(&ok);
            if (!ok || company < 0)
                throw UsageError{
                    QStringLiteral("invalid company \"%1\": expected a code, 0 for all").arg(value)};
            o.parameters.company = company;
        } else if (option == QLatin1String("--order")) {
            if (value == QLatin1String("lot"))
                o.parameters.order = 0;
            else if (value == QLatin1String("sequence"))
                o.parameters.order = 1;
            else
                throw UsageError{QStringLiteral("unknown order \"%1\": expected lot or sequence").arg(value)};
        } else if (option == QLatin1String("--format")) {
            if (value != QLatin1String("json") && value != QLatin1String("csv"))
                throw UsageError{QStringLiteral("unknown format \"%1\": expected json or csv").arg(value)};
            o.format = value;
        } else if (option == QLatin1String("--dataset")) {
            if (value != QLatin1String("Q_Relatorio") && value != QLatin1String("Q_Resumo") &&
                value != QLatin1String("Q_verso"))
                throw UsageError{
                    QStringLiteral("unknown dataset \"%1\": expected Q_Relatorio, Q_Resumo or Q_verso")
                        .arg(value)};
            o.dataset = value;
        } else {
            throw UsageError{QStringLiteral("unknown option %1").arg(option)};
        }
    }
    if (o.url.isEmpty())
        throw UsageError{QStringLiteral("--db URL is required")};
    if (!haveDate)
        throw UsageError{QStringLiteral("--date YYYY-MM-DD is required")};
    if (o.format == QLatin1String("csv") && o.dataset.isEmpty())
        throw UsageError{QStringLiteral("--format csv needs --dataset NAME")};
    return o;
}

int datasets(const Options& o) {
    session::TDataModule_Library module;
    QStringList params = module.Database1.params();
    params.removeIf([](const QString& line) {
        return line.startsWith(QStringLiteral("SERVER NAME="), Qt::CaseInsensitive);
    });
    params.prepend(QStringLiteral("SERVER NAME=") + o.url);
    module.Database1.setParams(params);

    AnteMortemDatasets data;
    data.open(o.parameters);
    const QList<std::pair<QString, db::Query*>> all{{QStringLiteral("Q_Relatorio"), &data.Q_Relatorio},
                                                    {QStringLiteral("Q_Resumo"), &data.Q_Resumo},
                                                    {QStringLiteral("Q_verso"), &data.Q_verso}};
    QFile out;
    if (!out.open(stdout, QIODevice::WriteOnly))
        return 1;
    if (o.format == QLatin1String("csv")) {
        for (const auto& [name, query] : all)
            if (name == o.dataset)
                reports::antemortem::writeCsv(out, *query);
    } else {
        QList<std::pair<QString, db::Query*>> chosen;
        for (const auto& entry : all)
            if (o.dataset.isEmpty() || entry.first == o.dataset)
                chosen << entry;
        reports::antemortem::writeJson(out, chosen);
    }
    return 0;
}

int fail(const QString& message, int code) {
    std::fprintf(stderr, "kestu-antemortem: %s\n", qPrintable(QString(message).replace(u'\n', u' ')));
    return code;
}

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    try {
        return datasets(parse(app.arguments()));
    } catch (const UsageError& e) {
        usage();
        return fail(e.message, 2);
    } catch (const db::DatabaseError& e) {
        return fail(e.message(), 1);
    } catch (const std::exception& e) {
        return fail(QString::fromUtf8(e.what()), 1);
    }
}
