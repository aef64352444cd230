#pragma once

#include "platform/db/Backend.h"

#include <QDate>

namespace kestu::host {

// Settings of the demo plant. The same settings always give the same rows.
struct DemoOptions {
    QDate firstDate;        // first slaughter day; invalid = today - 14 days
    int days = 21;          // slaughter days from firstDate (every day; plants slaughter daily)
    int minLotsPerDay = 30; // lots per day over all companies, drawn between these bounds
    int maxLotsPerDay = 60;
    quint32 seed = 20261215;
    bool catalogue = true; // companies, destinations, categories, owners, farms, pens; false to add days
    // Whether the data is written in a transaction of its own (committed, or rolled back on a
    // failure); false when the caller's open transaction is to hold it.
    bool ownTransaction = true;
};

struct DemoSummary {
    int companies = 0;
    int lots = 0;
    QDate firstDate;
    QDate lastDate;
};

// Fills an empty host database (schema already created) with a realistic plant: several
// companies, destinations with priorities, owners and agents, farms, pens, and per day lots with
// receipts, pen placements of both sexes, returns on settlements, producer invoices (with
// bulls), veal calves, traced and untraced permits. Runs in one transaction.
DemoSummary generateDemoData(db::Connection& connection, const DemoOptions& options = {});

} // namespace kestu::host
