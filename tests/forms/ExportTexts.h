// The texts the export asks and tells, as the user reads them.
#pragma once

#include <QString>

namespace kestu::test {

inline const QString overwriteQuestion =
    QStringLiteral("O Arquivo informado já existe. \r\nDeseja sobrescrever o arquivo existente?");
inline const QString exported = QStringLiteral("Relatório exportado com sucesso");
inline const QString viewQuestion = QStringLiteral("Exportação concluída! \r\nDeseja visualizar a planilha?");

} // namespace kestu::test
