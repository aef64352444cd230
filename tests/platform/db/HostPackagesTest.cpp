// The host database's package routines behave the same on both backends.

#include "support/TestDatabase.h"

#include <gtest/gtest.h>

using namespace kestu;
using test::Backend;
using test::TestDatabase;

namespace {

// Lot 500 and its order 10 disagree on purpose: the lot names owner 1 and farm 2, the order owner
// 2 and farm 1, so a routine that reads the wrong row returns the other name. Order 11 and lot 501
// leave both null for the no-result cases. Pen 1 and permit number 000222 each occur twice under
// lot 500 and order 10, which shows whether duplicates are dropped.
const char* kFixture = R"(
insert into kestu_ven.entidade (id_entidade, nome) values (1, 'DONO DO LOTE'), (2, 'DONO DA ORDEM');
insert into kestu_pec.municipio (id_municipio, nome, uf) values (1, 'ARAGUAÍNA', 'TO');
insert into kestu_pec.propriedade_rural (id_propriedade_rural, nome, id_municipio)
     values (1, 'FAZENDA A', 1), (2, 'FAZENDA B', 1);
insert into kestu_fis.empresa (codigo_empresa, razao_social) values (1, 'E');
insert into kestu_pec.ordem_compra_gado (id_ordem_compra_gado, codigo_empresa, id_entidade_proprietario, id_propriedade_rural)
     values (10, 1, 2, 1), (11, 1, null, null);
insert into kestu_pec.recebimento_gado (id_recebimento_gado, id_ordem_compra_gado) values (100, 10), (101, 10);
insert into kestu_pec.especie_gado (id_especie_gado, descricao, sexo) values (1, 'BOI', 'M');
insert into kestu_pec.item_recebimento_gado (id_item_recebimento_gado, id_recebimento_gado, id_especie_gado, quantidade)
     values (1000, 100, 1, 5), (1001, 101, 1, 5);
insert into kestu_pec.curral (id_curral, codigo_empresa, numero) values (1, 1, '10'), (2, 1, '02'), (3, 1, 'B1');
insert into kestu_pec.lote_abate (id_lote_abate, id_ordem_compra_gado, data, id_entidade_pecuarista, id_propriedade_rural)
     values (500, 10, '2026-12-15', 1, 2), (501, 11, '2026-12-15', null, null);
insert into kestu_pec.lote_abate_curral (id_lote_abate_curral, id_lote_abate, id_item_recebimento_gado, id_curral, quantidade)
     values (1, 500, 1000, 1, 3), (2, 500, 1000, 2, 2), (3, 500, 1001, 1, 5), (4, 500, 1001, 3, 1);
insert into kestu_pec.gta (id_gta, id_recebimento_gado, numero) values (1, 100, '000222'), (2, 101, '000111'), (3, 101, '000222');
insert into kestu.erro_mensagem (id_erro_mensagem, chave, mensagem) values (1, 'ORA-02292', 'Tem dependentes'), (2, 'ORA-0229', 'curta');
insert into kestu_fis.inconsistencia_contabil_pendente (codigo_empresa, data, chave, especie, documento, descricao_erro)
     values (1, '2026-12-15', 'K1', 'NFE', '1', 'conta'), (1, '2026-12-15', 'K2', 'NFE', '2', 'centro');
)";

// Each test runs with its own fixture object, so SetUp builds a TestDatabase and loads the rows
// again; the counts in the tests rely on starting from exactly those rows.
class HostPackagesTest : public ::testing::TestWithParam<Backend> {
protected:
    void SetUp() override {
        host = std::make_unique<TestDatabase>(GetParam());
        // The fixture holds accented text (ARAGUAÍNA), so it has to be decoded as UTF-8 for the
        // comparison with the expected municipality to hold.
        host->exec(QString::fromUtf8(kFixture));
        connection = host->connect();
    }

    // Calls a routine named as in PostgreSQL ("pkg.routine"); SQLite spells it "pkg_routine".
    QVariant call(const QString& routine, const QString& arguments = {}) {
        // For example, pkg_erro.mensagem_erro is called as pkg_erro_mensagem_erro on SQLite.
        QString name = routine;
        if (GetParam() == Backend::Sqlite)
            name.replace(u'.', u'_');
        // The arguments become part of the SQL text and are not bound, so a string argument must
        // bring its own quotes, as 'no key here' does in the cases below. Routines called only for
        // their effect also go through this select, and their result is ignored.
        auto cursor = connection->execute(QStringLiteral("select %1(%2)").arg(name, arguments), {});
        // An ASSERT macro returns without a value on failure, which does not compile in a function
        // returning QVariant, hence EXPECT.
        EXPECT_TRUE(cursor->next());
        return cursor->value(0);
    }

    // Members are destroyed in reverse order, so the connection closes before the database it
    // belongs to goes away; keep host declared first.
    std::unique_ptr<TestDatabase> host;
    std::unique_ptr<db::Connection> connection;
};

TEST_P(HostPackagesTest, LotRoutinesJoinTheHostsTables) {
    struct Case {
        const char* routine;
        const char* argument;
        // An invalid QVariant stands for an SQL null.
        QVariant expected;
    };
    // Arguments 500 and 501 are lot ids, 10 and 11 are order ids. Pens sort as text, so 02
    // precedes 10 and B1 comes last. Both ORA-02292 and its prefix ORA-0229 occur in the raw error
    // text, and the longer one must supply the message.
    const Case cases[] = {
        {"pkg_lote_abate.nome_pecuarista_lote", "500", QStringLiteral("DONO DO LOTE")},
        {"pkg_lote_abate.nome_pecuarista_lote", "501", QVariant()},
        {"pkg_lote_abate.nome_pecuarista", "10", QStringLiteral("DONO DA ORDEM")},
        {"pkg_lote_abate.nome_pecuarista", "11", QVariant()},
        // the lot's own farm comes before its order's
        {"pkg_lote_abate.propriedade_rural_municipio", "500", QStringLiteral("FAZENDA B - ARAGUAÍNA")},
        {"pkg_lote_abate.propriedade_rural_municipio", "501", QVariant()},
        {"pkg_lote_abate.propriedade_rural_uf", "500", QStringLiteral("TO")},
        {"pkg_lote_abate.propriedade_rural", "10", QStringLiteral("FAZENDA A")},
        {"pkg_lote_abate.propriedade_rural_lote", "500", QStringLiteral("FAZENDA B")},
        {"pkg_lote_abate.propriedade_rural_lote", "501", QVariant()},
        // pens and permits: each once, in order
        {"pkg_lote_abate.currais", "500", QStringLiteral("02, 10, B1")},
        {"pkg_lote_abate.currais", "501", QVariant()},
        {"pkg_registro_abate.gtas", "10", QStringLiteral("000111, 000222")},
        {"pkg_registro_abate.gtas", "11", QVariant()},
        // the longest key found in the raw text wins; no key gives the raw text back
        {"pkg_erro.mensagem_erro", "'ORA-02292: integrity constraint violated'",
         QStringLiteral("Tem dependentes")},
        {"pkg_erro.mensagem_erro", "'no key here'", QStringLiteral("no key here")},
    };
    for (const Case& c : cases) {
        const QVariant got = call(QString::fromLatin1(c.routine), QString::fromLatin1(c.argument));
        // Validity is compared first because a null and an empty string both give an empty
        // toString(), so the text comparison alone would not tell them apart.
        EXPECT_EQ(got.isValid(), c.expected.isValid()) << c.routine << "(" << c.argument << ")";
        if (c.expected.isValid()) {
            EXPECT_EQ(got.toString(), c.expected.toString()) << c.routine << "(" << c.argument << ")";
        }
    }
}

TEST_P(HostPackagesTest, CompanyAndDateFormatArePerSession) {
    EXPECT_FALSE(call(QStringLiteral("pkg_kestu.get_empresa")).isValid());
    call(QStringLiteral("pkg_kestu.set_empresa"), QStringLiteral("3"));
    EXPECT_EQ(call(QStringLiteral("pkg_kestu.get_empresa")).toInt(), 3);

    // The first session stays open with company 3 while this one connects, so a value stored per
    // database would show up here.
    auto other = host->connect();
    // call() only uses the fixture's own connection, so the query for the second session is
    // spelled out for each backend.
    const QString get = GetParam() == Backend::Sqlite ? QStringLiteral("select pkg_kestu_get_empresa()")
                                                      : QStringLiteral("select pkg_kestu.get_empresa()");
    auto cursor = other->execute(get, {});
    ASSERT_TRUE(cursor->next());
    EXPECT_TRUE(cursor->isNull(0)) << "another session has its own company";

    // SQLite has no date type and takes the day as ISO text, while PostgreSQL gets a typed date
    // literal.
    const QString date =
        GetParam() == Backend::Sqlite ? QStringLiteral("'2026-12-05'") : QStringLiteral("date '2026-12-05'");
    // The same date is read before and after the format is set. Day 5 and month 12 differ, so a
    // swapped order would give 12/05/2026 and fail.
    EXPECT_EQ(call(QStringLiteral("kestu.date_text"), date).toString(), QStringLiteral("2026-12-05"));
    call(QStringLiteral("kestu.set_nls_parameters"));
    EXPECT_EQ(call(QStringLiteral("kestu.date_text"), date).toString(), QStringLiteral("05/12/2026"));
}

TEST_P(HostPackagesTest, InconsistenciesAreRecordedThenReset) {
    // Both pending rows, K1 and K2, must be recorded; reading K2's description then shows that it
    // kept its own text, not K1's.
    call(QStringLiteral("pkg_inconsistencia_contabil.grava_inconsistencia"));
    EXPECT_EQ(host->scalar(QStringLiteral("select count(*) from kestu_fis.inconsistencia_contabilizacao")),
              QStringLiteral("2"));
    EXPECT_EQ(host->scalar(QStringLiteral(
                  "select descricao_erro from kestu_fis.inconsistencia_contabilizacao where chave = 'K2'")),
              QStringLiteral("centro"));
    // The reset empties the pending table only: the two rows already recorded must still be there
    // afterwards.
    call(QStringLiteral("pkg_inconsistencia_contabil.zera_inconsistencia"));
    EXPECT_EQ(host->scalar(QStringLiteral("select count(*) from kestu_fis.inconsistencia_contabil_pendente")),
              QStringLiteral("0"));
    EXPECT_EQ(host->scalar(QStringLiteral("select count(*) from kestu_fis.inconsistencia_contabilizacao")),
              QStringLiteral("2"));
}

KESTU_ON_BOTH_BACKENDS(HostPackagesTest);

} // namespace
