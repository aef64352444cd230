#pragma once

// The statements of the error window and of the inconsistency listing, once per dialect.

#include "platform/db/SqlText.h"

class QObject;

namespace kestu::errors::sql {

// The user's message for a raw error text, bound to :1.
inline const db::SqlText kMensagemErro{
    {QStringLiteral("select pkg_erro_mensagem_erro(:1) mensagem")},
    {QStringLiteral("select pkg_erro.mensagem_erro(:1) mensagem")},
};

// Every recorded inconsistency with the first 250 characters of its description, by date and
// kind of document. Both dialects read it alike (substr counts characters in both).
inline const db::SqlText kInconsistencias{
    {QStringLiteral("select i.*,"), QStringLiteral("       substr(i.descricao_erro, 1, 250) descricao"),
     QStringLiteral("  from kestu_fis.inconsistencia_contabilizacao i"), QStringLiteral("order by i.data,"),
     QStringLiteral("         i.especie")},
    {QStringLiteral("select i.*,"), QStringLiteral("       substr(i.descricao_erro, 1, 250) descricao"),
     QStringLiteral("  from kestu_fis.inconsistencia_contabilizacao i"), QStringLiteral("order by i.data,"),
     QStringLiteral("         i.especie")},
};

// A block of the host's procedural language. PostgreSQL runs it as one DO statement. SQLite has
// no blocks: its statements run in order inside one savepoint, all or nothing; a SQLite
// transaction may write through only one of the host file's schema names, so they name tables
// without a schema.
struct HostBlock {
    QStringList sqlite;
    QString postgres;
};

// Records the accounting inconsistencies of the failed operation.
inline const HostBlock kGravaInconsistencia{
    {QStringLiteral("SELECT pkg_inconsistencia_contabil_grava_inconsistencia()")},
    QStringLiteral("DO $$BEGIN PERFORM pkg_inconsistencia_contabil.grava_inconsistencia(); END$$"),
};

// Resets the host's record-keeping and empties the inconsistency table (no condition).
inline const HostBlock kZeraInconsistencia{
    {QStringLiteral("SELECT pkg_inconsistencia_contabil_zera_inconsistencia()"),
     QStringLiteral("DELETE FROM inconsistencia_contabilizacao")},
    QStringLiteral("DO $$BEGIN PERFORM pkg_inconsistencia_contabil.zera_inconsistencia(); "
                   "DELETE FROM kestu_fis.inconsistencia_contabilizacao; END$$"),
};

// Runs a block on Data_Base with query objects owned by owner and released before returning.
// Database errors reach the caller; on SQLite nothing of a failed block stays.
void executeBlock(const HostBlock& block, QObject* owner);

} // namespace kestu::errors::sql
