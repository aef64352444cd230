// The ante-mortem datasets on small slaughter days, on both backends, and the same rows from
// both.

#include "LotFixture.h"

#include "reports/antemortem/AnteMortemDatasets.h"
#include "reports/antemortem/DatasetExport.h"
#include "support/HostSessionTest.h"

#include <QBuffer>
#include <gtest/gtest.h>
#include <optional>

using namespace kestu;
using reports::antemortem::AnteMortemDatasets;
using reports::antemortem::AnteMortemParameters;
using reports::antemortem::LotOrder;
using test::AttachedSession;
using test::Backend;
using test::HostSessionTest;
using test::kDay;
using test::LotFixture;
using test::TestDatabase;

namespace {

const QDate kSummaryDay(2026, 12, 16);

// Lots of kDay (company, lot number, sequence, destination):
//   A 1/2/20/UE  both sexes; one category delivered in two receipts (5 h and 8 h)
//   B 1/1/30/-   one sex; owner from the purchase order's owner
//   C 2/1/5/CHN  returns above the head count
//   D 1/3/10/UE  two male categories with different returns: 16 - 1 - 2 = 13 (summing the lot's
//                pen count once per distinct return value would give 2 * 16 - 3 = 29)
//   E 1/4/40/LST two male categories with equal returns, and cows: 16 - 1 - 1 = 14 (collapsing
//                equal returns would deduct one of them only: 15)
//   F 1/5/50/LST a female category with no animals in the pens but returns: dropped, deducts nothing
void buildDay(LotFixture& f) {
    f.standardCatalogue();
    f.config(1);
    using C = LotFixture;
    const int oA = f.order({1, 5, 6});
    const int rA1 = f.receipt(oA, 5), rA2 = f.receipt(oA, 8);
    const int a = f.lot({oA, kDay, 20, 2, 1, 1, 1});
    f.place(a, f.item(rA1, C::Boi, 6), 5, 1);
    f.place(a, f.item(rA2, C::Boi, 4), 4);
    f.place(a, f.item(rA1, C::Vaca, 5), 5);

    const int oB = f.order({1, std::nullopt, 7});
    const int b = f.lot({oB, kDay, 30, 1, 1, std::nullopt, std::nullopt});
    f.place(b, f.item(f.receipt(oB, std::nullopt), C::Novilho, 7), 7);

    const int oC = f.order({2, 8, std::nullopt});
    const int c = f.lot({oC, kDay, 5, 1, 0, 2, std::nullopt});
    f.place(c, f.item(f.receipt(oC, 3), C::Boi, 3), 3);
    f.returned(oC, C::Boi, 5);

    const int oD = f.order({1, std::nullopt, std::nullopt});
    const int rD = f.receipt(oD, 2);
    const int d = f.lot({oD, kDay, 10, 3, 0, 1, std::nullopt});
    f.place(d, f.item(rD, C::Boi, 10), 10);
    f.place(d, f.item(rD, C::Novilho, 6), 6);
    f.returned(oD, C::Boi, 1);
    f.returned(oD, C::Novilho, 2);

    const int oE = f.order({1, std::nullopt, std::nullopt});
    const int rE = f.receipt(oE, 2);
    const int e = f.lot({oE, kDay, 40, 4, 0, 3, std::nullopt});
    f.place(e, f.item(rE, C::Boi, 10), 9, 0, 1);
    f.place(e, f.item(rE, C::Novilho, 6), 6);
    f.place(e, f.item(rE, C::Vaca, 3), 2, 0, 0, 1);
    f.returned(oE, C::Boi, 1);
    f.returned(oE, C::Novilho, 1);

    const int oF = f.order({1, std::nullopt, std::nullopt});
    const int rF = f.receipt(oF, 2);
    const int lf = f.lot({oF, kDay, 50, 5, 0, 3, std::nullopt});
    f.place(lf, f.item(rF, C::Boi, 4), 4);
    f.place(lf, f.item(rF, C::Vaca, 2), 0);
    f.returned(oF, C::Vaca, 2);

    // Another day's lot must never show.
    const int oX = f.order({1, std::nullopt, std::nullopt});
    f.place(f.lot({oX, kDay.addDays(-1), 1, 1, 0, 1, std::nullopt}), f.item(f.receipt(oX, 1), C::Boi, 9), 9);
    f.commit();
}

// Lots of kSummaryDay: see SummaryByTraceabilityAndCategory.
void buildSummaryDay(LotFixture& f) {
    f.standardCatalogue();
    using C = LotFixture;
    auto simpleLot = [&](int company, int number, bool traced,
                         std::initializer_list<std::pair<int, int>> herd) {
        const int o = f.order({company, std::nullopt, std::nullopt});
        const int r = f.receipt(o, 1);
        if (traced)
            f.trace(r);
        const int l = f.lot({o, kSummaryDay, number * 10, number, traced ? 1 : 0, 1, std::nullopt});
        for (const auto& [category, heads] : herd)
            f.place(l, f.item(r, category, heads), heads);
        return std::pair{o, l};
    };
    const auto r1 = simpleLot(1, 1, true, {{C::Boi, 10}});
    f.invoiced(r1.first, C::Touro, 3);
    f.invoiced(r1.first, C::Boi, 10);
    const auto r2 = simpleLot(1, 2, false, {{C::Boi, 5}, {C::Vaca, 4}, {C::Vitelo, 2}});
    f.place(r2.second, f.item(f.receipt(r2.first, 1), C::Vitelo, 1), 0, 1); // a dead veal calf
    simpleLot(2, 3, false, {{C::Boi, 6}});
    simpleLot(1, 3, false, {{C::Boi, 4}});
    simpleLot(1, 4, false, {{C::Vaca, 7}});
    const auto r6 = simpleLot(1, 5, false, {{C::Boi, 2}});
    f.returned(r6.first, C::Boi, 2);
    f.commit();
}

using Row = QList<QVariant>;

class DatasetsTest : public HostSessionTest {
protected:
    // The chosen columns of every row, in the query's order.
    static QList<Row> rows(db::Query& q, const QStringList& columns) {
        QList<Row> out;
        for (q.first(); !q.eof(); q.next()) {
            Row row;
            for (const QString& c : columns) {
                const db::Field f = q.fieldByName(c);
                QVariant v = f.value();
                if (f.type() == db::FieldType::Integer || f.type() == db::FieldType::Float)
                    v = f.isNull() ? QVariant() : QVariant(f.asFloat());
                row << v;
            }
            out << row;
        }
        return out;
    }

    AnteMortemDatasets& open(double company, int order, QDate date = kDay) {
        data.open(AnteMortemParameters{.company = company, .date = date, .order = LotOrder(order)});
        return data;
    }

    AnteMortemDatasets data;
};

const QVariant null;

TEST_P(DatasetsTest, LotsOrderedByDestinationPriorityThenNumberOrSequence) {
    LotFixture f(*host);
    buildDay(f);
    const QStringList cols{"EMPRESA", "NUMERO_LOTE", "SIGLA_DESTINO", "QUANTIDADE_MACHO", "QUANTIDADE_FEMEA"};
    const QString one = QStringLiteral("1 - PLANTA UM LTDA"), two = QStringLiteral("2 - PLANTA DOIS S/A");
    const Row A{one, 2.0, "UE", 10.0, 5.0}, B{one, 1.0, null, 7.0, 0.0}, C{two, 1.0, "CHN", -2.0, 0.0},
        D{one, 3.0, "UE", 13.0, 0.0}, E{one, 4.0, "LST", 14.0, 3.0}, F{one, 5.0, "LST", 4.0, 0.0};
    const struct {
        double company;
        int order;
        QList<Row> expected;
    } cases[] = {
        {0, 0, {A, D, C, E, F, B}},
        {0, 1, {D, A, C, E, F, B}},
        {1, 0, {A, D, E, F, B}},
        {2, 1, {C}},
        {9, 0, {}},
    };
    for (const auto& c : cases) {
        open(c.company, c.order);
        EXPECT_EQ(rows(data.Q_Relatorio, cols), c.expected)
            << "company " << c.company << " order " << c.order;
    }
}

// Lots of one order alike in every printed column are one row when their number and sequence
// agree; without a number or a sequence they cannot be told apart, and each keeps its own row.
TEST_P(DatasetsTest, LotsWithoutNumberOrSequenceKeepTheirRows) {
    LotFixture f(*host);
    f.standardCatalogue();
    const int o = f.order({1, std::nullopt, std::nullopt});
    const int r = f.receipt(o, 2);
    QList<int> lots;
    for (int heads : {3, 4, 5, 6, 8}) {
        lots << f.lot({o, kDay, 7, 7, 0, 1, std::nullopt});
        f.place(lots.last(), f.item(r, LotFixture::Boi, heads), heads);
    }
    f.commit();
    const QString unset =
        QStringLiteral("UPDATE kestu_pec.lote_abate SET %1 = NULL WHERE id_lote_abate IN (%2)");
    host->exec(
        unset.arg(QStringLiteral("numero_lote")).arg(QStringLiteral("%1, %2").arg(lots[2]).arg(lots[3])));
    host->exec(unset.arg(QStringLiteral("sequencia")).arg(lots[4]));
    open(1, 0);
    QList<Row> found = rows(data.Q_Relatorio, {"NUMERO_LOTE", "SEQUENCIA", "QUANTIDADE_MACHO"});
    ASSERT_EQ(found.size(), 4);
    EXPECT_EQ(found.mid(0, 2), (QList<Row>{{7.0, 7.0, 7.0}, {7.0, null, 8.0}}));
    // The two lots without a number are alike: in either order.
    QList<Row> unnumbered = found.mid(2);
    if (unnumbered[0][2].toDouble() > unnumbered[1][2].toDouble())
        unnumbered.swapItemsAt(0, 1);
    EXPECT_EQ(unnumbered, (QList<Row>{{null, 7.0, 5.0}, {null, 7.0, 6.0}}));
}

TEST_P(DatasetsTest, LotColumnsOwnerTravelTimeTotalsAndHeading) {
    LotFixture f(*host);
    buildDay(f);
    open(0, 0);
    db::Query& q = data.Q_Relatorio;
    EXPECT_EQ(q.fieldNames(), (QStringList{"EMPRESA",
                                           "LOCALIZACAO",
                                           "SIF",
                                           "SEQUENCIA",
                                           "NUMERO_LOTE",
                                           "DATA",
                                           "PECUARISTA",
                                           "PROPRIEDADE",
                                           "PROPRIEDADE_UF",
                                           "ATESTADO_SANITARIO",
                                           "CURRAL",
                                           "RASTREADO",
                                           "TEMPO_VIAGEM",
                                           "SIGLA_DESTINO",
                                           "PRIORIDADE_DESTINO",
                                           "QUANTIDADE_MACHO",
                                           "QUANTIDADE_FEMEA",
                                           "PROCEDENCIA",
                                           "QUANTIDADE_MACHO_TOTAL",
                                           "QUANTIDADE_FEMEA_TOTAL",
                                           "QUANTIDADE_TOTAL",
                                           "P_DATA_ABATE",
                                           "P_DATA_COMUNICACAO"}));
    // Owner: the lot's own; else the agent when the order has no owner; else the order's owner.
    // Travel time: the longest delivery of the purchase, and one row for the lot all the same.
    EXPECT_EQ(rows(q, {"NUMERO_LOTE", "PECUARISTA", "TEMPO_VIAGEM", "LOCALIZACAO", "SIF", "SEQUENCIA"}),
              (QList<Row>{{2.0, "ENTIDADE 1", 8.0, "GURUPI/TO", "1940", 20.0},
                          {3.0, null, 2.0, "GURUPI/TO", "1940", 10.0},
                          {1.0, "ENTIDADE 8", 3.0, "REDENÇÃO/PA", "4507", 5.0},
                          {4.0, null, 2.0, "GURUPI/TO", "1940", 40.0},
                          {5.0, null, 2.0, "GURUPI/TO", "1940", 50.0},
                          {1.0, "ENTIDADE 7", null, "GURUPI/TO", "1940", 30.0}}));
    q.first();
    EXPECT_EQ(q.fieldByName("DATA").type(), db::FieldType::Date);
    EXPECT_EQ(q.fieldByName("DATA").asDate(), kDay);
    EXPECT_EQ(q.fieldByName("QUANTIDADE_MACHO_TOTAL").asFloat(), 46);
    EXPECT_EQ(q.fieldByName("QUANTIDADE_FEMEA_TOTAL").asFloat(), 8);
    EXPECT_EQ(q.fieldByName("QUANTIDADE_TOTAL").asFloat(), 54);
    EXPECT_EQ(q.fieldByName("P_DATA_ABATE").asString(),
              QStringLiteral("COMUNICAMOS QUE PROGRAMAMOS, PARA O DIA 15/12/2026, O SEGUINTE ABATE:"));
    EXPECT_EQ(q.fieldByName("P_DATA_COMUNICACAO").type(), db::FieldType::Date);
    EXPECT_EQ(q.fieldByName("P_DATA_COMUNICACAO").asDate(), QDate(2026, 12, 14));
}

TEST_P(DatasetsTest, OriginTextFollowsHabilitacao) {
    LotFixture f(*host);
    buildDay(f);
    // The report binds 0: the origin is the farm alone, none recorded here.
    open(1, 0, kDay);
    for (const Row& r : rows(data.Q_Relatorio, {"PROCEDENCIA"}))
        EXPECT_EQ(r[0], null);
    // The statement with 1: no farm recorded, the suffix alone; traced lots name their
    // destination or "(RASTR)".
    db::Query& lots = data.Q_Relatorio;
    lots.close();
    lots.bindInteger(QStringLiteral("HABILITACAO"), 1);
    lots.open();
    EXPECT_EQ(rows(lots, {"NUMERO_LOTE", "PROCEDENCIA"}),
              (QList<Row>{{2.0, " (UE)"}, {3.0, null}, {4.0, null}, {5.0, null}, {1.0, " (RASTR) "}}));
}

TEST_P(DatasetsTest, NoLotsGiveEmptyDatasetsAndVersoFollowsConfiguration) {
    LotFixture f(*host);
    f.standardCatalogue();
    f.commit();
    const struct {
        int configRows;
        int versoRows;
    } cases[] = {{0, 0}, {1, 1}, {3, 1}};
    int added = 0;
    for (const auto& c : cases) {
        f.config(c.configRows - added);
        f.commit();
        added = c.configRows;
        open(0, 0);
        EXPECT_TRUE(data.Q_Relatorio.eof());
        EXPECT_TRUE(data.Q_Resumo.eof());
        EXPECT_EQ(rows(data.Q_verso, {"1"}).size(), c.versoRows) << c.configRows << " configuration rows";
    }
}

TEST_P(DatasetsTest, SummaryByTraceabilityAndCategory) {
    LotFixture f(*host);
    buildSummaryDay(f);
    open(0, 0, kSummaryDay);
    EXPECT_EQ(data.Q_Resumo.fieldNames(),
              (QStringList{"RASTREABILIDADE", "DESCRICAO", "DESCRICAO_LOTE", "QTDE"}));
    // Invoiced bulls put the lot's whole head count under TOURO; veal calves count live animals
    // once per lot (lot 2 has both sexes: counting them once per sex would give 13); two plants' lots
    // numbered 3 merge; a lot with nothing left has no category.
    EXPECT_EQ(rows(data.Q_Resumo, {"RASTREABILIDADE", "DESCRICAO", "DESCRICAO_LOTE", "QTDE"}),
              (QList<Row>{{"MODELO B", "BOI", "3", 10.0},
                          {"MODELO B", "VACA", "4", 7.0},
                          {"MODELO B", "VITELO", "2", 11.0},
                          {"MODELO B", null, "5", 0.0},
                          {"SISBOV", "TOURO", "1", 13.0}}));
    open(2, 0, kSummaryDay);
    EXPECT_EQ(rows(data.Q_Resumo, {"RASTREABILIDADE", "DESCRICAO", "DESCRICAO_LOTE", "QTDE"}),
              (QList<Row>{{"MODELO B", "BOI", "3", 6.0}}));
}

TEST_P(DatasetsTest, LongLotListsEndWithAnEllipsisWithinOneHundredCharacters) {
    LotFixture f(*host);
    f.standardCatalogue();
    for (int n = 139; n >= 100; --n) {
        const int o = f.order({1, std::nullopt, std::nullopt});
        f.place(f.lot({o, kDay, n, n, 0, 1, std::nullopt}), f.item(f.receipt(o, 1), LotFixture::Boi, 1), 1);
    }
    f.commit();
    open(0, 0);
    QStringList kept;
    for (int n = 100; n <= 123; ++n)
        kept << QString::number(n);
    const QString expected = kept.join(u',') + QStringLiteral(",...");
    ASSERT_LE(expected.size(), 100);
    EXPECT_EQ(rows(data.Q_Resumo, {"DESCRICAO", "DESCRICAO_LOTE", "QTDE"}),
              (QList<Row>{{"BOI", expected, 40.0}}));
}

KESTU_ON_BOTH_BACKENDS(DatasetsTest);

QByteArray exportDay(Backend backend, const QDate& date, double company, int order,
                     void (*build)(LotFixture&)) {
    TestDatabase host(backend);
    LotFixture f(host);
    build(f);
    QByteArray json;
    {
        AttachedSession session(host.url());
        AnteMortemDatasets data;
        data.open({.company = company, .date = date, .order = LotOrder(order)});
        QBuffer buffer(&json);
        buffer.open(QIODevice::WriteOnly);
        reports::antemortem::writeJson(
            buffer,
            {{"Q_Relatorio", &data.Q_Relatorio}, {"Q_Resumo", &data.Q_Resumo}, {"Q_verso", &data.Q_verso}});
    }
    return json;
}

TEST(DatasetsAcrossBackends, SqliteAndPostgresqlGiveTheSameRows) {
    for (const auto& [date, build] : {std::pair{kDay, &buildDay}, std::pair{kSummaryDay, &buildSummaryDay}}) {
        for (const int order : {0, 1}) {
            const QByteArray sqlite = exportDay(Backend::Sqlite, date, 0, order, build);
            const QByteArray postgres = exportDay(Backend::Postgres, date, 0, order, build);
            EXPECT_GT(sqlite.count('{'), 3);
            EXPECT_EQ(sqlite.toStdString(), postgres.toStdString());
        }
    }
}

} // namespace
