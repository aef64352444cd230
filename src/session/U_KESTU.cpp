#include "U_KESTU.h"

#include "SessionSql.h"

#include "platform/db/Database.h"
#include "platform/db/Query.h"

namespace kestu::session {

namespace {

const QString kDataBase = QStringLiteral("Data_Base");

// A query on Data_Base with the text of the connection's dialect.
void prepare(db::Query& query, const db::SqlText& text, const QString& databaseName = kDataBase) {
    query.setDatabaseName(databaseName);
    query.setSql(text.forDialect(query.database()->dialect()));
}

QString upperAsciiOnly(QString text) {
    for (QChar& c : text) {
        if (c >= u'a' && c <= u'z')
            c = QChar(c.unicode() - (u'a' - u'A'));
    }
    return text;
}

} // namespace

QString NomeEmpresa(double empresa) {
    if (empresa <= 0)
        return QStringLiteral("<Todas>");
    db::Query query;
    prepare(query, sql::kNomeEmpresa);
    query.bindFloat(QStringLiteral("empresa"), empresa);
    query.open();
    if (query.eof())
        return {};
    return upperAsciiOnly(query.fieldByName(QStringLiteral("NOME")).asString());
}

QVariant BuscaValor(const QString& tabela, const QString& coluna, const QString& chave,
                    const QString& condicao, const QVariant& valor) {
    db::Query query;
    query.setDatabaseName(kDataBase);
    QStringList lines{QStringLiteral("SELECT ") + coluna + QStringLiteral(" FROM ") + tabela +
                      QStringLiteral(" WHERE ") + chave + QStringLiteral(" = :1")};
    if (!condicao.isEmpty())
        lines << QStringLiteral("AND (") + condicao + u')';
    query.setSql(lines);
    query.bindString(QStringLiteral("1"), valor.isNull() ? QString() : valor.toString());
    query.open();
    if (query.eof())
        return {};
    return query.field(0).value();
}

QVariant EmpresaAtual() {
    db::Query query;
    prepare(query, sql::kGetEmpresa);
    query.open();
    const db::Field field = query.fieldByName(QStringLiteral("EMPRESA"));
    if (query.eof() || field.isNull())
        return {};
    return QVariant(qint32(field.asInteger()));
}

QDateTime DataHoraServidor() {
    db::Query query;
    prepare(query, sql::kServerClock);
    query.open();
    return query.fieldByName(QStringLiteral("Data")).asDateTime();
}

void LerParametrosSessao(QString& parametros) {
    db::Query query;
    prepare(query, sql::kReadHandOver, QStringLiteral("data_base"));
    query.open();
    QStringList lines;
    const db::Field name = query.fieldByName(QStringLiteral("name"));
    const db::Field value = query.fieldByName(QStringLiteral("c_value"));
    while (!query.eof()) {
        QString parameter = name.asString();
        parameter.remove(QStringLiteral("*BDE*"), Qt::CaseSensitive);
        lines << parameter + u'=' + value.asString();
        query.next();
    }
    query.close();
    parametros.clear();
    for (const QString& line : lines)
        parametros += line + QStringLiteral("\r\n");
    query.setSql(sql::kDeleteHandOver.forDialect(query.database()->dialect()));
    query.execSql();
}

} // namespace kestu::session
