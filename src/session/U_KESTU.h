#pragma once

// Routines the library's windows share. Each database routine runs its own query on Data_Base
// and releases it before returning; database errors reach the caller as exceptions.

#include <QDateTime>
#include <QString>
#include <QVariant>

namespace kestu::session {

// The company's name in capitals (only a–z are raised), "<Todas>" for a code of 0 or less, the
// empty text when there is no such company.
QString NomeEmpresa(double empresa);

// The value of column in the row of table whose key column equals key (bound as text, null as
// the empty text), with an extra condition when not empty; null without a row. Table, column and
// condition are fixed texts of the caller, never user input.
QVariant BuscaValor(const QString& tabela, const QString& coluna, const QString& chave,
                    const QString& condicao, const QVariant& valor);

// The session's current company (a 32-bit integer; null when the session has none).
QVariant EmpresaAtual();

// The database server's date and time.
QDateTime DataHoraServidor();

// Reads the session hand-over rows as "NAME=value" lines (each ended by CR LF, the marker
// removed from the name) and deletes them.
void LerParametrosSessao(QString& parametros);

} // namespace kestu::session
