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
    Inserter(db::Connection& c, const QString& schema, const QString& table, const QStringList& columns)
        : m_connection(c) {
        const bool sqlite = c.dialect() == db::Dialect::Sqlite;
        QStringList marks;
        for (int i = 1; i <= columns.size(); ++i)
            marks << (sqlite ? QStringLiteral("?") : QStringLiteral("$")) + QString::number(i);
        m_sql = QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
                    .arg(sqlite ? table : schema + u'.' + table, columns.join(u','), marks.join(u','));
    }

    void operator()(std::initializer_list<QVariant> values) {
        m_values.clear();
        for (const QVariant& v : values) {
            BoundValue b;
            if (!v.isValid() || v.isNull()) {
                b.type = ParamType::Null;
            } else if (v.typeId() == QMetaType::Int || v.typeId() == QMetaType::LongLong) {
                b.type = ParamType::Integer;
            } else if (v.typeId() == QMetaType::Double) {
                b.type = ParamType::Float;
            } else if (v.typeId() == QMetaType::QDate) {
                b.type = ParamType::Date;
            } else {
                b.type = ParamType::String;
            }
            b.value = v;
            m_values.push_back(b);
        }
        m_connection.execute(m_sql, m_values);
    }

private:
    db::Connection& m_connection;
    QString m_sql;
    std::vector<BoundValue> m_values;
};

const QStringList kFirstNames{"JOSÉ",   "JOÃO",   "ANTÔNIO",   "FRANCISCO", "CARLOS",  "PAULO",   "PEDRO",
                              "LUCAS",  "MARIA",  "ANA",       "LUÍS",      "MARCOS",  "GABRIEL", "RAFAEL",
                              "DANIEL", "MÁRCIO", "SEBASTIÃO", "GERALDO",   "ADRIANA", "JULIANA"};
const QStringList kLastNames{"DA SILVA", "DOS SANTOS", "OLIVEIRA", "SOUZA",    "RODRIGUES",
                             "FERREIRA", "ALVES",      "PEREIRA",  "LIMA",     "GOMES",
                             "COSTA",    "RIBEIRO",    "MARTINS",  "CARVALHO", "ARAÚJO",
                             "BARBOSA",  "CONCEIÇÃO",  "MENDES",   "NOGUEIRA", "BRANDÃO"};
const QStringList kFarms{"FAZENDA BOA VISTA",  "FAZENDA SANTA FÉ",     "FAZENDA SÃO JOÃO",
                         "FAZENDA ÁGUA LIMPA", "FAZENDA TRÊS IRMÃOS",  "FAZENDA PRIMAVERA",
                         "FAZENDA BELA VISTA", "FAZENDA ESPERANÇA",    "FAZENDA RIO VERDE",
                         "FAZENDA MORRO ALTO", "FAZENDA SANTA LUZIA",  "FAZENDA PARAÍSO",
                         "SÍTIO SÃO JOSÉ",     "FAZENDA CAPÃO BONITO", "FAZENDA LAGOA DOURADA"};

struct Municipality {
    const char* name;
    const char* uf;
};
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
const Category kCategories[] = {
    {1, "BOI", "M"},   {2, "VACA", "F"},   {3, "NOVILHA", "F"},      {4, "NOVILHO", "M"},
    {5, "TOURO", "M"}, {6, "VITELO", "M"}, {7, "VITELO FEMEA", "F"}, {8, "BOI TOURUNO", "M"},
};

} // namespace

DemoSummary generateDemoData(db::Connection& c, const DemoOptions& options) {
    std::mt19937 rng(options.seed);
    auto pick = [&](int lo, int hi) {
        return std::uniform_int_distribution<int>(lo, hi)(rng);
    };
    auto chance = [&](int percent) {
        return pick(1, 100) <= percent;
    };

    const QDate firstDate =
        options.firstDate.isValid() ? options.firstDate : QDate::currentDate().addDays(-14);
    c.execute(QStringLiteral("BEGIN"), {});
    try {
        const int companies = 3;
        const int municipalities = int(std::size(kMunicipalities));
        const int entities = 60;
        const int farms = 45;
        const int pensPerCompany = 40;
        if (options.catalogue) {
            Inserter empresa(
                c, "kestu_fis", "empresa",
                {"codigo_empresa", "razao_social", "nome_fantasia", "cnpj", "cidade", "uf", "sif"});
            empresa({1, "FRIGORÍFICO KESTU LTDA", "KESTU ARAGUAÍNA", "07.123.456/0001-10", "ARAGUAÍNA", "TO",
                     "2979"});
            empresa(
                {2, "KESTU ALIMENTOS S/A", "KESTU REDENÇÃO", "07.123.456/0002-00", "REDENÇÃO", "PA", "4507"});
            empresa(
                {3, "FRIGOKESTU NORTE LTDA", "KESTU GURUPI", "07.123.456/0003-91", "GURUPI", "TO", "1940"});

            Inserter config(c, "kestu", "config_kestu", {"id_config_kestu", "chave", "valor"});
            config({1, "VERSAO_BANCO", "2026.12"});
            config({2, "EMPRESA_PADRAO", "1"});

            Inserter mensagem(c, "kestu", "erro_mensagem", {"id_erro_mensagem", "chave", "mensagem"});
            mensagem({1, "ORA-02292", "Este registro possui dependentes e não pode ser excluído."});
            mensagem({2, "ORA-00001", "Já existe um registro com estes dados."});
            mensagem({3, "foreign key constraint",
                      "Este registro possui dependentes e não pode ser excluído.\nVerifique os lançamentos "
                      "ligados a ele."});
            mensagem({4, "UNIQUE constraint failed", "Já existe um registro com estes dados."});
            mensagem({5, "duplicate key value", "Já existe um registro com estes dados."});

            Inserter pendente(c, "kestu_fis", "inconsistencia_contabil_pendente",
                              {"codigo_empresa", "data", "chave", "especie", "documento", "descricao_erro"});
            pendente({1, firstDate, "CTB-0001", "NFE", "000123",
                      "Conta contábil não parametrizada para o CFOP 5101"});
            pendente({1, firstDate, "CTB-0002", "NFP", "004512", "Centro de custo inativo"});

            Inserter destino(c, "kestu_pec", "destino_abate",
                             {"id_destino_abate", "sigla", "descricao", "prioridade"});
            destino({1, "UE", "UNIÃO EUROPEIA", 1});
            destino({2, "CHN", "CHINA", 2});
            destino({3, "LST", "LISTA GERAL", 3});
            destino({4, "MI", "MERCADO INTERNO", 4});

            Inserter especie(c, "kestu_pec", "especie_gado", {"id_especie_gado", "descricao", "sexo"});
            for (const Category& k : kCategories)
                especie({k.id, k.description, k.sex});

            Inserter municipio(c, "kestu_pec", "municipio", {"id_municipio", "nome", "uf"});
            int municipality = 0;
            for (const Municipality& m : kMunicipalities)
                municipio({++municipality, QString::fromUtf8(m.name), m.uf});

            Inserter entidade(c, "kestu_ven", "entidade", {"id_entidade", "nome", "cpf_cnpj", "tipo"});
            for (int i = 1; i <= entities; ++i) {
                const QString name = kFirstNames[pick(0, int(kFirstNames.size()) - 1)] + u' ' +
                                     kLastNames[pick(0, int(kLastNames.size()) - 1)] + u' ' +
                                     kLastNames[pick(0, int(kLastNames.size()) - 1)];
                entidade({i, name, QStringLiteral("%1").arg(10000000000LL + i * 7919LL), "F"});
            }

            Inserter propriedade(
                c, "kestu_pec", "propriedade_rural",
                {"id_propriedade_rural", "nome", "id_municipio", "id_entidade_proprietario"});
            for (int i = 1; i <= farms; ++i)
                propriedade({i,
                             kFarms[(i - 1) % kFarms.size()] +
                                 (i > kFarms.size() ? QStringLiteral(" %1").arg((i - 1) / kFarms.size() + 1)
                                                    : QString()),
                             pick(1, municipalities), pick(1, entities)});

            Inserter curral(c, "kestu_pec", "curral", {"id_curral", "codigo_empresa", "numero"});
            for (int e = 1; e <= companies; ++e)
                for (int p = 1; p <= pensPerCompany; ++p)
                    curral({(e - 1) * pensPerCompany + p, e,
                            QStringLiteral("%1").arg(p, 2, 10, QLatin1Char('0'))});
        }

        Inserter ordem(c, "kestu_pec", "ordem_compra_gado",
                       {"id_ordem_compra_gado", "codigo_empresa", "numero", "data_compra",
                        "id_entidade_acessor", "id_entidade_proprietario", "id_propriedade_rural"});
        Inserter recebimento(
            c, "kestu_pec", "recebimento_gado",
            {"id_recebimento_gado", "id_ordem_compra_gado", "data_recebimento", "tempo_viagem", "placa"});
        Inserter item(c, "kestu_pec", "item_recebimento_gado",
                      {"id_item_recebimento_gado", "id_recebimento_gado", "id_especie_gado", "quantidade"});
        Inserter lote(c, "kestu_pec", "lote_abate",
                      {"id_lote_abate", "id_ordem_compra_gado", "data", "sequencia", "numero_lote",
                       "rastreado", "id_destino_abate", "id_entidade_pecuarista", "id_propriedade_rural"});
        Inserter lac(c, "kestu_pec", "lote_abate_curral",
                     {"id_lote_abate_curral", "id_lote_abate", "id_item_recebimento_gado", "id_curral",
                      "quantidade", "quantidade_morto", "quantidade_rejeitado", "quantidade_emergencia"});
        Inserter acerto(c, "kestu_pec", "acerto", {"id_acerto", "id_ordem_compra_gado", "data_acerto"});
        Inserter devolucao(c, "kestu_pec", "acerto_devolucao",
                           {"id_acerto_devolucao", "id_acerto", "id_especie_gado", "quantidade"});
        Inserter nf(c, "kestu_pec", "nota_fiscal_produtor",
                    {"id_nota_fiscal_produtor", "id_ordem_compra_gado", "numero", "serie", "data_emissao"});
        Inserter itemNf(
            c, "kestu_pec", "item_nota_fiscal_produtor",
            {"id_item_nota_fiscal_produtor", "id_nota_fiscal_produtor", "id_especie_gado", "quantidade"});
        Inserter gta(c, "kestu_pec", "gta", {"id_gta", "id_recebimento_gado", "numero", "serie", "uf"});
        Inserter dia(c, "kestu_pec", "dia", {"id_dia", "id_gta", "numero"});

        // Ids go on from those already there, so further days can be added to a database.
        enum { Ordem, Receb, Item, Lote, Lac, Acerto, Dev, Nf, ItemNf, Gta, Dia };
        const std::pair<const char*, const char*> keys[] = {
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
        int ids[12] = {};
        for (int k = Ordem; k <= Dia; ++k) {
            auto max = c.execute(QStringLiteral("SELECT coalesce(max(%1), 0) FROM kestu_pec.%2")
                                     .arg(QLatin1String(keys[k].second), QLatin1String(keys[k].first)),
                                 {});
            max->next();
            ids[k] = int(max->toInteger(0));
        }
        int lotsTotal = 0;
        // Male and female herds; bulls and veal calves now and then.
        const int males[] = {1, 4, 8};
        const int females[] = {2, 3};

        for (int day = 0; day < options.days; ++day) {
            const QDate date = firstDate.addDays(day);
            const int lotsToday = pick(options.minLotsPerDay, options.maxLotsPerDay);
            std::vector<int> perCompany(companies + 1, 0);
            std::vector<int> sequence(companies + 1, 0);
            for (int n = 0; n < lotsToday; ++n) {
                const int company = n % companies + 1;
                const int orderId = ++ids[Ordem];
                const bool hasAgent = chance(60);
                const bool hasOwner = chance(75);
                const int owner = pick(1, entities);
                ordem({orderId, company, 50000 + orderId, date.addDays(-pick(2, 10)),
                       hasAgent ? QVariant(pick(1, entities)) : QVariant(),
                       hasOwner ? QVariant(owner) : QVariant(),
                       chance(85) ? QVariant(pick(1, farms)) : QVariant()});

                // One or two deliveries; their items are the herd of the order.
                struct Placed {
                    int item;
                    int category;
                    int heads;
                };
                std::vector<Placed> items;
                const bool traced = chance(35);
                const int deliveries = chance(25) ? 2 : 1;
                for (int r = 0; r < deliveries; ++r) {
                    const int recId = ++ids[Receb];
                    recebimento({recId, orderId, date.addDays(-1), double(pick(4, 72)) / 4.0,
                                 QStringLiteral("KST%1").arg(1000 + recId % 9000)});
                    const int kinds = pick(1, 3);
                    for (int k = 0; k < kinds; ++k) {
                        int category;
                        const int roll = pick(1, 100);
                        if (roll <= 8)
                            category = 6; // veal calf
                        else if (roll <= 11)
                            category = 7;
                        else if (roll <= 16)
                            category = 5; // bull
                        else if (roll <= 58)
                            category = males[pick(0, 2)];
                        else
                            category = females[pick(0, 1)];
                        const int heads = pick(3, 38);
                        const int itemId = ++ids[Item];
                        item({itemId, recId, category, heads});
                        items.push_back({itemId, category, heads});
                    }
                    const int gtas = pick(1, 2);
                    for (int g = 0; g < gtas; ++g) {
                        const int gtaId = ++ids[Gta];
                        gta({gtaId, recId,
                             QStringLiteral("%1").arg(300000 + gtaId * 13 % 700000, 6, 10, QLatin1Char('0')),
                             "A", "TO"});
                        if (traced && g == 0)
                            for (int d = pick(1, 3); d > 0; --d)
                                dia({++ids[Dia], gtaId,
                                     QStringLiteral("BR%1").arg(ids[Dia] * 104729LL % 1000000000LL)});
                    }
                }

                const int lotId = ++ids[Lote];
                ++lotsTotal;
                const int lotNumber = ++perCompany[size_t(company)];
                const int roll = pick(1, 100);
                const QVariant destination = roll <= 12 ? QVariant()
                                                        : QVariant(roll <= 40   ? 1
                                                                   : roll <= 60 ? 2
                                                                   : roll <= 85 ? 3
                                                                                : 4);
                lote({lotId, orderId, date, ++sequence[size_t(company)] * 10 + pick(0, 9), lotNumber,
                      traced ? 1 : 0, destination, chance(50) ? QVariant(pick(1, entities)) : QVariant(),
                      chance(30) ? QVariant(pick(1, farms)) : QVariant()});
                for (const Placed& p : items) {
                    // A herd goes to one or two pens; a few animals die, are rejected or go to
                    // emergency slaughter on the way.
                    const int pens = p.heads > 20 ? 2 : 1;
                    int left = p.heads;
                    for (int k = 0; k < pens; ++k) {
                        const int heads = k + 1 == pens ? left : left / 2;
                        left -= heads;
                        const int dead = chance(5) ? 1 : 0;
                        const int rejected = chance(4) ? 1 : 0;
                        const int emergency = chance(3) ? 1 : 0;
                        const int alive = std::max(0, heads - dead - rejected - emergency);
                        lac({++ids[Lac], lotId, p.item,
                             (company - 1) * pensPerCompany + pick(1, pensPerCompany), alive, dead, rejected,
                             emergency});
                    }
                }
                // Producer invoice with the delivered herd.
                const int nfId = ++ids[Nf];
                nf({nfId, orderId, 1000 + nfId, "1", date.addDays(-2)});
                for (const Placed& p : items)
                    itemNf({++ids[ItemNf], nfId, p.category, p.heads});
                // Settlement with returns now and then.
                if (chance(20)) {
                    const int acertoId = ++ids[Acerto];
                    acerto({acertoId, orderId, date.addDays(1)});
                    const Placed& p = items[size_t(pick(0, int(items.size()) - 1))];
                    devolucao({++ids[Dev], acertoId, p.category, pick(1, 3)});
                }
            }
        }
        c.execute(QStringLiteral("COMMIT"), {});
        return DemoSummary{companies, lotsTotal, firstDate, firstDate.addDays(options.days - 1)};
    } catch (...) {
        try {
            c.execute(QStringLiteral("ROLLBACK"), {});
        } catch (...) {
        }
        throw;
    }
}

} // namespace kestu::host
