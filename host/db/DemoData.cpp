/*
 * Fills a database with an invented slaughter plant: a fixed catalogue of companies, owners, farms
 * and pens, then for each day the purchase orders, deliveries, lots, invoices and settlements.
 * generateDemoData drives one DemoPlant: the catalogue if asked for, then readIds, then one
 * writeDay per day, all in one transaction when it owns it. Rows pass through an Inserter, which
 * keeps a table's statement ready and binds values in column order. The writers share one random
 * engine and one set of id counters, so readIds must come before the first day, and the order of
 * the draws shapes the rows.
 */
#include "DemoData.h"

#include <QStringList>
#include <random>
#include <vector>

namespace kestu::host {

namespace {

using db::BoundValue;
using db::ParamType;

// Inserts rows into one table, in the dialect of the connection. SQLite writes through the main
// database (the file itself), PostgreSQL through the schema.
// Each inserter below is named after its host table, like the ids of the tables it fills.
class Inserter {
public:
    // Builds the statement once, for reuse by each call. The gta table on SQLite gives "INSERT
    // INTO gta (id_gta,...) VALUES (?1,?2,?3,?4,?5)"; on PostgreSQL it is "INSERT INTO
    // kestu_pec.gta" with $1 to $5. Table and column names go into the text unquoted, so they must
    // be plain identifiers.
    Inserter(db::Connection& c, const QString& schema, const QString& table, const QStringList& columns)
        : m_connection(c) {
        const bool sqlite = c.dialect() == db::Dialect::Sqlite;
        QStringList marks;
        for (int i = 1; i <= columns.size(); ++i)
            marks << (sqlite ? QStringLiteral("?") : QStringLiteral("$")) + QString::number(i);
        m_sql = QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
                    .arg(sqlite ? table : schema + u'.' + table, columns.join(u','), marks.join(u','));
    }

    // Values must come in the order and number of the constructor's columns; nothing here compares
    // the two.
    void operator()(std::initializer_list<QVariant> values) {
        m_values.clear();
        for (const QVariant& v : values) {
            BoundValue b;
            // An empty QVariant() is how callers write a NULL, and this test comes first because
            // such a value has no useful type to choose by.
            if (!v.isValid() || v.isNull()) {
                b.type = ParamType::Null;
            } else if (v.typeId() == QMetaType::Int || v.typeId() == QMetaType::LongLong) {
                b.type = ParamType::Integer;
            } else if (v.typeId() == QMetaType::Double) {
                b.type = ParamType::Float;
            } else if (v.typeId() == QMetaType::QDate) {
                b.type = ParamType::Date;
            } else {
                // Whatever the branches above do not name is bound as text, so a column of another
                // type, such as a boolean or a timestamp, needs its own branch.
                b.type = ParamType::String;
            }
            b.value = v;
            m_values.push_back(b);
        }
        m_connection.execute(m_sql, m_values);
    }

private:
    // Held by reference: the connection has to outlive the inserter.
    db::Connection& m_connection;
    QString m_sql;
    // Kept between calls so that its storage is reused; each call clears it first.
    std::vector<BoundValue> m_values;
};

// The draws take their upper bound from the list sizes, so adding or removing a name also changes
// what the same seed produces.
const QStringList kFirstNames{"JOSÉ",   "JOÃO",   "ANTÔNIO",   "FRANCISCO", "CARLOS",  "PAULO",   "PEDRO",
                              "LUCAS",  "MARIA",  "ANA",       "LUÍS",      "MARCOS",  "GABRIEL", "RAFAEL",
                              "DANIEL", "MÁRCIO", "SEBASTIÃO", "GERALDO",   "ADRIANA", "JULIANA"};
const QStringList kLastNames{"DA SILVA", "DOS SANTOS", "OLIVEIRA", "SOUZA",    "RODRIGUES",
                             "FERREIRA", "ALVES",      "PEREIRA",  "LIMA",     "GOMES",
                             "COSTA",    "RIBEIRO",    "MARTINS",  "CARVALHO", "ARAÚJO",
                             "BARBOSA",  "CONCEIÇÃO",  "MENDES",   "NOGUEIRA", "BRANDÃO"};
// Used in turn rather than drawn; writeCattleCatalogue numbers the names from the second round on.
const QStringList kFarms{"FAZENDA BOA VISTA",  "FAZENDA SANTA FÉ",     "FAZENDA SÃO JOÃO",
                         "FAZENDA ÁGUA LIMPA", "FAZENDA TRÊS IRMÃOS",  "FAZENDA PRIMAVERA",
                         "FAZENDA BELA VISTA", "FAZENDA ESPERANÇA",    "FAZENDA RIO VERDE",
                         "FAZENDA MORRO ALTO", "FAZENDA SANTA LUZIA",  "FAZENDA PARAÍSO",
                         "SÍTIO SÃO JOSÉ",     "FAZENDA CAPÃO BONITO", "FAZENDA LAGOA DOURADA"};

struct Municipality {
    const char* name;
    const char* uf;
};
// A municipality's id is its position here counted from 1, and farms draw from that range. New
// entries belong at the end if the existing ids are to stay.
const Municipality kMunicipalities[] = {
    {"ARAGUAÍNA", "TO"},
    {"GURUPI", "TO"},
    {"PARAÍSO DO TOCANTINS", "TO"},
    {"REDENÇÃO", "PA"},
    {"XINGUARA", "PA"},
    {"MARABÁ", "PA"},
    {"IMPERATRIZ", "MA"},
    {"AÇAILÂNDIA", "MA"},
    {"SÃO FÉLIX DO XINGU", "PA"},
    {"COLINAS DO TOCANTINS", "TO"},
    {"BARRA DO GARÇAS", "MT"},
    {"ÁGUA BOA", "MT"},
    {"PORANGATU", "GO"},
    {"CONCEIÇÃO DO ARAGUAIA", "PA"},
    {"BALSAS", "MA"},
};

// Categories: id, description, sex.
struct Category {
    int id;
    const char* description;
    const char* sex;
};
// drawCategory returns these ids as literals, so a change of numbering has to be made there too.
const Category kCategories[] = {
    {1, "BOI", "M"},   {2, "VACA", "F"},   {3, "NOVILHA", "F"},      {4, "NOVILHO", "M"},
    {5, "TOURO", "M"}, {6, "VITELO", "M"}, {7, "VITELO FEMEA", "F"}, {8, "BOI TOURUNO", "M"},
};

// Where the ids of the day tables stand: they go on from those already there, so that further
// days can be added to a database.
enum DayTable { Ordem, Receb, Item, Lote, Lac, Acerto, Dev, Nf, ItemNf, Gta, Dia, DayTableCount };

// Indexed by DayTable, so the entries must stand in the order of the enumeration. A new enumerator
// without an entry would leave null names for readIds.
const std::pair<const char*, const char*> kDayTableKeys[DayTableCount] = {
    {"ordem_compra_gado", "id_ordem_compra_gado"},
    {"recebimento_gado", "id_recebimento_gado"},
    {"item_recebimento_gado", "id_item_recebimento_gado"},
    {"lote_abate", "id_lote_abate"},
    {"lote_abate_curral", "id_lote_abate_curral"},
    {"acerto", "id_acerto"},
    {"acerto_devolucao", "id_acerto_devolucao"},
    {"nota_fiscal_produtor", "id_nota_fiscal_produtor"},
    {"item_nota_fiscal_produtor", "id_item_nota_fiscal_produtor"},
    {"gta", "id_gta"},
    {"dia", "id_dia"}};

// The demo plant's rows, drawn from one random sequence: the same options always give the same
// rows, in the same order.
class DemoPlant {
public:
    // Catalogue ids run from 1 up to these counts, and the day rows draw their references from the
    // same ranges without looking them up. Days added to a database therefore rely on a catalogue
    // written with the same numbers.
    static constexpr int kCompanies = 3;
    static constexpr int kEntityCount = 60;
    static constexpr int kFarmCount = 45;
    static constexpr int kPensPerCompany = 40;

    // The id counters start at zero here; only readIds moves them past rows already stored.
    DemoPlant(db::Connection& c, quint32 seed)
        : m_c(c)
        , m_rng(seed) {}

    // Companies, settings, host messages and pending accounting rows.
    void writeHostTables(const QDate& firstDate) {
        // The ids in this method and the next are fixed and start at 1, so the catalogue suits a
        // database that does not hold these rows yet.
        Inserter empresa(m_c, "kestu_fis", "empresa",
                         {"codigo_empresa", "razao_social", "nome_fantasia", "cnpj", "cidade", "uf", "sif"});
        empresa({1, "FRIGORÍFICO KESTU LTDA", "KESTU ARAGUAÍNA", "07.123.456/0001-10", "ARAGUAÍNA", "TO",
                 "2979"});
        empresa({2, "KESTU ALIMENTOS S/A", "KESTU REDENÇÃO", "07.123.456/0002-00", "REDENÇÃO", "PA", "4507"});
        empresa({3, "FRIGOKESTU NORTE LTDA", "KESTU GURUPI", "07.123.456/0003-91", "GURUPI", "TO", "1940"});

        Inserter config(m_c, "kestu", "config_kestu", {"id_config_kestu", "chave", "valor"});
        config({1, "VERSAO_BANCO", "2026.12"});
        config({2, "EMPRESA_PADRAO", "1"});

        // The keys are pieces of database error text, with several engines' wordings leading to
        // the same message: "UNIQUE constraint failed" is SQLite's and "duplicate key value" is
        // PostgreSQL's.
        Inserter mensagem(m_c, "kestu", "erro_mensagem", {"id_erro_mensagem", "chave", "mensagem"});
        mensagem({1, "ORA-02292", "Este registro possui dependentes e não pode ser excluído."});
        mensagem({2, "ORA-00001", "Já existe um registro com estes dados."});
        mensagem({3, "foreign key constraint",
                  "Este registro possui dependentes e não pode ser excluído.\nVerifique os lançamentos "
                  "ligados a ele."});
        mensagem({4, "UNIQUE constraint failed", "Já existe um registro com estes dados."});
        mensagem({5, "duplicate key value", "Já existe um registro com estes dados."});

        Inserter pendente(m_c, "kestu_fis", "inconsistencia_contabil_pendente",
                          {"codigo_empresa", "data", "chave", "especie", "documento", "descricao_erro"});
        pendente(
            {1, firstDate, "CTB-0001", "NFE", "000123", "Conta contábil não parametrizada para o CFOP 5101"});
        pendente({1, firstDate, "CTB-0002", "NFP", "004512", "Centro de custo inativo"});
    }

    // Destinations, categories, municipalities, owners, farms and pens.
    void writeCattleCatalogue() {
        Inserter destino(m_c, "kestu_pec", "destino_abate",
                         {"id_destino_abate", "sigla", "descricao", "prioridade"});
        destino({1, "UE", "UNIÃO EUROPEIA", 1});
        destino({2, "CHN", "CHINA", 2});
        destino({3, "LST", "LISTA GERAL", 3});
        destino({4, "MI", "MERCADO INTERNO", 4});

        Inserter especie(m_c, "kestu_pec", "especie_gado", {"id_especie_gado", "descricao", "sexo"});
        for (const Category& k : kCategories)
            especie({k.id, k.description, k.sex});

        Inserter municipio(m_c, "kestu_pec", "municipio", {"id_municipio", "nome", "uf"});
        int municipality = 0;
        for (const Municipality& m : kMunicipalities)
            municipio({++municipality, QString::fromUtf8(m.name), m.uf});

        Inserter entidade(m_c, "kestu_ven", "entidade", {"id_entidade", "nome", "cpf_cnpj", "tipo"});
        // The tax number is 10000000000 plus 7919 per id, so entity 1 gets 10000007919 and entity
        // 60 gets 10000475140: eleven digits each and no two alike. Names are drawn and may
        // repeat.
        for (int i = 1; i <= kEntityCount; ++i) {
            const QString name = kFirstNames[pick(0, int(kFirstNames.size()) - 1)] + u' ' +
                                 kLastNames[pick(0, int(kLastNames.size()) - 1)] + u' ' +
                                 kLastNames[pick(0, int(kLastNames.size()) - 1)];
            entidade({i, name, QStringLiteral("%1").arg(10000000000LL + i * 7919LL), "F"});
        }

        Inserter propriedade(m_c, "kestu_pec", "propriedade_rural",
                             {"id_propriedade_rural", "nome", "id_municipio", "id_entidade_proprietario"});
        // 45 farms share 15 names. Farms 1 to 15 take them as they are; farm 16 starts again as
        // "FAZENDA BOA VISTA 2", and farm 45 is "FAZENDA LAGOA DOURADA 3".
        for (int i = 1; i <= kFarmCount; ++i)
            propriedade(
                {i,
                 kFarms[(i - 1) % kFarms.size()] +
                     (i > kFarms.size() ? QStringLiteral(" %1").arg((i - 1) / kFarms.size() + 1) : QString()),
                 pick(1, int(std::size(kMunicipalities))), pick(1, kEntityCount)});

        // Pen ids run on across the companies while the numbers restart at "01": company 2's first
        // pen is id 41, company 3's last is id 120. placeInPens repeats this formula to find a
        // company's pens.
        Inserter curral(m_c, "kestu_pec", "curral", {"id_curral", "codigo_empresa", "numero"});
        for (int e = 1; e <= kCompanies; ++e)
            for (int p = 1; p <= kPensPerCompany; ++p)
                curral(
                    {(e - 1) * kPensPerCompany + p, e, QStringLiteral("%1").arg(p, 2, 10, QLatin1Char('0'))});
    }

    // An empty table yields 0 through coalesce, so its first row gets id 1. The schema prefix
    // stays in both dialects, so on SQLite kestu_pec must be the name of an attached database.
    void readIds() {
        for (int k = Ordem; k < DayTableCount; ++k) {
            auto max = m_c.execute(
                QStringLiteral("SELECT coalesce(max(%1), 0) FROM kestu_pec.%2")
                    .arg(QLatin1String(kDayTableKeys[k].second), QLatin1String(kDayTableKeys[k].first)),
                {});
            // The result stands before its first row until next() is called.
            max->next();
            m_ids[k] = int(max->toInteger(0));
        }
    }

    // One slaughter day's lots, companies taking turns; returns how many.
    int writeDay(const QDate& date, const DemoOptions& options) {
        // The minimum must not exceed the maximum, as pick needs an ordered range.
        const int lotsToday = pick(options.minLotsPerDay, options.maxLotsPerDay);
        // Sized one larger because companies count from 1; slot 0 stays unused. Both counters
        // start afresh each day. Five lots go to companies 1, 2, 3, 1, 2 with lot numbers 1, 1, 1,
        // 2, 2.
        std::vector<int> lotNumbers(kCompanies + 1, 0);
        std::vector<int> sequences(kCompanies + 1, 0);
        for (int n = 0; n < lotsToday; ++n) {
            const int company = n % kCompanies + 1;
            writeLot(date, company, ++lotNumbers[size_t(company)], sequences[size_t(company)]);
        }
        return lotsToday;
    }

private:
    // A herd of one category delivered with a receipt.
    struct Placed {
        int item;
        int category;
        int heads;
    };

    // Both ends are included. Each call advances the shared engine, so adding, removing or moving
    // a draw alters the rows that follow.
    int pick(int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(m_rng); }
    bool chance(int percent) { return pick(1, 100) <= percent; }

    // A purchase order, its deliveries, the lot, its pens, the producer's invoice and now and then a
    // settlement with returns.
    void writeLot(const QDate& date, int company, int lotNumber, int& sequence) {
        // Dates are set around the slaughter day: the order 2 to 10 days before, the invoice 2
        // days before, the deliveries 1 day before and the settlement 1 day after.
        const int orderId = ++m_ids[Ordem];
        const bool hasAgent = chance(60);
        const bool hasOwner = chance(75);
        // Drawn even when the order ends up without an owner, unlike the agent and the farm, which
        // use a draw only when present.
        const int owner = pick(1, kEntityCount);
        m_ordem({orderId, company, 50000 + orderId, date.addDays(-pick(2, 10)),
                 hasAgent ? QVariant(pick(1, kEntityCount)) : QVariant(),
                 hasOwner ? QVariant(owner) : QVariant(),
                 chance(85) ? QVariant(pick(1, kFarmCount)) : QVariant()});
        // One decision for the whole order: it sets the lot's flag and also whether the permits
        // get dia rows.
        const bool traced = chance(35);
        const std::vector<Placed> items = writeDeliveries(orderId, date, traced);

        const int lotId = ++m_ids[Lote];
        const int roll = pick(1, 100);
        // Out of 100 lots about 12 have no destination, 28 get id 1, 20 get id 2, 25 get id 3 and
        // 15 get id 4, the ids written by writeCattleCatalogue.
        const QVariant destination = roll <= 12 ? QVariant()
                                                : QVariant(roll <= 40   ? 1
                                                           : roll <= 60 ? 2
                                                           : roll <= 85 ? 3
                                                                        : 4);
        // The sequence rises in steps of ten with a random last digit: a company's first lot of
        // the day falls in 10 to 19, its second in 20 to 29. It thus keeps growing, with gaps. The
        // counter is the caller's, passed by reference.
        m_lote({lotId, orderId, date, ++sequence * 10 + pick(0, 9), lotNumber, traced ? 1 : 0, destination,
                chance(50) ? QVariant(pick(1, kEntityCount)) : QVariant(),
                chance(30) ? QVariant(pick(1, kFarmCount)) : QVariant()});
        placeInPens(lotId, company, items);
        // Producer invoice with the delivered herd.
        const int nfId = ++m_ids[Nf];
        m_nf({nfId, orderId, 1000 + nfId, "1", date.addDays(-2)});
        for (const Placed& p : items)
            m_itemNf({++m_ids[ItemNf], nfId, p.category, p.heads});
        // Settlement with returns now and then.
        if (chance(20)) {
            const int acertoId = ++m_ids[Acerto];
            m_acerto({acertoId, orderId, date.addDays(1)});
            // There is at least one delivery with at least one item, so the list is never empty
            // here. A herd has 3 heads or more, so the 1 to 3 returned never exceed it.
            const Placed& p = items[size_t(pick(0, int(items.size()) - 1))];
            m_devolucao({++m_ids[Dev], acertoId, p.category, pick(1, 3)});
        }
    }

    // One or two deliveries the day before; their items are the herd of the order, their permits
    // traced or not.
    std::vector<Placed> writeDeliveries(int orderId, const QDate& date, bool traced) {
        std::vector<Placed> items;
        const int deliveries = chance(25) ? 2 : 1;
        for (int r = 0; r < deliveries; ++r) {
            const int recId = ++m_ids[Receb];
            // Travel time runs from 1 to 18 in quarter steps, as a double so that it is bound as
            // Float. The plate's number stays within 1000 to 9999 and repeats after 9000
            // deliveries.
            m_recebimento({recId, orderId, date.addDays(-1), double(pick(4, 72)) / 4.0,
                           QStringLiteral("KST%1").arg(1000 + recId % 9000)});
            const int kinds = pick(1, 3);
            // The same category can come up twice in a delivery; each draw is still an item of its
            // own.
            for (int k = 0; k < kinds; ++k) {
                const int category = drawCategory();
                const int heads = pick(3, 38);
                const int itemId = ++m_ids[Item];
                m_item({itemId, recId, category, heads});
                items.push_back({itemId, category, heads});
            }
            const int gtas = pick(1, 2);
            for (int g = 0; g < gtas; ++g) {
                const int gtaId = ++m_ids[Gta];
                // The remainder keeps the number at six digits, from 300000 to 999999: id 1 gives
                // 300013, and id 53847 wraps round to 300011.
                m_gta({gtaId, recId,
                       QStringLiteral("%1").arg(300000 + gtaId * 13 % 700000, 6, 10, QLatin1Char('0')), "A",
                       "TO"});
                // Only the first permit of a traced delivery gets dia rows, one to three. Values
                // in braces are evaluated left to right, so the number uses the id just
                // incremented: id 1 gives BR104729. The long long factor matters from id 20506 on,
                // where the product passes the range of int.
                if (traced && g == 0)
                    for (int d = pick(1, 3); d > 0; --d)
                        m_dia({++m_ids[Dia], gtaId,
                               QStringLiteral("BR%1").arg(m_ids[Dia] * 104729LL % 1000000000LL)});
            }
        }
        return items;
    }

    // Male and female herds; bulls and veal calves now and then.
    int drawCategory() {
        static const int males[] = {1, 4, 8};
        static const int females[] = {2, 3};
        // The thresholds add up: 8 in 100 are category 6, 3 are category 7, 5 are category 5, 42
        // are split among the males and the last 42 among the females.
        const int roll = pick(1, 100);
        if (roll <= 8)
            return 6; // veal calf
        if (roll <= 11)
            return 7;
        if (roll <= 16)
            return 5; // bull
        if (roll <= 58)
            return males[pick(0, 2)];
        return females[pick(0, 1)];
    }

    // A herd goes to one or two pens; a few animals die, are rejected or go to emergency slaughter
    // on the way.
    void placeInPens(int lotId, int company, const std::vector<Placed>& items) {
        for (const Placed& p : items) {
            // More than 20 heads are split in two. The last pen takes whatever is left, so an odd
            // herd loses nobody: 25 heads become 12 and 13. Both draws may land on the same pen,
            // giving two rows for it.
            const int pens = p.heads > 20 ? 2 : 1;
            int left = p.heads;
            for (int k = 0; k < pens; ++k) {
                const int heads = k + 1 == pens ? left : left / 2;
                left -= heads;
                const int dead = chance(5) ? 1 : 0;
                const int rejected = chance(4) ? 1 : 0;
                const int emergency = chance(3) ? 1 : 0;
                // Alive, dead, rejected and emergency add up to the heads sent to the pen. The
                // smallest group is 3, which three losses bring to exactly 0; the floor matters
                // only if herds get smaller or losses larger.
                const int alive = std::max(0, heads - dead - rejected - emergency);
                m_lac({++m_ids[Lac], lotId, p.item,
                       (company - 1) * kPensPerCompany + pick(1, kPensPerCompany), alive, dead, rejected,
                       emergency});
            }
        }
    }

    // Must stay declared before the inserters: members are initialised in declaration order, and
    // theirs read this reference and ask it for the dialect.
    db::Connection& m_c;
    std::mt19937 m_rng;
    // The last id used in each day table, indexed by DayTable; writers increment first and then
    // use the value.
    int m_ids[DayTableCount] = {};
    // The column lists here and below fix the order of the values in the writers' braces; a column
    // added in one place has to be added in the other.
    Inserter m_ordem{m_c,
                     "kestu_pec",
                     "ordem_compra_gado",
                     {"id_ordem_compra_gado", "codigo_empresa", "numero", "data_compra",
                      "id_entidade_acessor", "id_entidade_proprietario", "id_propriedade_rural"}};
    Inserter m_recebimento{
        m_c,
        "kestu_pec",
        "recebimento_gado",
        {"id_recebimento_gado", "id_ordem_compra_gado", "data_recebimento", "tempo_viagem", "placa"}};
    Inserter m_item{m_c,
                    "kestu_pec",
                    "item_recebimento_gado",
                    {"id_item_recebimento_gado", "id_recebimento_gado", "id_especie_gado", "quantidade"}};
    Inserter m_lote{m_c,
                    "kestu_pec",
                    "lote_abate",
                    {"id_lote_abate", "id_ordem_compra_gado", "data", "sequencia", "numero_lote", "rastreado",
                     "id_destino_abate", "id_entidade_pecuarista", "id_propriedade_rural"}};
    Inserter m_lac{m_c,
                   "kestu_pec",
                   "lote_abate_curral",
                   {"id_lote_abate_curral", "id_lote_abate", "id_item_recebimento_gado", "id_curral",
                    "quantidade", "quantidade_morto", "quantidade_rejeitado", "quantidade_emergencia"}};
    Inserter m_acerto{m_c, "kestu_pec", "acerto", {"id_acerto", "id_ordem_compra_gado", "data_acerto"}};
    Inserter m_devolucao{m_c,
                         "kestu_pec",
                         "acerto_devolucao",
                         {"id_acerto_devolucao", "id_acerto", "id_especie_gado", "quantidade"}};
    Inserter m_nf{m_c,
                  "kestu_pec",
                  "nota_fiscal_produtor",
                  {"id_nota_fiscal_produtor", "id_ordem_compra_gado", "numero", "serie", "data_emissao"}};
    Inserter m_itemNf{
        m_c,
        "kestu_pec",
        "item_nota_fiscal_produtor",
        {"id_item_nota_fiscal_produtor", "id_nota_fiscal_produtor", "id_especie_gado", "quantidade"}};
    Inserter m_gta{m_c, "kestu_pec", "gta", {"id_gta", "id_recebimento_gado", "numero", "serie", "uf"}};
    Inserter m_dia{m_c, "kestu_pec", "dia", {"id_dia", "id_gta", "numero"}};
};

} // namespace

DemoSummary generateDemoData(db::Connection& c, const DemoOptions& options) {
    // Without a valid first date the run begins 14 days before today, so its dates depend on when
    // it runs even with the same seed.
    const QDate firstDate =
        options.firstDate.isValid() ? options.firstDate : QDate::currentDate().addDays(-14);
    DemoPlant plant(c, options.seed);
    // Without its own transaction, commit and rollback are left to the caller, who still receives
    // the exception after a failure.
    if (options.ownTransaction)
        c.execute(QStringLiteral("BEGIN"), {});
    try {
        if (options.catalogue) {
            plant.writeHostTables(firstDate);
            plant.writeCattleCatalogue();
        }
        // Needed with or without the catalogue, since the day tables may already hold rows from an
        // earlier run.
        plant.readIds();
        int lots = 0;
        for (int day = 0; day < options.days; ++day)
            lots += plant.writeDay(firstDate.addDays(day), options);
        if (options.ownTransaction)
            c.execute(QStringLiteral("COMMIT"), {});
        // The last date counts the first day too: 14 days from the 1st end on the 14th. With 0
        // days there are no lots and the last date is the day before the first.
        return DemoSummary{DemoPlant::kCompanies, lots, firstDate, firstDate.addDays(options.days - 1)};
    } catch (...) {
        // A rollback that fails as well is swallowed here, so that the rethrow below still reports
        // the error that stopped the run.
        try {
            if (options.ownTransaction)
                c.execute(QStringLiteral("ROLLBACK"), {});
        } catch (...) {
        }
        throw;
    }
}

} // namespace kestu::host
