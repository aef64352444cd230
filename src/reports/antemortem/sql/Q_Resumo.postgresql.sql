-- The summary of :DATA_ABATE by traceability and category: each lot's whole head count goes to
-- its one category (bulls, then veal calves, then steers, then cows), and the lot numbers of a
-- category and traceability are joined with commas, in ascending order, in at most 100
-- characters (",..." ends a list that does not fit). Lot-wide counts are taken once per lot and
-- each kept category's returns once.
SELECT Z.RASTREABILIDADE        AS "RASTREABILIDADE",
       Z.DESCRICAO              AS "DESCRICAO",
       Z.DESCRICAO_LOTE         AS "DESCRICAO_LOTE",
       SUM(Z.QTDE)              AS "QTDE"
  FROM (SELECT G.RASTREABILIDADE, G.DESCRICAO, G.NUMERO_LOTE, G.QTDE,
               CAST(STRING_AGG(CASE WHEN G.TOTAL_LENGTH <= 100 OR G.END_LENGTH <= 96
                                    THEN G.NUMERO_LOTE::text END, ',')
                        OVER (PARTITION BY G.DESCRICAO, G.RASTREABILIDADE ORDER BY G.NUMERO_LOTE
                              ROWS BETWEEN UNBOUNDED PRECEDING AND UNBOUNDED FOLLOWING) ||
                    CASE WHEN G.TOTAL_LENGTH > 100 THEN ',...' ELSE '' END AS varchar(100)) AS DESCRICAO_LOTE
          FROM (SELECT N.*,
                       SUM(LENGTH(N.NUMERO_LOTE::text) + 1)
                           OVER (PARTITION BY N.DESCRICAO, N.RASTREABILIDADE ORDER BY N.NUMERO_LOTE
                                 ROWS UNBOUNDED PRECEDING) - 1 AS END_LENGTH,
                       SUM(LENGTH(N.NUMERO_LOTE::text) + 1)
                           OVER (PARTITION BY N.DESCRICAO, N.RASTREABILIDADE) - 1 AS TOTAL_LENGTH
                  FROM (SELECT X.RASTREABILIDADE, X.DESCRICAO, X.NUMERO_LOTE,
                               SUM(X.QUANTIDADE_TOURO + X.QUANTIDADE_VITELO + X.QUANTIDADE_BOI + X.QUANTIDADE_VACA)
                                   AS QTDE
                          FROM (SELECT LT.RASTREABILIDADE, LT.NUMERO_LOTE,
                                       SUM(LT.QUANTIDADE_TOURO)  AS QUANTIDADE_TOURO,
                                       SUM(LT.QUANTIDADE_VITELO) AS QUANTIDADE_VITELO,
                                       SUM(LT.QUANTIDADE_BOI)    AS QUANTIDADE_BOI,
                                       SUM(LT.QUANTIDADE_VACA)   AS QUANTIDADE_VACA,
                                       CASE WHEN SUM(LT.QUANTIDADE_TOURO) > 0 THEN 'TOURO'
                                            WHEN SUM(LT.QUANTIDADE_VITELO) > 0 THEN 'VITELO'
                                            WHEN SUM(LT.QUANTIDADE_BOI) > 0 THEN 'BOI'
                                            WHEN SUM(LT.QUANTIDADE_VACA) > 0 THEN 'VACA'
                                       END AS DESCRICAO
                                  FROM (SELECT K.ID_LOTE_ABATE, K.EMPRESA, K.LOCALIZACAO, K.SIF, K.SEQUENCIA,
                                               K.NUMERO_LOTE, K.DATA, K.PECUARISTA, K.PROPRIEDADE,
                                               K.ATESTADO_SANITARIO, K.CURRAL, K.RASTREADO, K.TEMPO_VIAGEM,
                                               K.SIGLA_DESTINO, K.RASTREABILIDADE,
                                               MAX(K.QUANTIDADE_TOURO) - SUM(COALESCE(K.DEV_TOURO, 0)) AS QUANTIDADE_TOURO,
                                               MAX(K.QUANTIDADE_VITELO)                                AS QUANTIDADE_VITELO,
                                               MAX(K.QUANTIDADE_BOI) - SUM(COALESCE(K.DEV_BOI, 0))     AS QUANTIDADE_BOI,
                                               MAX(K.QUANTIDADE_VACA) - SUM(COALESCE(K.DEV_VACA, 0))   AS QUANTIDADE_VACA
                                          FROM (SELECT DISTINCT
                                                       ESPECIE_GADO.SEXO,
                                                       ESPECIE_GADO.ID_ESPECIE_GADO,
                                                       L.ID_LOTE_ABATE,
                                                       E.CODIGO_EMPRESA || ' - ' || E.RAZAO_SOCIAL         AS EMPRESA,
                                                       COALESCE(E.CIDADE, '') || '/' || COALESCE(E.UF, '') AS LOCALIZACAO,
                                                       E.SIF,
                                                       L.SEQUENCIA,
                                                       L.NUMERO_LOTE,
                                                       L.DATA,
                                                       O.ID_ORDEM_COMPRA_GADO,
                                                       COALESCE(SUBSTR(pkg_lote_abate.nome_pecuarista_lote(L.ID_LOTE_ABATE), 1, 200),
                                                                CASE WHEN O.ID_ENTIDADE_PROPRIETARIO IS NULL THEN A.NOME END,
                                                                SUBSTR(pkg_lote_abate.nome_pecuarista(O.ID_ORDEM_COMPRA_GADO), 1, 200))
                                                                                                   AS PECUARISTA,
                                                       COALESCE(SUBSTR(pkg_lote_abate.propriedade_rural(O.ID_ORDEM_COMPRA_GADO), 1, 200),
                                                                SUBSTR(pkg_lote_abate.propriedade_rural_lote(L.ID_LOTE_ABATE), 1, 200))
                                                                                                   AS PROPRIEDADE,
                                                       SUBSTR(pkg_registro_abate.gtas(O.ID_ORDEM_COMPRA_GADO), 1, 300)
                                                                                                   AS ATESTADO_SANITARIO,
                                                       SUBSTR(pkg_lote_abate.currais(L.ID_LOTE_ABATE), 1, 40) AS CURRAL,
                                                       L.RASTREADO,
                                                       CASE WHEN EXISTS (SELECT 1
                                                                           FROM kestu_pec.item_recebimento_gado i
                                                                           JOIN kestu_pec.lote_abate_curral lcc
                                                                             ON i.id_item_recebimento_gado = lcc.id_item_recebimento_gado
                                                                           JOIN kestu_pec.gta g ON g.id_recebimento_gado = i.id_recebimento_gado
                                                                           JOIN kestu_pec.dia d ON d.id_gta = g.id_gta
                                                                          WHERE lcc.id_lote_abate = L.ID_LOTE_ABATE)
                                                            THEN 'SISBOV' ELSE 'MODELO B' END       AS RASTREABILIDADE,
                                                       CASE WHEN ESPECIE_GADO.SEXO = 'M' THEN
                                                           (SELECT COALESCE(SUM(LAC.QUANTIDADE + LAC.QUANTIDADE_MORTO +
                                                                                LAC.QUANTIDADE_REJEITADO + LAC.QUANTIDADE_EMERGENCIA), 0)
                                                              FROM kestu_pec.lote_abate_curral LAC
                                                              JOIN kestu_pec.item_recebimento_gado IG
                                                                ON IG.ID_ITEM_RECEBIMENTO_GADO = LAC.ID_ITEM_RECEBIMENTO_GADO
                                                              JOIN kestu_pec.especie_gado EG ON EG.ID_ESPECIE_GADO = IG.ID_ESPECIE_GADO
                                                             WHERE LAC.ID_LOTE_ABATE = L.ID_LOTE_ABATE
                                                               AND EG.SEXO = 'M'
                                                               AND EG.DESCRICAO NOT LIKE 'VITELO%'
                                                               AND EG.DESCRICAO NOT LIKE '%TOURO%')
                                                       ELSE 0 END                                  AS QUANTIDADE_BOI,
                                                       CASE WHEN ESPECIE_GADO.SEXO = 'M' THEN
                                                           (SELECT COALESCE(SUM(INF.QUANTIDADE), 0)
                                                              FROM kestu_pec.nota_fiscal_produtor NF
                                                              JOIN kestu_pec.item_nota_fiscal_produtor INF
                                                                ON INF.ID_NOTA_FISCAL_PRODUTOR = NF.ID_NOTA_FISCAL_PRODUTOR
                                                              JOIN kestu_pec.especie_gado EG ON EG.ID_ESPECIE_GADO = INF.ID_ESPECIE_GADO
                                                             WHERE NF.ID_ORDEM_COMPRA_GADO = O.ID_ORDEM_COMPRA_GADO
                                                               AND EG.SEXO = 'M'
                                                               AND EG.DESCRICAO NOT LIKE 'VITELO%'
                                                               AND EG.DESCRICAO LIKE '%TOURO%')
                                                       ELSE 0 END                                  AS QUANTIDADE_TOURO,
                                                       (SELECT COALESCE(SUM(LAC.QUANTIDADE), 0)
                                                          FROM kestu_pec.lote_abate_curral LAC
                                                          JOIN kestu_pec.item_recebimento_gado IG
                                                            ON IG.ID_ITEM_RECEBIMENTO_GADO = LAC.ID_ITEM_RECEBIMENTO_GADO
                                                          JOIN kestu_pec.especie_gado EG ON EG.ID_ESPECIE_GADO = IG.ID_ESPECIE_GADO
                                                         WHERE LAC.ID_LOTE_ABATE = L.ID_LOTE_ABATE
                                                           AND EG.DESCRICAO LIKE 'VITELO%')        AS QUANTIDADE_VITELO,
                                                       CASE WHEN ESPECIE_GADO.SEXO = 'F' THEN
                                                           (SELECT COALESCE(SUM(LAC.QUANTIDADE + LAC.QUANTIDADE_MORTO +
                                                                                LAC.QUANTIDADE_REJEITADO + LAC.QUANTIDADE_EMERGENCIA), 0)
                                                              FROM kestu_pec.lote_abate_curral LAC
                                                              JOIN kestu_pec.item_recebimento_gado IG
                                                                ON IG.ID_ITEM_RECEBIMENTO_GADO = LAC.ID_ITEM_RECEBIMENTO_GADO
                                                              JOIN kestu_pec.especie_gado EG ON EG.ID_ESPECIE_GADO = IG.ID_ESPECIE_GADO
                                                             WHERE LAC.ID_LOTE_ABATE = L.ID_LOTE_ABATE
                                                               AND EG.SEXO = 'F'
                                                               AND EG.DESCRICAO NOT LIKE 'VITELO%')
                                                       ELSE 0 END                                  AS QUANTIDADE_VACA,
                                                       MAX(RE.TEMPO_VIAGEM) OVER (PARTITION BY O.ID_ORDEM_COMPRA_GADO) AS TEMPO_VIAGEM,
                                                       DA.SIGLA                                    AS SIGLA_DESTINO,
                                                       (SELECT SUM(AD.QUANTIDADE)
                                                          FROM kestu_pec.acerto AC
                                                          JOIN kestu_pec.acerto_devolucao AD ON AD.ID_ACERTO = AC.ID_ACERTO
                                                          JOIN kestu_pec.especie_gado EG ON EG.ID_ESPECIE_GADO = AD.ID_ESPECIE_GADO
                                                         WHERE AC.ID_ORDEM_COMPRA_GADO = O.ID_ORDEM_COMPRA_GADO
                                                           AND EG.ID_ESPECIE_GADO = ESPECIE_GADO.ID_ESPECIE_GADO
                                                           AND EG.SEXO = 'M'
                                                           AND EG.DESCRICAO NOT LIKE '%TOURO%')    AS DEV_BOI,
                                                       (SELECT SUM(AD.QUANTIDADE)
                                                          FROM kestu_pec.acerto AC
                                                          JOIN kestu_pec.acerto_devolucao AD ON AD.ID_ACERTO = AC.ID_ACERTO
                                                          JOIN kestu_pec.especie_gado EG ON EG.ID_ESPECIE_GADO = AD.ID_ESPECIE_GADO
                                                         WHERE AC.ID_ORDEM_COMPRA_GADO = O.ID_ORDEM_COMPRA_GADO
                                                           AND EG.ID_ESPECIE_GADO = ESPECIE_GADO.ID_ESPECIE_GADO
                                                           AND EG.SEXO = 'M'
                                                           AND EG.DESCRICAO LIKE '%TOURO%')        AS DEV_TOURO,
                                                       (SELECT SUM(AD.QUANTIDADE)
                                                          FROM kestu_pec.acerto AC
                                                          JOIN kestu_pec.acerto_devolucao AD ON AD.ID_ACERTO = AC.ID_ACERTO
                                                          JOIN kestu_pec.especie_gado EG ON EG.ID_ESPECIE_GADO = AD.ID_ESPECIE_GADO
                                                         WHERE AC.ID_ORDEM_COMPRA_GADO = O.ID_ORDEM_COMPRA_GADO
                                                           AND EG.ID_ESPECIE_GADO = ESPECIE_GADO.ID_ESPECIE_GADO
                                                           AND EG.SEXO = 'F')                      AS DEV_VACA
                                                  FROM kestu_pec.ordem_compra_gado O
                                                  JOIN kestu_pec.lote_abate L
                                                    ON L.ID_ORDEM_COMPRA_GADO = O.ID_ORDEM_COMPRA_GADO
                                                   AND L.DATA = :DATA_ABATE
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
                                                 WHERE (:CODIGO_EMPRESA = 0 OR O.CODIGO_EMPRESA = :CODIGO_EMPRESA)) K
                                         WHERE K.QUANTIDADE_BOI > 0 OR K.QUANTIDADE_VACA > 0
                                            OR K.QUANTIDADE_VITELO > 0 OR K.QUANTIDADE_TOURO > 0
                                         GROUP BY K.ID_LOTE_ABATE, K.EMPRESA, K.LOCALIZACAO, K.SIF, K.SEQUENCIA,
                                                  K.NUMERO_LOTE, K.DATA, K.PECUARISTA, K.PROPRIEDADE,
                                                  K.ATESTADO_SANITARIO, K.CURRAL, K.RASTREADO, K.TEMPO_VIAGEM,
                                                  K.SIGLA_DESTINO, K.RASTREABILIDADE) LT
                                 GROUP BY LT.EMPRESA, LT.LOCALIZACAO, LT.SIF, LT.SEQUENCIA, LT.NUMERO_LOTE, LT.DATA,
                                          LT.PECUARISTA, LT.PROPRIEDADE, LT.ATESTADO_SANITARIO, LT.CURRAL,
                                          LT.RASTREADO, LT.TEMPO_VIAGEM, LT.SIGLA_DESTINO, LT.RASTREABILIDADE) X
                         GROUP BY X.RASTREABILIDADE, X.DESCRICAO, X.NUMERO_LOTE) N) G) Z
 GROUP BY Z.RASTREABILIDADE, Z.DESCRICAO, Z.DESCRICAO_LOTE
 ORDER BY Z.RASTREABILIDADE COLLATE "C", Z.DESCRICAO COLLATE "C" NULLS LAST, Z.DESCRICAO_LOTE COLLATE "C"
