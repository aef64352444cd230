#include "AnteMortemDatasets.h"

#include "platform/db/Database.h"
#include "platform/i18n/DateZero.h"
#include "session/SessionSql.h"

#include <QFile>

namespace kestu::reports::antemortem {

namespace {

QStringList lines(const QString& resource) {
    QFile file(resource);
    if (!file.open(QIODevice::ReadOnly))
        qFatal("missing resource %s", qPrintable(resource));
    QStringList out = QString::fromUtf8(file.readAll()).split(u'\n');
    while (!out.isEmpty() && out.last().trimmed().isEmpty())
        out.removeLast();
    return out;
}

db::SqlText load(const char* name) {
    const QString base = QStringLiteral(":/antemortem/sql/") + QString::fromLatin1(name);
    return {lines(base + QStringLiteral(".sqlite.sql")), lines(base + QStringLiteral(".postgresql.sql"))};
}

// :HABILITACAO of the lots' statement. The plants print the origin as the farm alone; 1 would add
// the traced lots' marks and destinations to it.
constexpr qint64 kOriginWithoutTracing = 0;

void bindDataset(db::Query& query, const db::SqlText& text, const AnteMortemParameters& p) {
    query.close();
    query.setSql(text);
    query.clearParams();
    const QStringList names = query.paramNames();
    auto uses = [&](const char* name) {
        return names.contains(QString::fromLatin1(name), Qt::CaseInsensitive);
    };
    // An empty date field holds the date-time zero, which the statements compare as any day.
    if (uses("DATA_ABATE"))
        query.bindDate(QStringLiteral("DATA_ABATE"), p.date ? p.date->day() : i18n::kDateZero);
    if (uses("CODIGO_EMPRESA"))
        query.bindFloat(QStringLiteral("CODIGO_EMPRESA"), p.company);
    if (uses("ORDENACAO"))
        query.bindFloat(QStringLiteral("ORDENACAO"), double(p.order));
    if (uses("HABILITACAO"))
        query.bindInteger(QStringLiteral("HABILITACAO"), kOriginWithoutTracing);
}

} // namespace

AnteMortemDatasets::AnteMortemDatasets(QObject* parent)
    : QObject(parent) {
    for (db::Query* q : {&Q_Relatorio, &Q_Resumo, &Q_verso})
        q->setDatabaseName(session::sql::kDataBase);
    Q_Relatorio.setObjectName(QStringLiteral("Q_Relatorio"));
    Q_Resumo.setObjectName(QStringLiteral("Q_Resumo"));
    Q_verso.setObjectName(QStringLiteral("Q_verso"));
    // Head counts are whole numbers and travel times numbers on both backends, whatever each makes
    // of a sum or a stored decimal, so that exports of the same day agree cell by cell.
    for (const char* count : {"QUANTIDADE_MACHO", "QUANTIDADE_FEMEA", "QUANTIDADE_MACHO_TOTAL",
                              "QUANTIDADE_FEMEA_TOTAL", "QUANTIDADE_TOTAL"})
        Q_Relatorio.setFieldKind(QLatin1String(count), db::FieldKind::Integer);
    Q_Relatorio.setFieldKind(QStringLiteral("TEMPO_VIAGEM"), db::FieldKind::Float);
    Q_Resumo.setFieldKind(QStringLiteral("QTDE"), db::FieldKind::Integer);
    Q_verso.setFieldKind(QStringLiteral("1"), db::FieldKind::Integer);
    // The summary is printed on request only: its statement is checked when the datasets open
    // (a fault there still ends the run before any file is written) and runs when the summary is
    // printed or the dataset read.
    Q_Resumo.setRunOnFirstUse(true);
}

const db::SqlText& AnteMortemDatasets::lotsSql() {
    static const db::SqlText text = load("Q_Relatorio");
    return text;
}

const db::SqlText& AnteMortemDatasets::summarySql() {
    static const db::SqlText text = load("Q_Resumo");
    return text;
}

const db::SqlText& AnteMortemDatasets::versoSql() {
    static const db::SqlText text = load("Q_verso");
    return text;
}

void AnteMortemDatasets::open(const AnteMortemParameters& parameters) {
    // All three close before any reopens: on SQLite a statement left mid-way (Q_Resumo, when the
    // summary was not printed) keeps the connection's read snapshot, and every query reopened
    // beside it would go on seeing the data of the previous run.
    close();
    const std::pair<db::Query*, const db::SqlText*> order[] = {
        {&Q_Relatorio, &lotsSql()}, {&Q_Resumo, &summarySql()}, {&Q_verso, &versoSql()}};
    // The lots' text reads the session's date format: the queries run in one transaction that sets
    // the session's state first, so that what they read is this session's whatever sits between
    // the program and the server.
    db::Connection& connection = Q_Relatorio.database()->connection();
    const bool transaction = connection.beginWithSessionState();
    try {
        for (const auto& [query, text] : order) {
            bindDataset(*query, *text, parameters);
            query->open();
        }
        if (transaction)
            connection.executeScript(QStringLiteral("COMMIT"));
    } catch (...) {
        if (transaction) {
            try {
                connection.executeScript(QStringLiteral("ROLLBACK"));
            } catch (const std::exception&) {
                // the connection is gone, and its transaction with it
            }
        }
        throw;
    }
}

QString AnteMortemDatasets::documentTitle(const AnteMortemParameters& parameters) {
    const QString day = parameters.day().toString(QStringLiteral("dd/MM/yyyy"));
    QStringList numbers;
    const auto take = [&] {
        const QString sif = Q_Relatorio.fieldByName(QStringLiteral("SIF")).asString().trimmed();
        if (!sif.isEmpty() && !numbers.contains(sif))
            numbers.append(sif);
    };
    if (Q_Relatorio.isActive() && Q_Relatorio.fieldIndex(QStringLiteral("SIF")) >= 0) {
        if (parameters.company != 0) {
            take(); // one company, one plant
        } else {
            for (Q_Relatorio.first(); !Q_Relatorio.eof(); Q_Relatorio.next())
                take();
            Q_Relatorio.first();
        }
    }
    if (numbers.isEmpty())
        return QStringLiteral("Ante Mortem — %1").arg(day);
    return QStringLiteral("Ante Mortem — SIF %1 — %2").arg(numbers.join(QStringLiteral(", ")), day);
}

void AnteMortemDatasets::close() {
    Q_Relatorio.close();
    Q_Resumo.close();
    Q_verso.close();
}

} // namespace kestu::reports::antemortem
