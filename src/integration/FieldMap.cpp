/*
 * Builds, hands out and frees five lists that tie dataset columns or JSON field names to a JSON
 * value type. The constant tables are the source; byColumn and byField turn them into
 * heap-allocated FieldMapList objects, whose pointers sit in one shared Lists object that the
 * accessors read. buildFieldMapLists must have run before an accessor gives a list.
 * releaseFieldMapLists ends the life of lists and entries, so pointers taken in between must not
 * be kept past it.
 */
#include "integration/FieldMap.h"

namespace kestu::integration {

namespace {

// A row for a list keyed by column. byColumn copies both names into the entry, so the JSON field
// name is found in the entry and not in the key.
struct ColumnEntry {
    const char* column; // the key; empty for a JSON field without a source column
    const char* field;
    TJSONTipoCampo type;
};

struct FieldEntry {
    const char* field; // the key; the entry itself carries no names
    TJSONTipoCampo type;
};

// The dates are strings on purpose: the registration API takes them as the dataset
// formats them.
const ColumnEntry BoletoFields[] = {
    {"LOCAL_PAGAMENTO", "TituloLocalPagamento", tpString},
    {"CONTA_CORRENTE_DEFAULT", "CedenteContaNumero", tpString},
    {"DIGITO_CONTA_CORRENTE_DEFAULT", "CedenteContaNumeroDV", tpString},
    {"ID_ESPECIE_COBRANCA", "CedenteConvenioNumero", tpString},
    {"CODIGO_BANCO", "CedenteContaCodigoBanco", tpString},
    {"CNPJ_CLIENTE", "SacadoCPFCNPJ", tpString},
    {"EMAIL_FINANCEIRO", "SacadoEmail", tpString},
    {"ENDERECO_NUMERO_PLUGBOLETO", "SacadoEnderecoNumero", tpString},
    {"BAIRRO", "SacadoEnderecoBairro", tpString},
    {"CEP", "SacadoEnderecoCep", tpString},
    {"CIDADE", "SacadoEnderecoCidade", tpString},
    {"COMPLEMENTO_CEDENTE", "SacadoEnderecoComplemento", tpString},
    {"ENDERECO", "SacadoEnderecoLogradouro", tpString},
    {"SacadoEnderecoPais", "SacadoEnderecoPais", tpString},
    {"UF", "SacadoEnderecoUf", tpString},
    {"NOME_CLIENTE", "SacadoNome", tpString},
    {"SacadoTelefone", "SacadoTelefone", tpString},
    {"SacadoCelular", "SacadoCelular", tpString},
    {"DATA_EMISSAO", "TituloDataEmissao", tpString},
    {"DATA_VENCIMENTO", "TituloDataVencimento", tpString},
    {"NUMERO_TITULO_BANCO", "TituloNossoNumero", tpString},
    {"NUMERO_TITULO", "TituloNumeroDocumento", tpString},
    {"VALOR", "TituloValor", tpMoney},
    {"ACEITE_COBRANCA", "TituloAceite", tpString},
    {"TituloDocEspecie", "TituloDocEspecie", tpString},
    {"", "TituloCodDesconto", tpString},
    {"DATA_DESCONTO", "TituloDataDesconto", tpString},
    {"DESCONTO", "TituloValorDescontoTaxa", tpString},
    {"", "TituloCodDesconto2", tpString},
    {"", "TituloDataDesconto2", tpString},
    {"", "TituloValorDescontoTaxa2", tpString},
    {"", "TituloCodigoJuros", tpString},
    {"", "TituloDataJuros", tpString},
    {"", "TituloValorJuros", tpString},
    {"TituloCodigoMulta", "TituloCodigoMulta", tpString},
    {"TituloDataMulta", "TituloDataMulta", tpString},
    {"MULTA", "TituloValorMultaTaxa", tpString},
    {"TituloCodProtesto", "TituloCodProtesto", tpString},
    {"DIAS_PROTESTO", "TituloPrazoProtesto", tpString},
    {"", "TituloCodBaixaDevolucao", tpString},
    {"", "TituloPrazoBaixa", tpString},
    {"", "TituloSacadorAvalista", tpString},
    {"", "TituloSacadorAvalistaEndereco", tpString},
    {"", "TituloSacadorAvalistaCidade", tpString},
    {"", "TituloSacadorAvalistaCEP", tpString},
    {"", "TituloSacadorAvalistaUF", tpString},
    {"", "TituloInscricaoSacadorAvalista", tpString},
    {"", "TituloEmissaoBoleto", tpString},
    {"", "TituloCategoria", tpString},
    {"", "TituloPostagemBoleto", tpString},
    {"", "TituloCodEmissaoBloqueto", tpString},
    {"", "TituloOutrosAcrescimos", tpString},
    {"", "TituloInformacoesAdicionais", tpString},
    {"", "TituloInstrucoes", tpString},
    {"", "TituloParcela", tpString},
    {"", "TituloVariacaoCarteira", tpString},
    {"", "TituloCodigoReferencia", tpString},
    {"", "TituloTipoCobranca", tpString},
};

const ColumnEntry ImpressaoFields[] = {
    {"TIPO_IMPRESSAO_PLUGBOLETO", "TipoImpressao", tpInteger},
};

const FieldEntry CedenteFields[] = {
    {"CedenteRazaoSocial", tpString},
    {"CedenteNomeFantasia", tpString},
    {"CedenteCPFCNPJ", tpString},
    {"CedenteEnderecoLogradouro", tpString},
    {"CedenteEnderecoNumero", tpString},
    {"CedenteEnderecoComplemento", tpString},
    {"CedenteEnderecoBairro", tpString},
    {"CedenteEnderecoCEP", tpString},
    {"CedenteEnderecoCidadeIBGE", tpString},
    {"CedenteTelefone", tpString},
    {"CedenteEmail", tpString},
};

const FieldEntry ContaFields[] = {
    {"ContaCodigoBanco", tpString},        {"ContaAgencia", tpString},
    {"ContaAgenciaDV", tpString},          {"ContaNumero", tpString},
    {"ContaNumeroDV", tpString},           {"ContaTipo", tpString},
    {"ContaCodigoBeneficiario", tpString}, {"ContaCodigoEmpresa", tpString},
    {"ContaValidacaoAtiva", tpBoolean},    {"ContaImpressaoAtualizada", tpBoolean},
};

// ConvenioApiId, ConvenioApiKey and ConvenioApiSecret name the credential fields of the
// request; their values never pass through this library.
const FieldEntry ConvenioFields[] = {
    {"ConvenioNumero", tpString},
    {"ConvenioDescricao", tpString},
    {"ConvenioCarteira", tpString},
    {"ConvenioEspecie", tpString},
    {"ConvenioPadraoCNAB", tpString},
    {"ConvenioReiniciarDiariamente", tpBoolean},
    {"ConvenioNumeroRemessa", tpString},
    {"ConvenioUtilizaVan", tpBoolean},
    {"Conta", tpInteger},
    {"ConvenioDensidaDeRemessa", tpInteger},
    {"ConvenioApiId", tpString},
    {"ConvenioApiKey", tpString},
    {"ConvenioApiSecret", tpString},
    {"ConvenioEstacao", tpString},
    {"ConvenioNossoNumeroBanco", tpBoolean},
};

// The lists live from the load to the unload of the library, which build and release them
// explicitly. Plain pointers: nothing of them is left to static destruction, which may run
// before the unload's release, and nothing stays allocated once they are released.
struct Lists {
    FieldMapList* boletoFields = nullptr;
    FieldMapList* impressaoFields = nullptr;
    FieldMapList* cedenteFields = nullptr;
    FieldMapList* contaFields = nullptr;
    FieldMapList* convenioFields = nullptr;
};
// constinit rules out a run-time initialiser, so the null pointers are in place before any static
// constructor runs. Lists built from such a constructor are therefore not overwritten by a later
// initialisation.
constinit Lists s_lists;
Lists& lists() {
    return s_lists;
}

// Rows are taken in table order and repeated keys are kept, so the list has one item per row.
// Until it is returned, the list belongs to a unique_ptr, which frees it if a later allocation
// throws.
template <size_t N> std::unique_ptr<FieldMapList> byColumn(const ColumnEntry (&entries)[N]) {
    auto list = std::make_unique<FieldMapList>();
    for (const ColumnEntry& e : entries) {
        const QString column = QString::fromLatin1(e.column);
        list->append(column,
                     std::make_unique<TDeDadosParaJSON>(column, QString::fromLatin1(e.field), e.type));
    }
    return list;
}

// Unlike in byColumn, both names in the entry stay null strings. The key is the one place that
// holds the JSON field name, so code that walks these lists must read key(i) for it.
template <size_t N> std::unique_ptr<FieldMapList> byField(const FieldEntry (&entries)[N]) {
    auto list = std::make_unique<FieldMapList>();
    for (const FieldEntry& e : entries)
        list->append(QString::fromLatin1(e.field),
                     std::make_unique<TDeDadosParaJSON>(QString(), QString(), e.type));
    return list;
}

// Takes the pointer by reference so that it can reset the caller's slot. A null slot gives 0,
// which makes a repeated release do nothing.
int release(FieldMapList*& list) {
    if (!list)
        return 0;
    // Cleared before the delete because the destructor, which clears as well, cannot report the
    // count; by then it finds an empty list.
    const int freed = list->clear();
    delete std::exchange(list, nullptr);
    return freed;
}

} // namespace

FieldMapList::~FieldMapList() {
    clear();
}

// Ownership passes from the unique_ptr to the raw pointer in m_items; from here on clear() is what
// deletes the entry.
void FieldMapList::append(const QString& key, std::unique_ptr<TDeDadosParaJSON> entry) {
    m_items.append({key, entry.release()});
}

// Scans from the front with a case-sensitive comparison. Where several items share a key, the
// later ones can be reached by index but not through this method.
qsizetype FieldMapList::indexOf(const QString& key) const {
    for (qsizetype i = 0; i < m_items.size(); ++i) {
        if (m_items.at(i).first == key)
            return i;
    }
    return -1;
}

int FieldMapList::clear() {
    // Entries are freed one by one in item order; an entry's destructor cannot throw, so
    // the release always runs to the end.
    int freed = 0;
    // The pointer is taken out of the item before its entry is deleted, so m_items holds null and
    // not a dangling pointer while the loop goes on.
    for (auto& item : m_items) {
        std::unique_ptr<TDeDadosParaJSON> entry(std::exchange(item.second, nullptr));
        entry.reset();
        ++freed;
    }
    // Without this the emptied pairs would stay, and a second clear() would count their null
    // pointers as freed entries.
    m_items.clear();
    return freed;
}

// This and the four accessors below lend the stored pointer: a caller must not delete it and must
// fetch it again after a rebuild, which frees the old list.
FieldMapList* CamposBoleto() {
    return lists().boletoFields;
}

FieldMapList* CamposImpressao() {
    return lists().impressaoFields;
}

FieldMapList* CamposCedente() {
    return lists().cedenteFields;
}

FieldMapList* CamposConta() {
    return lists().contaFields;
}

FieldMapList* CamposConvenio() {
    return lists().convenioFields;
}

// A list is stored as soon as it is complete. If a later one throws, the earlier ones stay in
// their slots and the rest remain null, a state that releaseFieldMapLists can take apart.
void buildFieldMapLists() {
    releaseFieldMapLists();
    lists().boletoFields = byColumn(BoletoFields).release();
    lists().impressaoFields = byColumn(ImpressaoFields).release();
    lists().cedenteFields = byField(CedenteFields).release();
    lists().contaFields = byField(ContaFields).release();
    lists().convenioFields = byField(ConvenioFields).release();
}

// The sum covers entries, not lists. After a build with no later changes it is 58 + 1 + 11 + 10 +
// 15 = 95, and a second call gives 0.
int releaseFieldMapLists() {
    int freed = release(lists().boletoFields);
    freed += release(lists().impressaoFields);
    freed += release(lists().cedenteFields);
    freed += release(lists().contaFields);
    freed += release(lists().convenioFields);
    return freed;
}

} // namespace kestu::integration
