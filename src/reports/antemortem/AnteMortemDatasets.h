#pragma once

#include "AnteMortemParameters.h"

#include "platform/db/Query.h"
#include "platform/db/SqlText.h"

#include <QObject>

namespace kestu::reports::antemortem {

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

    // The title of the day's documents, the PDF and the workbook alike: the form, the inspection
    // service's numbers of the lots opened, each once in the order the form shows them (a run of
    // every company covers the plants of all of them), and the slaughter day: "Ante Mortem — SIF
    // 2979, 4507, 1940 — 15/12/2026". Leaves Q_Relatorio on its first row.
    QString documentTitle(const AnteMortemParameters& parameters);

    static const db::SqlText& lotsSql();
    static const db::SqlText& summarySql();
    static const db::SqlText& versoSql();
};

} // namespace kestu::reports::antemortem
