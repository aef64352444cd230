/*
 * Queues INSERT statements as text and sends them to the database in one batch. Row ids come from
 * a counter kept here rather than from the database, so an id returned by one call can go into
 * later calls before a single row exists. A chain runs from purchase order to receipt to item, and
 * from order to lot, with placement joining a lot to an item. Statements run in the order queued,
 * parents ahead of children, and nothing reaches the database until commit().
 */
#include "LotFixture.h"

namespace kestu::test {

namespace {
// The result goes into the SQL unquoted, so an absent value becomes the keyword null and not a
// string.
QString opt(const std::optional<int>& v) {
    return v ? QString::number(*v) : QStringLiteral("null");
}
// QString::number writes a decimal point whatever the locale, so 6.5 stays one SQL value; a
// decimal comma would split it into two.
QString optD(const std::optional<double>& v) {
    return v ? QString::number(*v) : QStringLiteral("null");
}
} // namespace

// Only a reference is kept, so the database must outlive the fixture.
LotFixture::LotFixture(const TestDatabase& db)
    : m_db(db) {}

// The ids here are fixed and far below 1001, the first one the counter hands out. The category ids
// must match the Category enum, whose values item(), returned() and invoiced() write as they are.
void LotFixture::standardCatalogue() {
    m_sql << QStringLiteral(
                 "insert into kestu_fis.empresa (codigo_empresa, razao_social, cidade, uf, sif) values "
                 "(1, 'PLANTA UM LTDA', 'GURUPI', 'TO', '1940'), (2, 'PLANTA DOIS S/A', 'REDENÇÃO', 'PA', "
                 "'4507')")
          << QStringLiteral(
                 "insert into kestu_pec.destino_abate (id_destino_abate, sigla, prioridade) values "
                 "(1, 'UE', 1), (2, 'CHN', 2), (3, 'LST', 3)")
          << QStringLiteral("insert into kestu_pec.especie_gado (id_especie_gado, descricao, sexo) values "
                            "(1, 'BOI', 'M'), (2, 'NOVILHO', 'M'), (3, 'TOURO', 'M'), (4, 'VITELO', 'M'), "
                            "(11, 'VACA', 'F'), (12, 'NOVILHA', 'F'), (13, 'VITELO FEMEA', 'F')");
    QStringList entities;
    for (int i = 1; i <= 9; ++i)
        entities << QStringLiteral("(%1, 'ENTIDADE %1')").arg(i);
    m_sql << QStringLiteral("insert into kestu_ven.entidade (id_entidade, nome) values ") +
                 entities.join(u',');
}

int LotFixture::order(const Order& o) {
    const int id = ++m_next;
    m_sql << QStringLiteral("insert into kestu_pec.ordem_compra_gado (id_ordem_compra_gado, codigo_empresa, "
                            "id_entidade_acessor, id_entidade_proprietario) values (%1, %2, %3, %4)")
                 .arg(id)
                 .arg(o.company)
                 .arg(opt(o.agent), opt(o.owner));
    return id;
}

int LotFixture::receipt(int order, std::optional<double> travelHours) {
    const int id = ++m_next;
    m_sql << QStringLiteral(
                 "insert into kestu_pec.recebimento_gado (id_recebimento_gado, id_ordem_compra_gado, "
                 "tempo_viagem) values (%1, %2, %3)")
                 .arg(id)
                 .arg(order)
                 .arg(optD(travelHours));
    return id;
}

int LotFixture::item(int receipt, int category, int heads) {
    const int id = ++m_next;
    m_sql << QStringLiteral("insert into kestu_pec.item_recebimento_gado (id_item_recebimento_gado, "
                            "id_recebimento_gado, id_especie_gado, quantidade) values (%1, %2, %3, %4)")
                 .arg(id)
                 .arg(receipt)
                 .arg(category)
                 .arg(heads);
    return id;
}

// Setting traced writes only the lot's own flag; the permit and document rows come from trace() on
// a receipt.
int LotFixture::lot(const Lot& l) {
    const int id = ++m_next;
    m_sql << QStringLiteral(
                 "insert into kestu_pec.lote_abate (id_lote_abate, id_ordem_compra_gado, data, sequencia, "
                 "numero_lote, rastreado, id_destino_abate, id_entidade_pecuarista) values "
                 "(%1, %2, '%3', %4, %5, %6, %7, %8)")
                 .arg(id)
                 .arg(l.order)
                 .arg(l.date.toString(Qt::ISODate))
                 .arg(l.sequence)
                 .arg(l.number)
                 .arg(l.traced)
                 .arg(opt(l.destination), opt(l.owner));
    return id;
}

// The counts are not checked against the item's heads, so a test can place 0 of 2 delivered cows.
void LotFixture::place(int lot, int item, int alive, int dead, int rejected, int emergency) {
    m_sql << QStringLiteral("insert into kestu_pec.lote_abate_curral (id_lote_abate_curral, id_lote_abate, "
                            "id_item_recebimento_gado, quantidade, quantidade_morto, quantidade_rejeitado, "
                            "quantidade_emergencia) values (%1, %2, %3, %4, %5, %6, %7)")
                 .arg(++m_next)
                 .arg(lot)
                 .arg(item)
                 .arg(alive)
                 .arg(dead)
                 .arg(rejected)
                 .arg(emergency);
}

// Returns hang on the purchase order, not on a lot. Each call adds its own settlement, so two
// categories returned for one order give two acerto rows.
void LotFixture::returned(int order, int category, int heads) {
    const int acerto = ++m_next;
    m_sql << QStringLiteral("insert into kestu_pec.acerto (id_acerto, id_ordem_compra_gado) values (%1, %2)")
                 .arg(acerto)
                 .arg(order)
          << QStringLiteral(
                 "insert into kestu_pec.acerto_devolucao (id_acerto_devolucao, id_acerto, id_especie_gado, "
                 "quantidade) values (%1, %2, %3, %4)")
                 .arg(++m_next)
                 .arg(acerto)
                 .arg(category)
                 .arg(heads);
}

void LotFixture::invoiced(int order, int category, int heads) {
    const int nf = ++m_next;
    m_sql << QStringLiteral(
                 "insert into kestu_pec.nota_fiscal_produtor (id_nota_fiscal_produtor, id_ordem_compra_gado) "
                 "values (%1, %2)")
                 .arg(nf)
                 .arg(order)
          << QStringLiteral("insert into kestu_pec.item_nota_fiscal_produtor (id_item_nota_fiscal_produtor, "
                            "id_nota_fiscal_produtor, id_especie_gado, quantidade) values (%1, %2, %3, %4)")
                 .arg(++m_next)
                 .arg(nf)
                 .arg(category)
                 .arg(heads);
}

// The permit's id doubles as its number, which keeps numbers distinct: id 1007 gives '1007', and
// the document after it 'BR1008'.
void LotFixture::trace(int receipt) {
    const int gta = ++m_next;
    m_sql << QStringLiteral(
                 "insert into kestu_pec.gta (id_gta, id_recebimento_gado, numero) values (%1, %2, '%1')")
                 .arg(gta)
                 .arg(receipt)
          << QStringLiteral("insert into kestu_pec.dia (id_dia, id_gta, numero) values (%1, %2, 'BR%1')")
                 .arg(++m_next)
                 .arg(gta);
}

// Zero or fewer rows queue nothing.
void LotFixture::config(int rows) {
    for (int i = 0; i < rows; ++i)
        m_sql << QStringLiteral("insert into kestu.config_kestu (id_config_kestu, chave) values (%1, 'K%1')")
                     .arg(++m_next);
}

// May be called repeatedly: the counter is not reset, so a later batch continues with unused ids.
// With nothing queued, the text sent is a lone semicolon.
void LotFixture::commit() {
    m_db.exec(m_sql.join(QStringLiteral(";\n")) + u';');
    m_sql.clear();
}

} // namespace kestu::test
