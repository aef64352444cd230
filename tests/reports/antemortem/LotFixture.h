#pragma once

// Builds small slaughter days in a host database, in SQL both dialects accept.

#include "support/TestDatabase.h"

#include <QDate>
#include <QStringList>
#include <optional>

namespace kestu::test {

// The slaughter day the report's tests fill and render.
inline const QDate kDay(2026, 12, 15);

class LotFixture {
public:
    explicit LotFixture(const TestDatabase& db);

    // Companies 1 and 2, destinations UE (priority 1), CHN (2) and LST (3), the categories
    // BOI, NOVILHO, TOURO, VITELO (M) and VACA, NOVILHA, VITELO FEMEA (F), entities 1–9.
    void standardCatalogue();

    enum Category { Boi = 1, Novilho = 2, Touro = 3, Vitelo = 4, Vaca = 11, Novilha = 12, ViteloFemea = 13 };

    struct Order {
        int company = 1;
        std::optional<int> agent;
        std::optional<int> owner;
    };
    int order(const Order& o);
    int receipt(int order, std::optional<double> travelHours);
    int item(int receipt, int category, int heads);

    struct Lot {
        int order = 0;
        QDate date;
        int sequence = 0;
        int number = 0;
        int traced = 0;
        std::optional<int> destination;
        std::optional<int> owner; // the lot's own recorded owner (an entity)
    };
    int lot(const Lot& l);
    void place(int lot, int item, int alive, int dead = 0, int rejected = 0, int emergency = 0);
    void returned(int order, int category, int heads);
    void invoiced(int order, int category, int heads);
    void trace(int receipt); // a transit permit with an identification document
    void config(int rows);

    // Runs everything added so far.
    void commit();

private:
    const TestDatabase& m_db;
    QStringList m_sql;
    int m_next = 1000;
};

} // namespace kestu::test
