#pragma once

// The freight-management platform's shared vocabulary: every complex type, enumeration
// (with its values) and array type its four services (WSCargas, WSNFe, WSCTe, WSMDFe)
// exchange, each under its data path, and the envelopes RetornoOf... / PaginacaoOf... in
// which every operation answers, with the value each carries. The types are data, in
// vocabulary/freight.vocabulary (compiled in; its head describes the format); this is its
// reader and the look-up by name.
//
// Only the envelopes' fields are declared: the fields of the other complex types come from
// the platform's published service descriptions, which this library does not have, so those
// types carry names, namespaces and registrations and no fields. A contract module
// registers the vocabulary types its operations reach (FreightContract.h).
//
// Paths are the platform's data paths ("Dominio.ObjetosDeValor.MDFe"); two stand for the
// platform's other namespaces: SerializationArraysPath for arrays of scalars and MessagePath
// for the uploaded-file type StreamBody. A type is named "path:Name", or just "Name" where
// only one path has that name.

#include "integration/ContractNamespaces.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

namespace kestu::integration::freight {

inline constexpr char SerializationArraysPath[] = "#serialization-arrays";
inline constexpr char MessagePath[] = "#message";
inline constexpr char EnvelopePath[] = "SGT.WebService";

enum class Kind { Complex, Enumeration, Array };

struct VocabularyType {
    Kind kind = Kind::Complex;
    QString path;
    QString name;
    QStringList values; // enumerations
    // Arrays: the item type, a name in the same path or a scalar name. Envelopes: the value
    // carried (Objeto of RetornoOf..., the Itens array of PaginacaoOf...), a qualified type
    // name or a scalar name.
    QString item;
    bool envelope = false;

    QString qualifiedName() const { return path + QLatin1Char(':') + name; }
};

// The compiled-in vocabulary, read on first use.
const QList<VocabularyType>& vocabulary();

// Reads a vocabulary text in file order. A malformed line (an unknown section, an entry
// before any section, a type declared twice, an enumeration without values, an envelope or
// array without its type) throws std::invalid_argument naming the file and the line.
QList<VocabularyType> readVocabulary(const QByteArray& text, const QString& fileName);

// The type a name denotes ("path:Name" or a name found in one path only), or nullptr when no
// path has it. Throws std::invalid_argument for an unqualified name found in several paths.
const VocabularyType* findType(const QString& name);

// The namespace URI of a path under the given configuration.
QString namespaceOf(const QString& path, const ContractNamespaces& namespaces);

} // namespace kestu::integration::freight
