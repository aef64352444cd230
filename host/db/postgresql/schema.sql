-- Host database of the plant, PostgreSQL dialect.
-- One schema per Oracle schema of the host (kestu, kestu_fis, kestu_pec, kestu_ven) and one
-- schema per PL/SQL package (pkg_kestu, pkg_erro, …): KESTU.PKG_KESTU.SET_EMPRESA becomes
-- pkg_kestu.set_empresa.

CREATE SCHEMA kestu;
CREATE SCHEMA kestu_fis;
CREATE SCHEMA kestu_pec;
CREATE SCHEMA kestu_ven;
CREATE SCHEMA pkg_kestu;
CREATE SCHEMA pkg_erro;
CREATE SCHEMA pkg_inconsistencia_contabil;
CREATE SCHEMA pkg_lote_abate;
CREATE SCHEMA pkg_registro_abate;

-- ---------------------------------------------------------------- kestu
-- The session hand-over rows are private to the database session that wrote them, as a
-- session-private table's rows are: each session draws a random key on first use (kept in a
-- setting of the session, so a rolled-back first use takes its rows with it), the rows carry
-- their writer's key, and kestu.kestu_session shows, takes inserts into and deletes only the
-- current session's rows. Rows a failed session left behind are never seen by another one.
-- A session holds its key, from the moment it draws it until it ends, as a session advisory lock
-- (class 1801810804, the key's hashtext), which the server lets go however the session ends: a key
-- whose lock nobody holds is the key of an ended session, and kestu.remove_ended_sessions()
-- removes its rows. A key whose lock is taken (by a live session's key of the same hash) is
-- drawn again, so no two live sessions share a lock.
-- A transaction may use a key of its own instead, set for the transaction only
-- (set_config('kestu.session_key', KEY, true), holding pg_advisory_xact_lock(1801810804,
-- hashtext(KEY))): kestu-host writes its hand-over and the add-on takes it in one such
-- transaction, so that neither the rows nor the key stay on a server connection that a pooler in
-- transaction mode gives to another client next.
CREATE FUNCTION kestu.session_key() RETURNS text LANGUAGE plpgsql AS $$
DECLARE
    v_key text := current_setting('kestu.session_key', true);
BEGIN
    IF v_key IS NULL OR v_key = '' THEN
        LOOP
            v_key := gen_random_uuid()::text;
            EXIT WHEN pg_try_advisory_lock(1801810804, hashtext(v_key));
        END LOOP;
        PERFORM set_config('kestu.session_key', v_key, false);
    END IF;
    RETURN v_key;
END $$;

CREATE TABLE kestu.kestu_session_row (
    id_session   bigserial PRIMARY KEY,
    session_key  text NOT NULL DEFAULT kestu.session_key(),
    name         varchar(100) NOT NULL,
    c_value      varchar(4000),
    n_value      numeric,
    created_at   timestamp NOT NULL DEFAULT localtimestamp
);
CREATE INDEX kestu_session_row_key ON kestu.kestu_session_row (session_key, name);

CREATE VIEW kestu.kestu_session WITH (security_barrier) AS
    SELECT id_session, name, c_value, n_value, created_at
      FROM kestu.kestu_session_row
     WHERE session_key = kestu.session_key();

-- Removes the hand-over rows of the sessions that have ended (a host killed before the add-on
-- read them) and returns how many went: a key whose lock this session can take belongs to no
-- live session (the lock is let go at once; this session's own key is left alone). Runs as the
-- schema's owner, since no other role may see the rows of other sessions; it removes nothing a
-- live session can still read. Hosts call it when they write their hand-over.
CREATE FUNCTION kestu.remove_ended_sessions() RETURNS integer
    LANGUAGE plpgsql SECURITY DEFINER SET search_path = pg_catalog, pg_temp AS $$
DECLARE
    v_own  text := current_setting('kestu.session_key', true);
    v_key  text;
    v_rows integer;
    v_gone integer := 0;
BEGIN
    FOR v_key IN SELECT DISTINCT session_key FROM kestu.kestu_session_row
                  WHERE session_key IS DISTINCT FROM v_own LOOP
        -- A key whose lock this session holds itself is alive: its own session key while a
        -- transaction uses a key of its own, or, behind a pooler that shares this server
        -- connection, another client's.
        CONTINUE WHEN EXISTS (SELECT 1 FROM pg_catalog.pg_locks l
                               WHERE l.locktype = 'advisory' AND l.pid = pg_catalog.pg_backend_pid()
                                 AND l.classid = 1801810804 AND l.objsubid = 2
                                 AND l.objid = ((pg_catalog.hashtext(v_key)::bigint + 4294967296) % 4294967296)::oid);
        IF pg_try_advisory_lock(1801810804, hashtext(v_key)) THEN
            DELETE FROM kestu.kestu_session_row WHERE session_key = v_key;
            GET DIAGNOSTICS v_rows = ROW_COUNT;
            v_gone := v_gone + v_rows;
            PERFORM pg_advisory_unlock(1801810804, hashtext(v_key));
        END IF;
    END LOOP;
    RETURN v_gone;
END $$;

CREATE TABLE kestu.config_kestu (
    id_config_kestu integer PRIMARY KEY,
    chave           varchar(100) NOT NULL,
    valor           varchar(4000)
);

-- Settings of the host installation, by name (DESLOCAMENTO_RELOGIO_SEGUNDOS: seconds added to the
-- server's clock, kestu.sysdate()).
CREATE TABLE kestu.parametro_host (
    nome  varchar(100) PRIMARY KEY,
    valor varchar(4000)
);

-- Messages shown to users for raw database errors: the first key found in the raw text wins,
-- the longest key first.
CREATE TABLE kestu.erro_mensagem (
    id_erro_mensagem integer PRIMARY KEY,
    chave            varchar(200) NOT NULL UNIQUE,
    mensagem         varchar(4000) NOT NULL
);

-- ---------------------------------------------------------------- kestu_ven
CREATE TABLE kestu_ven.entidade (
    id_entidade integer PRIMARY KEY,
    nome        varchar(200) NOT NULL,
    cpf_cnpj    varchar(18),
    tipo        char(1) DEFAULT 'F'
);

-- ---------------------------------------------------------------- kestu_fis
CREATE TABLE kestu_fis.empresa (
    codigo_empresa integer PRIMARY KEY,
    razao_social   varchar(100) NOT NULL,
    nome_fantasia  varchar(60),
    cnpj           varchar(18),
    cidade         varchar(60),
    uf             char(2),
    sif            varchar(10)
);

CREATE TABLE kestu_fis.inconsistencia_contabilizacao (
    id_inconsistencia bigserial PRIMARY KEY,
    codigo_empresa    integer,
    data              date,
    chave             varchar(100),
    especie           varchar(60),
    documento         varchar(60),
    descricao_erro    varchar(4000)
);

-- Inconsistencies found by the accounting integration of the operation in progress; recorded
-- by grava_inconsistencia, discarded by zera_inconsistencia.
CREATE TABLE kestu_fis.inconsistencia_contabil_pendente (
    id_pendente    bigserial PRIMARY KEY,
    codigo_empresa integer,
    data           date,
    chave          varchar(100),
    especie        varchar(60),
    documento      varchar(60),
    descricao_erro varchar(4000)
);

-- ---------------------------------------------------------------- kestu_pec
CREATE TABLE kestu_pec.municipio (
    id_municipio integer PRIMARY KEY,
    nome         varchar(100) NOT NULL,
    uf           char(2) NOT NULL
);

CREATE TABLE kestu_pec.propriedade_rural (
    id_propriedade_rural     integer PRIMARY KEY,
    nome                     varchar(150) NOT NULL,
    id_municipio             integer REFERENCES kestu_pec.municipio,
    id_entidade_proprietario integer REFERENCES kestu_ven.entidade
);

CREATE TABLE kestu_pec.destino_abate (
    id_destino_abate integer PRIMARY KEY,
    sigla            varchar(10) NOT NULL,
    descricao        varchar(100),
    prioridade       integer
);

CREATE TABLE kestu_pec.especie_gado (
    id_especie_gado integer PRIMARY KEY,
    descricao       varchar(60) NOT NULL,
    sexo            char(1) NOT NULL CHECK (sexo IN ('M', 'F'))
);

CREATE TABLE kestu_pec.curral (
    id_curral      integer PRIMARY KEY,
    codigo_empresa integer REFERENCES kestu_fis.empresa,
    numero         varchar(10) NOT NULL
);

CREATE TABLE kestu_pec.ordem_compra_gado (
    id_ordem_compra_gado     integer PRIMARY KEY,
    codigo_empresa           integer NOT NULL REFERENCES kestu_fis.empresa,
    numero                   integer,
    data_compra              date,
    id_entidade_acessor      integer REFERENCES kestu_ven.entidade,
    id_entidade_proprietario integer REFERENCES kestu_ven.entidade,
    id_propriedade_rural     integer REFERENCES kestu_pec.propriedade_rural
);

CREATE TABLE kestu_pec.recebimento_gado (
    id_recebimento_gado  integer PRIMARY KEY,
    id_ordem_compra_gado integer NOT NULL REFERENCES kestu_pec.ordem_compra_gado,
    data_recebimento     date,
    tempo_viagem         numeric(6, 2),
    placa                varchar(8)
);

CREATE TABLE kestu_pec.item_recebimento_gado (
    id_item_recebimento_gado integer PRIMARY KEY,
    id_recebimento_gado      integer NOT NULL REFERENCES kestu_pec.recebimento_gado,
    id_especie_gado          integer NOT NULL REFERENCES kestu_pec.especie_gado,
    quantidade               integer NOT NULL DEFAULT 0
);

CREATE TABLE kestu_pec.lote_abate (
    id_lote_abate          integer PRIMARY KEY,
    id_ordem_compra_gado   integer NOT NULL REFERENCES kestu_pec.ordem_compra_gado,
    data                   date NOT NULL,
    sequencia              integer,
    numero_lote            integer,
    rastreado              integer DEFAULT 0,
    id_destino_abate       integer REFERENCES kestu_pec.destino_abate,
    id_entidade_pecuarista integer REFERENCES kestu_ven.entidade,
    id_propriedade_rural   integer REFERENCES kestu_pec.propriedade_rural
);

CREATE TABLE kestu_pec.lote_abate_curral (
    id_lote_abate_curral     integer PRIMARY KEY,
    id_lote_abate            integer NOT NULL REFERENCES kestu_pec.lote_abate,
    id_item_recebimento_gado integer NOT NULL REFERENCES kestu_pec.item_recebimento_gado,
    id_curral                integer REFERENCES kestu_pec.curral,
    quantidade               integer NOT NULL DEFAULT 0,
    quantidade_morto         integer NOT NULL DEFAULT 0,
    quantidade_rejeitado     integer NOT NULL DEFAULT 0,
    quantidade_emergencia    integer NOT NULL DEFAULT 0
);

CREATE TABLE kestu_pec.acerto (
    id_acerto            integer PRIMARY KEY,
    id_ordem_compra_gado integer NOT NULL REFERENCES kestu_pec.ordem_compra_gado,
    data_acerto          date
);

CREATE TABLE kestu_pec.acerto_devolucao (
    id_acerto_devolucao integer PRIMARY KEY,
    id_acerto           integer NOT NULL REFERENCES kestu_pec.acerto,
    id_especie_gado     integer NOT NULL REFERENCES kestu_pec.especie_gado,
    quantidade          integer NOT NULL DEFAULT 0
);

CREATE TABLE kestu_pec.nota_fiscal_produtor (
    id_nota_fiscal_produtor integer PRIMARY KEY,
    id_ordem_compra_gado    integer NOT NULL REFERENCES kestu_pec.ordem_compra_gado,
    numero                  integer,
    serie                   varchar(3),
    data_emissao            date
);

CREATE TABLE kestu_pec.item_nota_fiscal_produtor (
    id_item_nota_fiscal_produtor integer PRIMARY KEY,
    id_nota_fiscal_produtor      integer NOT NULL REFERENCES kestu_pec.nota_fiscal_produtor,
    id_especie_gado              integer NOT NULL REFERENCES kestu_pec.especie_gado,
    quantidade                   integer NOT NULL DEFAULT 0
);

CREATE TABLE kestu_pec.gta (
    id_gta              integer PRIMARY KEY,
    id_recebimento_gado integer NOT NULL REFERENCES kestu_pec.recebimento_gado,
    numero              varchar(20) NOT NULL,
    serie               varchar(3),
    uf                  char(2)
);

-- Identification documents (DIA) attached to a transit permit: their presence marks traced cattle.
CREATE TABLE kestu_pec.dia (
    id_dia integer PRIMARY KEY,
    id_gta integer NOT NULL REFERENCES kestu_pec.gta,
    numero varchar(30)
);

-- Access paths of the ante-mortem report: lots of a date, their placements, and everything
-- reached from a purchase order or a receipt.
CREATE INDEX lote_abate_data ON kestu_pec.lote_abate (data);
CREATE INDEX lote_abate_ordem ON kestu_pec.lote_abate (id_ordem_compra_gado);
CREATE INDEX lote_abate_curral_lote ON kestu_pec.lote_abate_curral (id_lote_abate);
CREATE INDEX lote_abate_curral_item ON kestu_pec.lote_abate_curral (id_item_recebimento_gado);
CREATE INDEX recebimento_gado_ordem ON kestu_pec.recebimento_gado (id_ordem_compra_gado);
CREATE INDEX item_recebimento_gado_receb ON kestu_pec.item_recebimento_gado (id_recebimento_gado);
CREATE INDEX acerto_ordem ON kestu_pec.acerto (id_ordem_compra_gado);
CREATE INDEX acerto_devolucao_acerto ON kestu_pec.acerto_devolucao (id_acerto);
CREATE INDEX nota_fiscal_produtor_ordem ON kestu_pec.nota_fiscal_produtor (id_ordem_compra_gado);
CREATE INDEX item_nota_fiscal_produtor_nf ON kestu_pec.item_nota_fiscal_produtor (id_nota_fiscal_produtor);
CREATE INDEX gta_recebimento ON kestu_pec.gta (id_recebimento_gado);
CREATE INDEX dia_gta ON kestu_pec.dia (id_gta);
