-- The role the add-on enables after connecting by itself. A PostgreSQL role is enabled by
-- membership (SET ROLE), not by a password.
DO $$
BEGIN
    IF NOT EXISTS (SELECT 1 FROM pg_roles WHERE rolname = 'kestu_user') THEN
        CREATE ROLE kestu_user NOLOGIN;
    END IF;
EXCEPTION WHEN duplicate_object OR unique_violation THEN
    NULL; -- created meanwhile by another session
END $$;

GRANT USAGE ON SCHEMA kestu, kestu_fis, kestu_pec, kestu_ven, pkg_kestu, pkg_erro,
      pkg_inconsistencia_contabil, pkg_lote_abate, pkg_registro_abate TO kestu_user;
GRANT SELECT ON ALL TABLES IN SCHEMA kestu, kestu_fis, kestu_pec, kestu_ven TO kestu_user;
GRANT INSERT, DELETE ON kestu.kestu_session, kestu_fis.inconsistencia_contabilizacao,
      kestu_fis.inconsistencia_contabil_pendente TO kestu_user;
GRANT USAGE ON ALL SEQUENCES IN SCHEMA kestu, kestu_fis TO kestu_user;
GRANT EXECUTE ON ALL FUNCTIONS IN SCHEMA kestu, pkg_kestu, pkg_erro, pkg_inconsistencia_contabil,
      pkg_lote_abate, pkg_registro_abate TO kestu_user;
-- The hand-over rows are reached only through kestu.kestu_session, which shows a session its own.
REVOKE ALL ON kestu.kestu_session_row FROM kestu_user;
