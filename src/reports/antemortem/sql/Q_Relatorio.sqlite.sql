-- The slaughter lots of :DATA_ABATE (company :CODIGO_EMPRESA, 0 for all), one row per lot, with
-- the head counts of each sex less the returns, the origin text, the totals and the heading.
-- Lot-wide counts are taken once per lot and each kept category's returns once (never once per
-- distinct return value).
WITH LOTE AS MATERIALIZED (
    -- Each lot's own values, taken once per lot however many pens, receipts and categories it has.
    SELECT L.ID_LOTE_ABATE,
           SUBSTR(pkg_lote_abate_nome_pecuarista_lote(L.ID_LOTE_ABATE), 1, 200)        AS PECUARISTA_LOTE,
           SUBSTR(pkg_lote_abate_propriedade_rural_municipio(L.ID_LOTE_ABATE), 1, 200) AS PROPRIEDADE,
           SUBSTR(pkg_lote_abate_propriedade_rural_uf(L.ID_LOTE_ABATE), 1, 200)        AS PROPRIEDADE_UF,
           SUBSTR(pkg_lote_abate_currais(L.ID_LOTE_ABATE), 1, 40)                      AS CURRAL,
           COALESCE(H.QUANTIDADE_BOI, 0)                                                AS QUANTIDADE_BOI,
           COALESCE(H.QUANTIDADE_VACA, 0)                                               AS QUANTIDADE_VACA
      FROM kestu_pec.lote_abate L
      JOIN kestu_pec.ordem_compra_gado O ON O.ID_ORDEM_COMPRA_GADO = L.ID_ORDEM_COMPRA_GADO
      -- The lot's head count of each sex, every pen's animals, dead, rejected and emergency ones.
      LEFT JOIN (SELECT LAC.ID_LOTE_ABATE,
                        SUM(CASE WHEN EG.SEXO = 'M' THEN LAC.QUANTIDADE + LAC.QUANTIDADE_MORTO +
                                 LAC.QUANTIDADE_REJEITADO + LAC.QUANTIDADE_EMERGENCIA END) AS QUANTIDADE_BOI,
                        SUM(CASE WHEN EG.SEXO = 'F' THEN LAC.QUANTIDADE + LAC.QUANTIDADE_MORTO +
                                 LAC.QUANTIDADE_REJEITADO + LAC.QUANTIDADE_EMERGENCIA END) AS QUANTIDADE_VACA
                   FROM kestu_pec.lote_abate_curral LAC
                   JOIN kestu_pec.item_recebimento_gado IG
                     ON IG.ID_ITEM_RECEBIMENTO_GADO = LAC.ID_ITEM_RECEBIMENTO_GADO
                   JOIN kestu_pec.especie_gado EG ON EG.ID_ESPECIE_GADO = IG.ID_ESPECIE_GADO
                   JOIN kestu_pec.lote_abate LD ON LD.ID_LOTE_ABATE = LAC.ID_LOTE_ABATE
                  WHERE LD.DATA = :DATA_ABATE
                  GROUP BY LAC.ID_LOTE_ABATE) H ON H.ID_LOTE_ABATE = L.ID_LOTE_ABATE
     WHERE L.DATA = :DATA_ABATE
       AND (:CODIGO_EMPRESA = 0 OR O.CODIGO_EMPRESA = :CODIGO_EMPRESA)),
ORDEM AS MATERIALIZED (
    -- Each purchase order's own values, once per order.
    SELECT O.ID_ORDEM_COMPRA_GADO,
           SUBSTR(pkg_lote_abate_nome_pecuarista(O.ID_ORDEM_COMPRA_GADO), 1, 200) AS PECUARISTA_ORDEM,
           SUBSTR(pkg_registro_abate_gtas(O.ID_ORDEM_COMPRA_GADO), 1, 300)         AS ATESTADO_SANITARIO
      FROM kestu_pec.ordem_compra_gado O
     WHERE O.ID_ORDEM_COMPRA_GADO IN (SELECT L.ID_ORDEM_COMPRA_GADO
                                        FROM kestu_pec.lote_abate L
                                       WHERE L.DATA = :DATA_ABATE)
       AND (:CODIGO_EMPRESA = 0 OR O.CODIGO_EMPRESA = :CODIGO_EMPRESA)),
DEVOLUCAO AS MATERIALIZED (
    -- Each order's returns of each category, once per order and category.
    SELECT AC.ID_ORDEM_COMPRA_GADO, AD.ID_ESPECIE_GADO, SUM(AD.QUANTIDADE) AS QUANTIDADE
      FROM kestu_pec.acerto AC
      JOIN kestu_pec.acerto_devolucao AD ON AD.ID_ACERTO = AC.ID_ACERTO
      JOIN kestu_pec.especie_gado EG ON EG.ID_ESPECIE_GADO = AD.ID_ESPECIE_GADO
     WHERE AC.ID_ORDEM_COMPRA_GADO IN (SELECT OD.ID_ORDEM_COMPRA_GADO FROM ORDEM OD)
     GROUP BY AC.ID_ORDEM_COMPRA_GADO, AD.ID_ESPECIE_GADO)
SELECT X.EMPRESA                AS "EMPRESA",
       X.LOCALIZACAO            AS "LOCALIZACAO",
       X.SIF                    AS "SIF",
       X.SEQUENCIA              AS "SEQUENCIA",
       X.NUMERO_LOTE            AS "NUMERO_LOTE",
       X.DATA                   AS "DATA",
       X.PECUARISTA             AS "PECUARISTA",
       X.PROPRIEDADE            AS "PROPRIEDADE",
       X.PROPRIEDADE_UF         AS "PROPRIEDADE_UF",
       X.ATESTADO_SANITARIO     AS "ATESTADO_SANITARIO",
       X.CURRAL                 AS "CURRAL",
       X.RASTREADO              AS "RASTREADO",
       X.TEMPO_VIAGEM           AS "TEMPO_VIAGEM",
       X.SIGLA_DESTINO          AS "SIGLA_DESTINO",
       X.PRIORIDADE_DESTINO     AS "PRIORIDADE_DESTINO",
       X.QUANTIDADE_MACHO       AS "QUANTIDADE_MACHO",
       X.QUANTIDADE_FEMEA       AS "QUANTIDADE_FEMEA",
       CASE WHEN :HABILITACAO = 1
            THEN NULLIF(SUBSTR(COALESCE(X.PROPRIEDADE, '') ||
                               CASE WHEN X.RASTREADO = 0 THEN ''
                                    WHEN X.SIGLA_DESTINO IS NULL THEN ' (RASTR) '
                                    ELSE ' (' || X.SIGLA_DESTINO || ')' END, 1, 120), '')
            ELSE X.PROPRIEDADE
       END                      AS "PROCEDENCIA",
       SUM(X.QUANTIDADE_MACHO) OVER ()  AS "QUANTIDADE_MACHO_TOTAL",
       SUM(X.QUANTIDADE_FEMEA) OVER ()  AS "QUANTIDADE_FEMEA_TOTAL",
       SUM(COALESCE(X.QUANTIDADE_MACHO, 0) + COALESCE(X.QUANTIDADE_FEMEA, 0)) OVER () AS "QUANTIDADE_TOTAL",
       'COMUNICAMOS QUE PROGRAMAMOS, PARA O DIA ' || kestu_date_text(:DATA_ABATE) || ', O SEGUINTE ABATE:'
                                AS "P_DATA_ABATE",
       date(:DATA_ABATE, '-1 day')        AS "P_DATA_COMUNICACAO"
  FROM (SELECT LT.EMPRESA, LT.LOCALIZACAO, LT.SIF, LT.SEQUENCIA, LT.NUMERO_LOTE, LT.DATA, LT.PECUARISTA,
               LT.PROPRIEDADE, LT.PROPRIEDADE_UF, LT.ATESTADO_SANITARIO, LT.CURRAL, LT.RASTREADO,
               LT.TEMPO_VIAGEM, LT.SIGLA_DESTINO, LT.PRIORIDADE_DESTINO,
               MIN(LT.CODIGO_EMPRESA)  AS CODIGO_EMPRESA,
               SUM(LT.QUANTIDADE_MACHO) AS QUANTIDADE_MACHO,
               SUM(LT.QUANTIDADE_FEMEA) AS QUANTIDADE_FEMEA
          FROM (SELECT K.ID_LOTE_ABATE, K.CODIGO_EMPRESA, K.EMPRESA, K.LOCALIZACAO, K.SIF, K.SEQUENCIA,
                       K.NUMERO_LOTE, K.DATA, K.PECUARISTA, K.PROPRIEDADE, K.PROPRIEDADE_UF,
                       K.ATESTADO_SANITARIO, K.CURRAL, K.RASTREADO, K.TEMPO_VIAGEM, K.SIGLA_DESTINO,
                       K.PRIORIDADE_DESTINO,
                       MAX(K.QUANTIDADE_BOI) - SUM(COALESCE(K.DEV_BOI, 0))   AS QUANTIDADE_MACHO,
                       MAX(K.QUANTIDADE_VACA) - SUM(COALESCE(K.DEV_VACA, 0)) AS QUANTIDADE_FEMEA
                  FROM (SELECT DISTINCT
                               ESPECIE_GADO.SEXO,
                               ESPECIE_GADO.ID_ESPECIE_GADO,
                               L.ID_LOTE_ABATE,
                               E.CODIGO_EMPRESA,
                               E.CODIGO_EMPRESA || ' - ' || E.RAZAO_SOCIAL              AS EMPRESA,
                               COALESCE(E.CIDADE, '') || '/' || COALESCE(E.UF, '')      AS LOCALIZACAO,
                               E.SIF,
                               L.SEQUENCIA,
                               L.NUMERO_LOTE,
                               L.DATA,
                               O.ID_ORDEM_COMPRA_GADO,
                               COALESCE(LP.PECUARISTA_LOTE,
                                        CASE WHEN O.ID_ENTIDADE_PROPRIETARIO IS NULL THEN A.NOME END,
                                        OP.PECUARISTA_ORDEM)
                                                                                        AS PECUARISTA,
                               LP.PROPRIEDADE
                                                                                        AS PROPRIEDADE,
                               LP.PROPRIEDADE_UF
                                                                                        AS PROPRIEDADE_UF,
                               OP.ATESTADO_SANITARIO
                                                                                        AS ATESTADO_SANITARIO,
                               LP.CURRAL AS CURRAL,
                               L.RASTREADO,
                               CASE WHEN ESPECIE_GADO.SEXO = 'M' THEN LP.QUANTIDADE_BOI ELSE 0 END                                               AS QUANTIDADE_BOI,
                               CASE WHEN ESPECIE_GADO.SEXO = 'F' THEN LP.QUANTIDADE_VACA ELSE 0 END                                               AS QUANTIDADE_VACA,
                               MAX(RE.TEMPO_VIAGEM) OVER (PARTITION BY O.ID_ORDEM_COMPRA_GADO) AS TEMPO_VIAGEM,
                               DA.SIGLA                                                 AS SIGLA_DESTINO,
                               DA.PRIORIDADE                                            AS PRIORIDADE_DESTINO,
                               CASE WHEN ESPECIE_GADO.SEXO = 'M' THEN DV.QUANTIDADE END AS DEV_BOI,
                               CASE WHEN ESPECIE_GADO.SEXO = 'F' THEN DV.QUANTIDADE END AS DEV_VACA
                          FROM kestu_pec.ordem_compra_gado O
                          JOIN kestu_pec.lote_abate L
                            ON L.ID_ORDEM_COMPRA_GADO = O.ID_ORDEM_COMPRA_GADO
                           AND L.DATA = :DATA_ABATE
                          JOIN LOTE LP ON LP.ID_LOTE_ABATE = L.ID_LOTE_ABATE
                          JOIN ORDEM OP ON OP.ID_ORDEM_COMPRA_GADO = O.ID_ORDEM_COMPRA_GADO
                          JOIN kestu_pec.recebimento_gado RE ON RE.ID_ORDEM_COMPRA_GADO = O.ID_ORDEM_COMPRA_GADO
                          JOIN kestu_fis.empresa E ON E.CODIGO_EMPRESA = O.CODIGO_EMPRESA
                          JOIN kestu_pec.lote_abate_curral C ON C.ID_LOTE_ABATE = L.ID_LOTE_ABATE
                          JOIN kestu_pec.item_recebimento_gado I
                            ON I.ID_ITEM_RECEBIMENTO_GADO = C.ID_ITEM_RECEBIMENTO_GADO
                           AND I.ID_RECEBIMENTO_GADO = RE.ID_RECEBIMENTO_GADO
                          JOIN kestu_pec.especie_gado ESPECIE_GADO
                            ON ESPECIE_GADO.ID_ESPECIE_GADO = I.ID_ESPECIE_GADO
                          LEFT JOIN kestu_ven.entidade A ON A.ID_ENTIDADE = O.ID_ENTIDADE_ACESSOR
                          LEFT JOIN kestu_pec.destino_abate DA ON DA.ID_DESTINO_ABATE = L.ID_DESTINO_ABATE
                          LEFT JOIN DEVOLUCAO DV
                            ON DV.ID_ORDEM_COMPRA_GADO = O.ID_ORDEM_COMPRA_GADO
                           AND DV.ID_ESPECIE_GADO = ESPECIE_GADO.ID_ESPECIE_GADO
                         WHERE (:CODIGO_EMPRESA = 0 OR O.CODIGO_EMPRESA = :CODIGO_EMPRESA)) K
                 WHERE K.QUANTIDADE_BOI > 0 OR K.QUANTIDADE_VACA > 0
                 GROUP BY K.ID_LOTE_ABATE, K.CODIGO_EMPRESA, K.EMPRESA, K.LOCALIZACAO, K.SIF, K.SEQUENCIA,
                          K.NUMERO_LOTE, K.DATA, K.PECUARISTA, K.PROPRIEDADE, K.PROPRIEDADE_UF,
                          K.ATESTADO_SANITARIO, K.CURRAL, K.RASTREADO, K.TEMPO_VIAGEM, K.SIGLA_DESTINO,
                          K.PRIORIDADE_DESTINO) LT
         GROUP BY LT.EMPRESA, LT.LOCALIZACAO, LT.SIF, LT.SEQUENCIA, LT.NUMERO_LOTE, LT.DATA, LT.PECUARISTA,
                  LT.PROPRIEDADE, LT.PROPRIEDADE_UF, LT.ATESTADO_SANITARIO, LT.CURRAL, LT.RASTREADO,
                  LT.TEMPO_VIAGEM, LT.SIGLA_DESTINO, LT.PRIORIDADE_DESTINO,
                  -- A lot without number or sequence cannot be told from another one: it keeps
                  -- its own row.
                  CASE WHEN LT.NUMERO_LOTE IS NULL OR LT.SEQUENCIA IS NULL THEN LT.ID_LOTE_ABATE END) X
 ORDER BY X.PRIORIDADE_DESTINO NULLS LAST,
          CASE WHEN :ORDENACAO = 0 THEN X.NUMERO_LOTE ELSE X.SEQUENCIA END NULLS LAST,
          X.CODIGO_EMPRESA, X.NUMERO_LOTE NULLS LAST, X.SEQUENCIA NULLS LAST -- nulls last, as on the host's server
