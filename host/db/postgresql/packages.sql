-- Package routines of the host database, PostgreSQL dialect. Session state (the current
-- company, the date format) lives in custom settings of the session.

-- KESTU.SET_NLS_PARAMETERS: the session's date text format becomes DD/MM/YYYY.
CREATE FUNCTION kestu.set_nls_parameters() RETURNS void LANGUAGE plpgsql AS $$
BEGIN
    PERFORM set_config('kestu.nls_date_format', 'DD/MM/YYYY', false);
END $$;

-- A date as text in the session's date format (ISO until SET_NLS_PARAMETERS ran), as Oracle
-- converts a date to text implicitly.
CREATE FUNCTION kestu.date_text(p_data date) RETURNS text LANGUAGE sql STABLE AS $$
    SELECT to_char(p_data, coalesce(nullif(current_setting('kestu.nls_date_format', true), ''), 'YYYY-MM-DD'))
$$;

-- SYSDATE: the server's clock to the second, moved by the host setting DESLOCAMENTO_RELOGIO_SEGUNDOS.
CREATE FUNCTION kestu.sysdate() RETURNS timestamp LANGUAGE sql STABLE AS $$
    -- To the second, cut and not rounded, as a clock shows it.
    SELECT date_trunc('second', localtimestamp + make_interval(secs => coalesce(
               (SELECT p.valor::integer FROM kestu.parametro_host p WHERE p.nome = 'DESLOCAMENTO_RELOGIO_SEGUNDOS'),
               0)))
$$;

-- KESTU.PKG_KESTU: the session's current company.
CREATE FUNCTION pkg_kestu.set_empresa(p_codigo_empresa double precision) RETURNS void LANGUAGE plpgsql AS $$
BEGIN
    PERFORM set_config('kestu.empresa', coalesce(p_codigo_empresa::text, ''), false);
END $$;

CREATE FUNCTION pkg_kestu.get_empresa() RETURNS integer LANGUAGE sql STABLE AS $$
    SELECT trunc(nullif(current_setting('kestu.empresa', true), '')::numeric)::integer
$$;

-- KESTU.PKG_ERRO.MENSAGEM_ERRO: the user's message for a raw error text.
CREATE FUNCTION pkg_erro.mensagem_erro(p_erro text) RETURNS text LANGUAGE sql STABLE AS $$
    SELECT coalesce((SELECT m.mensagem
                       FROM kestu.erro_mensagem m
                      WHERE strpos(p_erro, m.chave) > 0
                      ORDER BY length(m.chave) DESC, m.id_erro_mensagem
                      LIMIT 1),
                    p_erro)
$$;

-- KESTU_FIS.PKG_INCONSISTENCIA_CONTABIL
CREATE FUNCTION pkg_inconsistencia_contabil.grava_inconsistencia() RETURNS void LANGUAGE plpgsql AS $$
BEGIN
    INSERT INTO kestu_fis.inconsistencia_contabilizacao
           (codigo_empresa, data, chave, especie, documento, descricao_erro)
    SELECT codigo_empresa, data, chave, especie, documento, descricao_erro
      FROM kestu_fis.inconsistencia_contabil_pendente
     ORDER BY id_pendente;
END $$;

CREATE FUNCTION pkg_inconsistencia_contabil.zera_inconsistencia() RETURNS void LANGUAGE plpgsql AS $$
BEGIN
    DELETE FROM kestu_fis.inconsistencia_contabil_pendente;
END $$;

-- KESTU_PEC.PKG_LOTE_ABATE
CREATE FUNCTION pkg_lote_abate.nome_pecuarista_lote(p_id_lote_abate bigint) RETURNS text LANGUAGE sql STABLE AS $$
    SELECT e.nome::text
      FROM kestu_pec.lote_abate l
      JOIN kestu_ven.entidade e ON e.id_entidade = l.id_entidade_pecuarista
     WHERE l.id_lote_abate = p_id_lote_abate
$$;

CREATE FUNCTION pkg_lote_abate.nome_pecuarista(p_id_ordem_compra_gado bigint) RETURNS text LANGUAGE sql STABLE AS $$
    SELECT e.nome::text
      FROM kestu_pec.ordem_compra_gado o
      JOIN kestu_ven.entidade e ON e.id_entidade = o.id_entidade_proprietario
     WHERE o.id_ordem_compra_gado = p_id_ordem_compra_gado
$$;

-- The lot's farm is its own, else its purchase order's.
CREATE FUNCTION pkg_lote_abate.propriedade_rural_municipio(p_id_lote_abate bigint) RETURNS text LANGUAGE sql STABLE AS $$
    SELECT p.nome || ' - ' || m.nome
      FROM kestu_pec.lote_abate l
      JOIN kestu_pec.ordem_compra_gado o ON o.id_ordem_compra_gado = l.id_ordem_compra_gado
      JOIN kestu_pec.propriedade_rural p
        ON p.id_propriedade_rural = coalesce(l.id_propriedade_rural, o.id_propriedade_rural)
      JOIN kestu_pec.municipio m ON m.id_municipio = p.id_municipio
     WHERE l.id_lote_abate = p_id_lote_abate
$$;

CREATE FUNCTION pkg_lote_abate.propriedade_rural_uf(p_id_lote_abate bigint) RETURNS text LANGUAGE sql STABLE AS $$
    SELECT m.uf::text
      FROM kestu_pec.lote_abate l
      JOIN kestu_pec.ordem_compra_gado o ON o.id_ordem_compra_gado = l.id_ordem_compra_gado
      JOIN kestu_pec.propriedade_rural p
        ON p.id_propriedade_rural = coalesce(l.id_propriedade_rural, o.id_propriedade_rural)
      JOIN kestu_pec.municipio m ON m.id_municipio = p.id_municipio
     WHERE l.id_lote_abate = p_id_lote_abate
$$;

CREATE FUNCTION pkg_lote_abate.propriedade_rural(p_id_ordem_compra_gado bigint) RETURNS text LANGUAGE sql STABLE AS $$
    SELECT p.nome::text
      FROM kestu_pec.ordem_compra_gado o
      JOIN kestu_pec.propriedade_rural p ON p.id_propriedade_rural = o.id_propriedade_rural
     WHERE o.id_ordem_compra_gado = p_id_ordem_compra_gado
$$;

CREATE FUNCTION pkg_lote_abate.propriedade_rural_lote(p_id_lote_abate bigint) RETURNS text LANGUAGE sql STABLE AS $$
    SELECT p.nome::text
      FROM kestu_pec.lote_abate l
      JOIN kestu_pec.propriedade_rural p ON p.id_propriedade_rural = l.id_propriedade_rural
     WHERE l.id_lote_abate = p_id_lote_abate
$$;

-- The lot's pens, each once, in order, joined with ", ".
CREATE FUNCTION pkg_lote_abate.currais(p_id_lote_abate bigint) RETURNS text LANGUAGE sql STABLE AS $$
    SELECT string_agg(numero, ', ' ORDER BY numero COLLATE "C")
      FROM (SELECT DISTINCT c.numero::text AS numero
              FROM kestu_pec.lote_abate_curral lac
              JOIN kestu_pec.curral c ON c.id_curral = lac.id_curral
             WHERE lac.id_lote_abate = p_id_lote_abate) pens
$$;

-- KESTU_PEC.PKG_REGISTRO_ABATE.GTAS: the purchase's transit permit numbers, each once, in
-- order, joined with ", ".
CREATE FUNCTION pkg_registro_abate.gtas(p_id_ordem_compra_gado bigint) RETURNS text LANGUAGE sql STABLE AS $$
    SELECT string_agg(numero, ', ' ORDER BY numero COLLATE "C")
      FROM (SELECT DISTINCT g.numero::text AS numero
              FROM kestu_pec.recebimento_gado r
              JOIN kestu_pec.gta g ON g.id_recebimento_gado = r.id_recebimento_gado
             WHERE r.id_ordem_compra_gado = p_id_ordem_compra_gado) permits
$$;
