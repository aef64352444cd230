/*
 * Holds the text form of the JSON field types and the constructor that fills a map entry from its
 * three values.
 */
#include "integration/TDeDadosParaJSON.h"

namespace kestu::integration {

QString toString(TJSONTipoCampo tipo) {
    // Without a default label, compilers can warn when a new enumerator has no case here.
    switch (tipo) {
    case tpString:
        return QStringLiteral("tpString");
    case tpNumeric:
        return QStringLiteral("tpNumeric");
    case tpInteger:
        return QStringLiteral("tpInteger");
    case tpBoolean:
        return QStringLiteral("tpBoolean");
    case tpDate:
        return QStringLiteral("tpDate");
    case tpDateTime:
        return QStringLiteral("tpDateTime");
    case tpMoney:
        return QStringLiteral("tpMoney");
    }
    // Reached only by a value outside the enumerators, such as a cast integer, which gives a null
    // string.
    return QString();
}

TDeDadosParaJSON::TDeDadosParaJSON(const QString& ANomeColunaDataSet, const QString& ANomeColunaAPI,
                                   TJSONTipoCampo ATipoDoCampoJSon)
    : m_nomeColunaDataSet(ANomeColunaDataSet)
    , m_nomeColunaAPI(ANomeColunaAPI)
    , m_tipoDoCampoJSON(ATipoDoCampoJSon) {}

} // namespace kestu::integration
