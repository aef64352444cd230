#pragma once

#include "platform/db/Query.h"
#include "platform/db/SqlText.h"

#include <QDate>
#include <QObject>

namespace kestu::reports::antemortem {

// What a run of the ante-mortem report asks for.
struct AnteMortemParameters {
    double company = 0;      // 0 = all companies
    QDate date;              // the slaughter date
    int order = 0;           // 0 = by lot number, 1 = by slaughter sequence
    qint64 originFormat = 0; // :HABILITACAO; 1 marks traced lots and their destination in the origin
};

// The report's three datasets over Data_Base: the lots of the day (Q_Relatorio), the summary by
// traceability and category (Q_Resumo) and the one row that lets the verso print (Q_verso).
// Their texts are fixed, one per dialect; only the parameters change between runs.
class AnteMortemDatasets : public QObject {
    Q_OBJECT
public:
    explicit AnteMortemDatasets(QObject* parent = nullptr);

    db::Query Q_Relatorio;
    db::Query Q_Resumo;
    db::Query Q_verso;

    // Closes the queries, binds the parameters afresh and reopens them in the order Q_Relatorio,
    // Q_Resumo, Q_verso. A database error ends the opening; the queries not reached stay closed.
    void open(const AnteMortemParameters& parameters);
    void close();

    static const db::SqlText& lotsSql();
    static const db::SqlText& summarySql();
    static const db::SqlText& versoSql();
};

} // namespace kestu::reports::antemortem
