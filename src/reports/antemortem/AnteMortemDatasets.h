#pragma once

#include "platform/db/Query.h"
#include "platform/db/SqlText.h"

#include <QDate>
#include <QObject>
#include <optional>

namespace kestu::reports::antemortem {

// The order of the lots on the form.
enum class LotOrder { LotNumber = 0, SlaughterSequence = 1 };

// What a run of the ante-mortem report asks for, from the window or the command line to the
// datasets. Written with designated initialisers ({.company = 2, .date = day}).
struct AnteMortemParameters {
    double company = 0;        // company code; 0 = all companies
    std::optional<QDate> date; // the slaughter date; none when the field was left empty
    LotOrder order = LotOrder::LotNumber;
    bool printSummary = false;
    bool hideTravelTime = false;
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
    // A slaughter date the report does not take (see takesDate) throws std::invalid_argument with
    // dateRefusal's text before any query is touched.
    void open(const AnteMortemParameters& parameters);
    void close();

    // The title of the day's documents, the PDF and the workbook alike: the form, the inspection
    // service's numbers of the lots opened, each once in the order the form shows them (a run of
    // every company covers the plants of all of them), and the slaughter day: "Ante Mortem — SIF
    // 2979, 4507, 1940 — 15/12/2026". Leaves Q_Relatorio on its first row.
    QString documentTitle(const AnteMortemParameters& parameters);

    // The slaughter dates the report takes: the form also prints the day before (the day the
    // slaughter is announced), and both must be days of the years 1 to 9999, so 0001-01-02 to
    // 9999-12-31. A null date (none given) is no date to refuse here.
    static bool takesDate(const QDate& date);
    // The one line that refuses a date outside them.
    static QString dateRefusal(const QDate& date);

    static const db::SqlText& lotsSql();
    static const db::SqlText& summarySql();
    static const db::SqlText& versoSql();
};

} // namespace kestu::reports::antemortem
