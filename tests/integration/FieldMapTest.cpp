/*
 * Checks the five field map lists in memory: their sizes, order, keys and types, and how they are
 * built and released. The accessors such as CamposBoleto() return pointers to shared lists that
 * exist between buildFieldMapLists() and releaseFieldMapLists() and are null after a release. The
 * fixture makes that pair of calls around each content test, while the lifecycle test makes them
 * itself, directly and through initializeUnits() and finalizeUnits().
 */
#include "integration/FieldMap.h"
#include "integration/IntegrationUnits.h"
#include "platform/soap/InvokableRegistry.h"

#include <gtest/gtest.h>

using namespace kestu::integration;

namespace {

// Fetch the lists inside a test and do not keep the pointers, as TearDown releases what they point
// to.
class FieldMapTest : public ::testing::Test {
protected:
    void SetUp() override { buildFieldMapLists(); }
    void TearDown() override { releaseFieldMapLists(); }
};

} // namespace

TEST_F(FieldMapTest, ListsHoldTheirEntriesInOrder) {
    const struct {
        FieldMapList* list;
        qsizetype count;
        const char* firstKey;
        const char* lastKey;
    } lists[] = {
        {CamposBoleto(), 58, "LOCAL_PAGAMENTO", ""},
        {CamposImpressao(), 1, "TIPO_IMPRESSAO_PLUGBOLETO", "TIPO_IMPRESSAO_PLUGBOLETO"},
        {CamposCedente(), 11, "CedenteRazaoSocial", "CedenteEmail"},
        {CamposConta(), 10, "ContaCodigoBanco", "ContaImpressaoAtualizada"},
        {CamposConvenio(), 15, "ConvenioNumero", "ConvenioNossoNumeroBanco"},
    };
    // The first and last keys together with the count catch an entry that was added, lost or moved
    // at either end. The last key of the first list is empty because its closing entries have no
    // source column.
    for (const auto& l : lists) {
        ASSERT_NE(l.list, nullptr);
        ASSERT_EQ(l.list->count(), l.count) << l.firstKey;
        EXPECT_EQ(l.list->key(0), QLatin1String(l.firstKey));
        EXPECT_EQ(l.list->key(l.count - 1), QLatin1String(l.lastKey));
    }
    const FieldMapList& boleto = *CamposBoleto();
    // 57 is the last position of 58. The entry is reached by position because its key is empty and
    // would not identify it.
    EXPECT_EQ(boleto.entry(57)->NomeColunaAPI(), QStringLiteral("TituloTipoCobranca"));
    EXPECT_EQ(CamposImpressao()->entry(0)->NomeColunaAPI(), QStringLiteral("TipoImpressao"));
    EXPECT_EQ(CamposImpressao()->entry(0)->TipoDoCampoJSON(), tpInteger);

    // Keyed by JSON field: both names empty, only the type.
    const struct {
        FieldMapList* list;
        const char* key;
        TJSONTipoCampo type;
    } byField[] = {
        {CamposCedente(), "CedenteEmail", tpString},
        {CamposConta(), "ContaValidacaoAtiva", tpBoolean},
        {CamposConvenio(), "Conta", tpInteger},
        {CamposConvenio(), "ConvenioDensidaDeRemessa", tpInteger},
        {CamposConvenio(), "ConvenioApiSecret", tpString},
        {CamposConvenio(), "ConvenioNossoNumeroBanco", tpBoolean},
    };
    for (const auto& f : byField) {
        // The check that follows stops the test before a negative result is used as a position.
        const qsizetype i = f.list->indexOf(QLatin1String(f.key));
        ASSERT_GE(i, 0) << f.key;
        EXPECT_EQ(f.list->entry(i)->TipoDoCampoJSON(), f.type) << f.key;
        EXPECT_TRUE(f.list->entry(i)->NomeColunaDataSet().isEmpty()) << f.key;
        EXPECT_TRUE(f.list->entry(i)->NomeColunaAPI().isEmpty()) << f.key;
    }
}

TEST_F(FieldMapTest, BoletoEntriesWithoutSourceColumnAndTheirTypes) {
    const FieldMapList& boleto = *CamposBoleto();
    // An empty key finds the first of the fields without a source column.
    const qsizetype first = boleto.indexOf(QString());
    // Positions 0 to 24 all have a column, so the first empty key is found at 25.
    ASSERT_EQ(first, 25);
    EXPECT_EQ(boleto.entry(first)->NomeColunaAPI(), QStringLiteral("TituloCodDesconto"));

    int withoutColumn = 0;
    QStringList money;
    for (qsizetype i = 0; i < boleto.count(); ++i) {
        const TDeDadosParaJSON* e = boleto.entry(i);
        // The key and the column name stored in the entry must agree, empty ones included.
        EXPECT_EQ(e->NomeColunaDataSet(), boleto.key(i)) << i;
        EXPECT_FALSE(e->NomeColunaAPI().isEmpty()) << i;
        withoutColumn += boleto.key(i).isEmpty() ? 1 : 0;
        if (e->TipoDoCampoJSON() == tpMoney)
            money << e->NomeColunaAPI();
        else
            EXPECT_EQ(e->TipoDoCampoJSON(), tpString) << boleto.key(i).toStdString();
    }
    // Of the 58 entries 26 have no column, which leaves 32 that do.
    EXPECT_EQ(withoutColumn, 26);
    EXPECT_EQ(money, QStringList{QStringLiteral("TituloValor")});
    // The loop above already covers these; naming them records that dates travel as text.
    for (const char* date : {"DATA_EMISSAO", "DATA_VENCIMENTO", "DATA_DESCONTO"})
        EXPECT_EQ(boleto.entry(boleto.indexOf(QLatin1String(date)))->TipoDoCampoJSON(), tpString) << date;
    // Columns named like their JSON fields are expected under that exact name.
    const qsizetype pais = boleto.indexOf(QStringLiteral("SacadoEnderecoPais"));
    ASSERT_GE(pais, 0);
    EXPECT_EQ(boleto.entry(pais)->NomeColunaAPI(), QStringLiteral("SacadoEnderecoPais"));
}

TEST(FieldMapLifecycle, UnloadFreesEveryEntryOnceAndASecondUnloadFreesNothing) {
    // Clears whatever an earlier test in the same process may have left, so that the next call
    // starts from nothing.
    releaseFieldMapLists();
    EXPECT_EQ(releaseFieldMapLists(), 0) << "lists never built are skipped";
    buildFieldMapLists();
    buildFieldMapLists(); // a second build replaces the first without leaking it
    // The return value is the number of entries freed: 95 for one build. A second build that added
    // to the first would give 190.
    EXPECT_EQ(releaseFieldMapLists(), 58 + 1 + 11 + 10 + 15);
    for (FieldMapList* list :
         {CamposBoleto(), CamposImpressao(), CamposCedente(), CamposConta(), CamposConvenio()})
        EXPECT_EQ(list, nullptr);
    EXPECT_EQ(releaseFieldMapLists(), 0);

    // Loading the units also builds the lists, and finalizing them releases the lists again, so
    // the explicit release below finds nothing to free.
    initializeUnits();
    ASSERT_NE(CamposBoleto(), nullptr);
    finalizeUnits();
    EXPECT_EQ(CamposBoleto(), nullptr);
    // Finalizing twice must do no harm.
    finalizeUnits();
    EXPECT_EQ(releaseFieldMapLists(), 0);
    // This test has no fixture to tidy up after initializeUnits(), so it clears the registries
    // itself for the tests that follow.
    kestu::soap::clearRegistries();
}
