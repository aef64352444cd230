-- Host database of the plant, SQLite dialect: one file, which the database layer attaches under
-- each schema name (kestu, kestu_fis, kestu_pec, kestu_ven), so the tables are created here
-- without a schema. Package routines come from the host database's extension.

-- ---------------------------------------------------------------- kestu
-- The session hand-over rows are private to the connection that wrote them, as a
-- session-private table's rows are: kestu_session_key() is the connection's own random key
-- (from the host database's extension), the rows carry their writer's key, and kestu_session
-- shows, takes inserts into and deletes only the current connection's rows. Rows a failed
-- session left behind are never seen by another one.
CREATE TABLE kestu_session_row (
    id_session   INTEGER PRIMARY KEY,
    session_key  text NOT NULL,
    name         varchar(100) NOT NULL,
    c_value      varchar(4000),
    n_value      numeric,
    created_at   timestamp NOT NULL DEFAULT (datetime('now', 'localtime'))
);
CREATE INDEX kestu_session_row_key ON kestu_session_row (session_key, name);

CREATE VIEW kestu_session AS
    SELECT id_session, name, c_value, n_value, created_at
      FROM kestu_session_row
     WHERE session_key = kestu_session_key();

CREATE TRIGGER kestu_session_insert INSTEAD OF INSERT ON kestu_session
BEGIN
    INSERT INTO kestu_session_row (session_key, name, c_value, n_value)
    VALUES (kestu_session_key(), NEW.name, NEW.c_value, NEW.n_value);
END;

CREATE TRIGGER kestu_session_delete INSTEAD OF DELETE ON kestu_session
BEGIN
    DELETE FROM kestu_session_row WHERE id_session = OLD.id_session AND session_key = kestu_session_key();
END;

CREATE TABLE config_kestu (
    id_config_kestu INTEGER PRIMARY KEY,
    chave           varchar(100) NOT NULL,
    valor           varchar(4000)
);

-- Settings of the host installation, by name (DESLOCAMENTO_RELOGIO_SEGUNDOS: seconds added to the
-- server's clock, kestu_sysdate()).
CREATE TABLE parametro_host (
    nome  varchar(100) PRIMARY KEY,
    valor varchar(4000)
);

-- Messages shown to users for raw database errors: the first key found in the raw text wins,
-- the longest key first.
CREATE TABLE erro_mensagem (
    id_erro_mensagem INTEGER PRIMARY KEY,
    chave            varchar(200) NOT NULL UNIQUE,
    mensagem         varchar(4000) NOT NULL
);

-- ---------------------------------------------------------------- kestu_ven
CREATE TABLE entidade (
    id_entidade INTEGER PRIMARY KEY,
    nome        varchar(200) NOT NULL,
    cpf_cnpj    varchar(18),
    tipo        char(1) DEFAULT 'F'
);

-- ---------------------------------------------------------------- kestu_fis
CREATE TABLE empresa (
    codigo_empresa INTEGER PRIMARY KEY,
    razao_social   varchar(100) NOT NULL,
    nome_fantasia  varchar(60),
    cnpj           varchar(18),
    cidade         varchar(60),
    uf             char(2),
    sif            varchar(10)
);

CREATE TABLE inconsistencia_contabilizacao (
    id_inconsistencia INTEGER PRIMARY KEY,
    codigo_empresa    integer,
    data              date,
    chave             varchar(100),
    especie           varchar(60),
    documento         varchar(60),
    descricao_erro    varchar(4000)
);

-- Inconsistencies found by the accounting integration of the operation in progress; recorded
-- by grava_inconsistencia, discarded by zera_inconsistencia.
CREATE TABLE inconsistencia_contabil_pendente (
    id_pendente    INTEGER PRIMARY KEY,
    codigo_empresa integer,
    data           date,
    chave          varchar(100),
    especie        varchar(60),
    documento      varchar(60),
    descricao_erro varchar(4000)
);

-- ---------------------------------------------------------------- kestu_pec
CREATE TABLE municipio (
    id_municipio INTEGER PRIMARY KEY,
    nome         varchar(100) NOT NULL,
    uf           char(2) NOT NULL
);

CREATE TABLE propriedade_rural (
    id_propriedade_rural     INTEGER PRIMARY KEY,
    nome                     varchar(150) NOT NULL,
    id_municipio             integer REFERENCES municipio,
    id_entidade_proprietario integer REFERENCES entidade
);

CREATE TABLE destino_abate (
    id_destino_abate INTEGER PRIMARY KEY,
    sigla            varchar(10) NOT NULL,
    descricao        varchar(100),
    prioridade       integer
);

CREATE TABLE especie_gado (
    id_especie_gado INTEGER PRIMARY KEY,
    descricao       varchar(60) NOT NULL,
    sexo            char(1) NOT NULL CHECK (sexo IN ('M', 'F'))
);

CREATE TABLE curral (
    id_curral      INTEGER PRIMARY KEY,
    codigo_empresa integer REFERENCES empresa,
    numero         varchar(10) NOT NULL
);

CREATE TABLE ordem_compra_gado (
    id_ordem_compra_gado     INTEGER PRIMARY KEY,
    codigo_empresa           integer NOT NULL REFERENCES empresa,
    numero                   integer,
    data_compra              date,
    id_entidade_acessor      integer REFERENCES entidade,
    id_entidade_proprietario integer REFERENCES entidade,
    id_propriedade_rural     integer REFERENCES propriedade_rural
);

CREATE TABLE recebimento_gado (
    id_recebimento_gado  INTEGER PRIMARY KEY,
    id_ordem_compra_gado integer NOT NULL REFERENCES ordem_compra_gado,
    data_recebimento     date,
    tempo_viagem         numeric(6, 2),
    placa                varchar(8)
);

CREATE TABLE item_recebimento_gado (
    id_item_recebimento_gado INTEGER PRIMARY KEY,
    id_recebimento_gado      integer NOT NULL REFERENCES recebimento_gado,
    id_especie_gado          integer NOT NULL REFERENCES especie_gado,
    quantidade               integer NOT NULL DEFAULT 0
);

CREATE TABLE lote_abate (
    id_lote_abate          INTEGER PRIMARY KEY,
    id_ordem_compra_gado   integer NOT NULL REFERENCES ordem_compra_gado,
    data                   date NOT NULL,
    sequencia              integer,
    numero_lote            integer,
    rastreado              integer DEFAULT 0,
    id_destino_abate       integer REFERENCES destino_abate,
    id_entidade_pecuarista integer REFERENCES entidade,
    id_propriedade_rural   integer REFERENCES propriedade_rural
);

CREATE TABLE lote_abate_curral (
    id_lote_abate_curral     INTEGER PRIMARY KEY,
    id_lote_abate            integer NOT NULL REFERENCES lote_abate,
    id_item_recebimento_gado integer NOT NULL REFERENCES item_recebimento_gado,
    id_curral                integer REFERENCES curral,
    quantidade               integer NOT NULL DEFAULT 0,
    quantidade_morto         integer NOT NULL DEFAULT 0,
    quantidade_rejeitado     integer NOT NULL DEFAULT 0,
    quantidade_emergencia    integer NOT NULL DEFAULT 0
);

CREATE TABLE acerto (
    id_acerto            INTEGER PRIMARY KEY,
    id_ordem_compra_gado integer NOT NULL REFERENCES ordem_compra_gado,
    data_acerto          date
);

CREATE TABLE acerto_devolucao (
    id_acerto_devolucao INTEGER PRIMARY KEY,
    id_acerto           integer NOT NULL REFERENCES acerto,
    id_especie_gado     integer NOT NULL REFERENCES especie_gado,
    quantidade          integer NOT NULL DEFAULT 0
);

CREATE TABLE nota_fiscal_produtor (
    id_nota_fiscal_produtor INTEGER PRIMARY KEY,
    id_ordem_compra_gado    integer NOT NULL REFERENCES ordem_compra_gado,
    numero                  integer,
    serie                   varchar(3),
    data_emissao            date
);

CREATE TABLE item_nota_fiscal_produtor (
    id_item_nota_fiscal_produtor INTEGER PRIMARY KEY,
    id_nota_fiscal_produtor      integer NOT NULL REFERENCES nota_fiscal_produtor,
    id_especie_gado              integer NOT NULL REFERENCES especie_gado,
    quantidade                   integer NOT NULL DEFAULT 0
);

CREATE TABLE gta (
    id_gta              INTEGER PRIMARY KEY,
    id_recebimento_gado integer NOT NULL REFERENCES recebimento_gado,
    numero              varchar(20) NOT NULL,
    serie               varchar(3),
    uf                  char(2)
);

-- Identification documents (DIA) attached to a transit permit: their presence marks traced cattle.
CREATE TABLE dia (
    id_dia INTEGER PRIMARY KEY,
    id_gta integer NOT NULL REFERENCES gta,
    numero varchar(30)
);

-- Access paths of the ante-mortem report: lots of a date, their placements, and everything
-- reached from a purchase order or a receipt.
CREATE INDEX lote_abate_data ON lote_abate (data);
CREATE INDEX lote_abate_ordem ON lote_abate (id_ordem_compra_gado);
CREATE INDEX lote_abate_curral_lote ON lote_abate_curral (id_lote_abate);
CREATE INDEX lote_abate_curral_item ON lote_abate_curral (id_item_recebimento_gado);
CREATE INDEX recebimento_gado_ordem ON recebimento_gado (id_ordem_compra_gado);
CREATE INDEX item_recebimento_gado_receb ON item_recebimento_gado (id_recebimento_gado);
CREATE INDEX acerto_ordem ON acerto (id_ordem_compra_gado);
CREATE INDEX acerto_devolucao_acerto ON acerto_devolucao (id_acerto);
CREATE INDEX nota_fiscal_produtor_ordem ON nota_fiscal_produtor (id_ordem_compra_gado);
CREATE INDEX item_nota_fiscal_produtor_nf ON item_nota_fiscal_produtor (id_nota_fiscal_produtor);
CREATE INDEX gta_recebimento ON gta (id_recebimento_gado);
CREATE INDEX dia_gta ON dia (id_gta);
