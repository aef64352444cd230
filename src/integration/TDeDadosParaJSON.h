#pragma once

// One entry of the column-to-JSON field map: which dataset column of the host's boleto
// (bank collection document) datasets feeds which field of the boleto registration API's
// JSON documents, and as which JSON type. The library only carries the map; the JSON writer
// and the requests that would read it live outside it.

#include <QString>

namespace kestu::integration {

// JSON field types, in their fixed order (values 0 to 6).
enum TJSONTipoCampo { tpString, tpNumeric, tpInteger, tpBoolean, tpDate, tpDateTime, tpMoney };

// The enumeration value's name ("tpMoney").
QString toString(TJSONTipoCampo tipo);

class TDeDadosParaJSON {
public:
    TDeDadosParaJSON(const QString& ANomeColunaDataSet, const QString& ANomeColunaAPI,
                     TJSONTipoCampo ATipoDoCampoJSon);

    // The dataset column that supplies the value; empty when the entry has no source column.
    QString NomeColunaDataSet() const { return m_nomeColunaDataSet; }
    void setNomeColunaDataSet(const QString& value) { m_nomeColunaDataSet = value; }

    // The JSON field name; empty in the lists keyed by the JSON field name itself.
    QString NomeColunaAPI() const { return m_nomeColunaAPI; }
    void setNomeColunaAPI(const QString& value) { m_nomeColunaAPI = value; }

    TJSONTipoCampo TipoDoCampoJSON() const { return m_tipoDoCampoJSON; }
    void setTipoDoCampoJSON(TJSONTipoCampo value) { m_tipoDoCampoJSON = value; }

private:
    QString m_nomeColunaDataSet;
    QString m_nomeColunaAPI;
    TJSONTipoCampo m_tipoDoCampoJSON;
};

} // namespace kestu::integration
