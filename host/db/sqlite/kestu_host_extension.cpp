// The host database's package routines for SQLite, as a loadable extension.
//
// A routine SCHEMA.PKG.ROUTINE of the host is the SQL function pkg_routine here (a routine of a
// schema without package is schema_routine). Session state (current company, date format) is
// per connection, as a database session's is. Routines that read tables keep their prepared
// statements per connection; the connection's owner finalizes every statement before closing
// (sqlite3_next_stmt), so the state's destructor only frees memory.

#include <sqlite3ext.h>
SQLITE_EXTENSION_INIT1

#include <cstring>
#include <string>
#include <vector>

namespace {

enum class Kind {
    Scalar, // the first column of the first row, or null
    Join,   // the first column of every row, joined with ", "; null when there are none
    Exec,   // runs the statement; returns null
};

struct TableRoutine {
    const char* name;
    int arguments;
    Kind kind;
    const char* sql;
};

// The lot's farm is its own, else its purchase order's.
constexpr const char* kLotFarm =
    "  FROM lote_abate l"
    "  JOIN ordem_compra_gado o ON o.id_ordem_compra_gado = l.id_ordem_compra_gado"
    "  JOIN propriedade_rural p"
    "    ON p.id_propriedade_rural = coalesce(l.id_propriedade_rural, o.id_propriedade_rural)"
    "  JOIN municipio m ON m.id_municipio = p.id_municipio"
    " WHERE l.id_lote_abate = ?1";

const std::vector<TableRoutine>& tableRoutines() {
    static const std::vector<TableRoutine> routines{
        {"pkg_erro_mensagem_erro", 1, Kind::Scalar,
         "SELECT coalesce((SELECT m.mensagem FROM erro_mensagem m WHERE instr(?1, m.chave) > 0"
         "                  ORDER BY length(m.chave) DESC, m.id_erro_mensagem LIMIT 1), ?1)"},
        {"pkg_inconsistencia_contabil_grava_inconsistencia", 0, Kind::Exec,
         "INSERT INTO inconsistencia_contabilizacao"
         "       (codigo_empresa, data, chave, especie, documento, descricao_erro)"
         "SELECT codigo_empresa, data, chave, especie, documento, descricao_erro"
         "  FROM inconsistencia_contabil_pendente ORDER BY id_pendente"},
        {"pkg_inconsistencia_contabil_zera_inconsistencia", 0, Kind::Exec,
         "DELETE FROM inconsistencia_contabil_pendente"},
        {"pkg_lote_abate_nome_pecuarista_lote", 1, Kind::Scalar,
         "SELECT e.nome FROM lote_abate l JOIN entidade e ON e.id_entidade = l.id_entidade_pecuarista"
         " WHERE l.id_lote_abate = ?1"},
        {"pkg_lote_abate_nome_pecuarista", 1, Kind::Scalar,
         "SELECT e.nome FROM ordem_compra_gado o JOIN entidade e ON e.id_entidade = "
         "o.id_entidade_proprietario"
         " WHERE o.id_ordem_compra_gado = ?1"},
        {"pkg_lote_abate_propriedade_rural_municipio", 1, Kind::Scalar, nullptr}, // built below
        {"pkg_lote_abate_propriedade_rural_uf", 1, Kind::Scalar, nullptr},
        {"pkg_lote_abate_propriedade_rural", 1, Kind::Scalar,
         "SELECT p.nome FROM ordem_compra_gado o"
         "  JOIN propriedade_rural p ON p.id_propriedade_rural = o.id_propriedade_rural"
         " WHERE o.id_ordem_compra_gado = ?1"},
        {"pkg_lote_abate_propriedade_rural_lote", 1, Kind::Scalar,
         "SELECT p.nome FROM lote_abate l"
         "  JOIN propriedade_rural p ON p.id_propriedade_rural = l.id_propriedade_rural"
         " WHERE l.id_lote_abate = ?1"},
        {"pkg_lote_abate_currais", 1, Kind::Join,
         "SELECT DISTINCT c.numero FROM lote_abate_curral lac JOIN curral c ON c.id_curral = lac.id_curral"
         " WHERE lac.id_lote_abate = ?1 ORDER BY c.numero"},
        {"pkg_registro_abate_gtas", 1, Kind::Join,
         "SELECT DISTINCT g.numero FROM recebimento_gado r JOIN gta g ON g.id_recebimento_gado = "
         "r.id_recebimento_gado"
         " WHERE r.id_ordem_compra_gado = ?1 ORDER BY g.numero"},
    };
    return routines;
}

std::string routineSql(const TableRoutine& r) {
    if (r.sql)
        return r.sql;
    if (std::strcmp(r.name, "pkg_lote_abate_propriedade_rural_municipio") == 0)
        return std::string("SELECT p.nome || ' - ' || m.nome") + kLotFarm;
    return std::string("SELECT m.uf") + kLotFarm;
}

struct Session {
    bool hasCompany = false;
    double company = 0;
    bool brazilianDates = false;           // date text DD/MM/YYYY after kestu_set_nls_parameters
    std::vector<sqlite3_stmt*> statements; // one per table routine, prepared on first use
    char key[33] = {};                     // the connection's own random key, in hex
};

struct Bound {
    Session* session;
    size_t routine;
};

void runTableRoutine(sqlite3_context* ctx, int argc, sqlite3_value** argv) {
    auto* bound = static_cast<Bound*>(sqlite3_user_data(ctx));
    const TableRoutine& routine = tableRoutines()[bound->routine];
    sqlite3_stmt*& stmt = bound->session->statements[bound->routine];
    sqlite3* db = sqlite3_context_db_handle(ctx);
    if (!stmt) {
        const std::string sql = routineSql(routine);
        if (sqlite3_prepare_v3(db, sql.c_str(), -1, SQLITE_PREPARE_PERSISTENT, &stmt, nullptr) != SQLITE_OK) {
            sqlite3_result_error(ctx, sqlite3_errmsg(db), -1);
            stmt = nullptr;
            return;
        }
    }
    sqlite3_reset(stmt);
    sqlite3_clear_bindings(stmt);
    for (int i = 0; i < argc; ++i)
        sqlite3_bind_value(stmt, i + 1, argv[i]);

    std::string joined;
    bool any = false;
    int rc;
    while ((rc = sqlite3_step(stmt)) == SQLITE_ROW) {
        if (routine.kind == Kind::Scalar) {
            sqlite3_result_value(ctx, sqlite3_column_value(stmt, 0));
            sqlite3_reset(stmt);
            return;
        }
        if (routine.kind == Kind::Join && sqlite3_column_type(stmt, 0) != SQLITE_NULL) {
            if (any)
                joined += ", ";
            joined += reinterpret_cast<const char*>(sqlite3_column_text(stmt, 0));
            any = true;
        }
    }
    if (rc != SQLITE_DONE) {
        sqlite3_result_error(ctx, sqlite3_errmsg(db), -1);
        sqlite3_reset(stmt);
        return;
    }
    sqlite3_reset(stmt);
    if (any)
        sqlite3_result_text(ctx, joined.c_str(), int(joined.size()), SQLITE_TRANSIENT);
    else
        sqlite3_result_null(ctx);
}

Session* sessionOf(sqlite3_context* ctx) {
    return static_cast<Session*>(sqlite3_user_data(ctx));
}

void setCurrentCompany(sqlite3_context* ctx, int, sqlite3_value** argv) {
    Session* s = sessionOf(ctx);
    s->hasCompany = sqlite3_value_type(argv[0]) != SQLITE_NULL;
    s->company = sqlite3_value_double(argv[0]);
    sqlite3_result_null(ctx);
}

// The key of the rows this connection hands over (kestu_session): drawn once per connection.
void sessionKey(sqlite3_context* ctx, int, sqlite3_value**) {
    Session* s = sessionOf(ctx);
    if (!s->key[0]) {
        unsigned char bytes[16];
        sqlite3_randomness(int(sizeof bytes), bytes);
        static const char digits[] = "0123456789abcdef";
        for (size_t i = 0; i < sizeof bytes; ++i) {
            s->key[2 * i] = digits[bytes[i] >> 4];
            s->key[2 * i + 1] = digits[bytes[i] & 15];
        }
    }
    sqlite3_result_text(ctx, s->key, 32, SQLITE_TRANSIENT);
}

void currentCompany(sqlite3_context* ctx, int, sqlite3_value**) {
    Session* s = sessionOf(ctx);
    if (s->hasCompany)
        sqlite3_result_int64(ctx, sqlite3_int64(s->company));
    else
        sqlite3_result_null(ctx);
}

void setNlsParameters(sqlite3_context* ctx, int, sqlite3_value**) {
    sessionOf(ctx)->brazilianDates = true;
    sqlite3_result_null(ctx);
}

// A date (ISO text) as text in the session's date format.
void dateText(sqlite3_context* ctx, int, sqlite3_value** argv) {
    if (sqlite3_value_type(argv[0]) == SQLITE_NULL) {
        sqlite3_result_null(ctx);
        return;
    }
    const char* iso = reinterpret_cast<const char*>(sqlite3_value_text(argv[0]));
    std::string text(iso, 10 <= std::strlen(iso) ? 10 : std::strlen(iso));
    if (sessionOf(ctx)->brazilianDates && text.size() == 10 && text[4] == '-' && text[7] == '-')
        text = text.substr(8, 2) + "/" + text.substr(5, 2) + "/" + text.substr(0, 4);
    sqlite3_result_text(ctx, text.c_str(), int(text.size()), SQLITE_TRANSIENT);
}

// The server's clock: local time to the second, moved by the host setting
// DESLOCAMENTO_RELOGIO_SEGUNDOS of kestu.parametro_host (a plant's clock correction; tests move the
// server clock with it).
void sysdate(sqlite3_context* ctx, int, sqlite3_value**) {
    sqlite3* db = sqlite3_context_db_handle(ctx);
    sqlite3_stmt* statement = nullptr;
    int rc = sqlite3_prepare_v2(
        db,
        "SELECT datetime('now', 'localtime', coalesce((SELECT CAST(valor AS integer) FROM parametro_host "
        "WHERE nome = 'DESLOCAMENTO_RELOGIO_SEGUNDOS'), 0) || ' seconds')",
        -1, &statement, nullptr);
    if (rc == SQLITE_OK && (rc = sqlite3_step(statement)) == SQLITE_ROW) {
        sqlite3_result_value(ctx, sqlite3_column_value(statement, 0));
        sqlite3_finalize(statement);
        return;
    }
    sqlite3_result_error(ctx, sqlite3_errmsg(db), -1);
    sqlite3_finalize(statement);
}

void destroySession(void* p) {
    delete static_cast<Session*>(p);
}

void destroyBound(void* p) {
    delete static_cast<Bound*>(p);
}

} // namespace

extern "C" __attribute__((visibility("default"))) int
sqlite3_kestuhost_init(sqlite3* db, char** error, const sqlite3_api_routines* api) {
    SQLITE_EXTENSION_INIT2(api);
    auto* session = new Session;
    session->statements.assign(tableRoutines().size(), nullptr);

    struct SessionRoutine {
        const char* name;
        int arguments;
        void (*fn)(sqlite3_context*, int, sqlite3_value**);
        bool usedBySchema; // called from the host's views and triggers: no side effects
    };
    const SessionRoutine sessionRoutines[] = {
        {"pkg_kestu_set_empresa", 1, setCurrentCompany, false},
        {"pkg_kestu_get_empresa", 0, currentCompany, false},
        {"kestu_set_nls_parameters", 0, setNlsParameters, false},
        {"kestu_date_text", 1, dateText, false},
        {"kestu_sysdate", 0, sysdate, false},
        {"kestu_session_key", 0, sessionKey, true},
    };
    int rc = SQLITE_OK;
    bool first = true;
    for (const SessionRoutine& r : sessionRoutines) {
        // The first registration owns the session and frees it when the connection closes.
        const int flags = SQLITE_UTF8 | (r.usedBySchema ? SQLITE_INNOCUOUS : 0);
        rc = sqlite3_create_function_v2(db, r.name, r.arguments, flags, session, r.fn, nullptr, nullptr,
                                        first ? destroySession : nullptr);
        first = false;
        if (rc != SQLITE_OK)
            break;
    }
    for (size_t i = 0; rc == SQLITE_OK && i < tableRoutines().size(); ++i) {
        const TableRoutine& r = tableRoutines()[i];
        rc = sqlite3_create_function_v2(db, r.name, r.arguments, SQLITE_UTF8, new Bound{session, i},
                                        runTableRoutine, nullptr, nullptr, destroyBound);
    }
    if (rc != SQLITE_OK && error)
        *error = sqlite3_mprintf("%s", sqlite3_errmsg(db));
    return rc;
}
