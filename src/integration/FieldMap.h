#pragma once

// The five keyed lists of the column-to-JSON field map, built when the library loads and
// released when it unloads (the field-map module's start-up and shutdown sections, run by
// initializeUnits() and finalizeUnits()). Between the two each accessor returns its list;
// before and after, nullptr.
//
//   CamposBoleto     keyed by dataset column (empty for fields without a source column)
//   CamposImpressao  keyed by dataset column
//   CamposCedente    keyed by JSON field name (payee data); both names empty in the entries
//   CamposConta      keyed by JSON field name (payee bank account)
//   CamposConvenio   keyed by JSON field name (collection agreement); the API credential
//                    fields are names only, the library holds no values for them

#include "integration/TDeDadosParaJSON.h"

#include <QList>
#include <QString>

#include <memory>
#include <utility>

namespace kestu::integration {

// An ordered list of key / entry pairs: insertion order, duplicate keys allowed. The list
// owns its entries.
class FieldMapList {
public:
    FieldMapList() = default;
    FieldMapList(const FieldMapList&) = delete;
    FieldMapList& operator=(const FieldMapList&) = delete;
    ~FieldMapList();

    void append(const QString& key, std::unique_ptr<TDeDadosParaJSON> entry);

    qsizetype count() const { return m_items.size(); }
    QString key(qsizetype i) const { return m_items.at(i).first; }
    const TDeDadosParaJSON* entry(qsizetype i) const { return m_items.at(i).second; }
    // The first item with this key, or -1.
    qsizetype indexOf(const QString& key) const;

    // Frees the entries in item order and empties the list; returns how many it freed.
    int clear();

private:
    QList<std::pair<QString, TDeDadosParaJSON*>> m_items;
};

FieldMapList* CamposBoleto();
FieldMapList* CamposImpressao();
FieldMapList* CamposCedente();
FieldMapList* CamposConta();
FieldMapList* CamposConvenio();

// Creates the five lists in the order above and fills each in its fixed order. Lists that
// already exist are released first, so building twice never leaks the first build.
void buildFieldMapLists();
// Releases the lists in the same order, each entry in item order, then the list, and clears
// its reference; a list that does not exist is skipped. Returns the number of entries freed,
// so a second release reports that it freed nothing.
int releaseFieldMapLists();

} // namespace kestu::integration
