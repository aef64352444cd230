/*
 * Tests the freight type vocabulary from two sides: the built-in list that vocabulary() returns
 * and findType() searches, and the parser readVocabulary(), fed here with short texts. The first
 * two tests walk the whole built-in list, so a type added to it or taken out shifts the totals
 * they expect. The last two bring their own text: one follows well-formed sections through to the
 * types they yield, the other pairs malformed texts with the refusal expected. Throughout, a type
 * is identified by its path and name joined with a colon, as in P.A:Cliente.
 */
#include "integration/FreightVocabulary.h"
#include "integration/UnitBuilder.h"
#include "support/Refusals.h"

#include <QSet>

#include <gtest/gtest.h>

using namespace kestu::integration;
using namespace kestu::integration::freight;

TEST(FreightVocabulary, HoldsEveryTypeOnceAndEveryReferenceResolves) {
    // Envelopes are counted within the complex types, not beside them: of the 295 expected below,
    // 68 are envelopes and 227 are plain.
    int complex = 0, envelopes = 0, enumerations = 0, arrays = 0;
    QSet<QString> seen;
    for (const VocabularyType& t : vocabulary()) {
        EXPECT_FALSE(seen.contains(t.qualifiedName())) << t.qualifiedName().toStdString();
        seen.insert(t.qualifiedName());
        switch (t.kind) {
        case Kind::Complex:
            ++complex;
            if (t.envelope) {
                ++envelopes;
                EXPECT_EQ(t.path, QLatin1String(EnvelopePath));
                // What an envelope carries is a scalar or a type of the vocabulary; a page
                // envelope carries an array.
                if (UnitBuilder::scalarKind(t.item) == kestu::soap::TypeKind::None) {
                    // The item of an envelope is looked up as it stands, so a name found under
                    // several paths has to be written with its path, or findType() throws.
                    const VocabularyType* carried = findType(t.item);
                    // A fatal assertion, because carried is dereferenced just below.
                    ASSERT_NE(carried, nullptr)
                        << t.name.toStdString() << " carries " << t.item.toStdString();
                    if (t.name.startsWith(QLatin1String("PaginacaoOf"))) {
                        EXPECT_EQ(carried->kind, Kind::Array) << t.name.toStdString();
                    }
                }
            } else {
                EXPECT_TRUE(t.item.isEmpty());
            }
            break;
        case Kind::Enumeration:
            ++enumerations;
            EXPECT_FALSE(t.values.isEmpty()) << t.name.toStdString();
            // A set drops repeats, so the sizes agree only when no value is listed twice.
            EXPECT_EQ(QSet<QString>(t.values.begin(), t.values.end()).size(), t.values.size())
                << t.name.toStdString();
            break;
        case Kind::Array:
            ++arrays;
            if (UnitBuilder::scalarKind(t.item) == kestu::soap::TypeKind::None) {
                // An array names its item without a path, and the item is sought under the array's
                // own path. Looking up the bare name instead would throw for one that several
                // paths share.
                EXPECT_NE(findType(t.path + QLatin1Char(':') + t.item), nullptr)
                    << t.qualifiedName().toStdString();
            }
            break;
        }
    }
    // Exact totals catch an entry lost or gained in the data, which the checks inside the loop
    // would let through. A deliberate change to the vocabulary has to update them.
    EXPECT_EQ(complex, 295);
    EXPECT_EQ(envelopes, 68);
    EXPECT_EQ(enumerations, 105);
    EXPECT_EQ(arrays, 109);

    // Value names are written as the platform spells them, accents included.
    EXPECT_TRUE(findType(QStringLiteral("TipoContaBanco"))->values.contains(QStringLiteral("Poupança")));
    EXPECT_TRUE(
        findType(QStringLiteral("TipoEmbarcacao"))->values.contains(QStringLiteral("LançamentoDeLinhas")));
}

// A bare name held by several paths is refused with an exception instead of being resolved to one
// of them, while a name that is not there gives a null pointer.
TEST(FreightVocabulary, NamesUnderSeveralPathsMustBeQualified) {
    for (const char* name :
         {"Motorista", "Empresa", "Pedido", "Produto", "CTe", "Filial", "Carregamento", "CentroResultado"}) {
        EXPECT_THROW(findType(QLatin1String(name)), std::invalid_argument) << name;
        // Confirms the premise of the refusal: the name really occurs at least twice among the
        // complex types. As qualified names are unique, two matches mean two different paths.
        int paths = 0;
        for (const VocabularyType& t : vocabulary())
            paths += (t.kind == Kind::Complex && t.name == QLatin1String(name)) ? 1 : 0;
        EXPECT_GE(paths, 2) << name;
    }
    EXPECT_NE(findType(QStringLiteral("Dominio.ObjetosDeValor:Motorista")), nullptr);
    // The path given is binding: Motorista exists under Dominio.ObjetosDeValor, yet asking for it
    // under the MDFe path finds nothing.
    EXPECT_EQ(findType(QStringLiteral("Dominio.ObjetosDeValor.MDFe:Motorista")), nullptr);
    EXPECT_EQ(findType(QStringLiteral("NoSuchType")), nullptr);
}

TEST(FreightVocabulary, ReadsEachKindOfSectionInFileOrder) {
    // One entry for each kind of section, mixed with what the reader has to pass over: a comment,
    // a blank line, uneven spaces round the commas and, in the last section, carriage returns
    // before the line feeds.
    const QList<VocabularyType> types = readVocabulary("# a comment\n"
                                                       "complex P.A\n"
                                                       "  Cliente\n"
                                                       "\n"
                                                       "envelope SGT.WebService\n"
                                                       "  RetornoOfint = int\n"
                                                       "enumeration P.A\n"
                                                       "  Tipo = Nao, Sim ,Poupança\n"
                                                       "array #serialization-arrays\r\n"
                                                       "  ArrayOfint = int\r\n",
                                                       QStringLiteral("test.vocabulary"));
    ASSERT_EQ(types.size(), 4);
    EXPECT_EQ(types[0].qualifiedName(), QStringLiteral("P.A:Cliente"));
    EXPECT_EQ(types[0].kind, Kind::Complex);
    EXPECT_FALSE(types[0].envelope);
    EXPECT_EQ(types[1].kind, Kind::Complex);
    EXPECT_TRUE(types[1].envelope);
    EXPECT_EQ(types[1].item, QStringLiteral("int"));
    EXPECT_EQ(types[2].kind, Kind::Enumeration);
    // Values are trimmed on both sides, so " Sim " arrives as "Sim".
    EXPECT_EQ(types[2].values, (QStringList{"Nao", "Sim", "Poupança"}));
    EXPECT_EQ(types[3].kind, Kind::Array);
    // The # that starts a comment at the head of the text is here part of the path, and the
    // carriage return has not stuck to it.
    EXPECT_EQ(types[3].qualifiedName(), QStringLiteral("#serialization-arrays:ArrayOfint"));
    EXPECT_EQ(types[3].item, QStringLiteral("int"));
}

TEST(FreightVocabulary, MalformedLinesNameTheirFileAndLine) {
    kestu::test::expectRefusals<std::invalid_argument>(
        {
            {"  Cliente\n", "v:1: an entry before the first section"},
            {"complex\n  Cliente\n", "v:1: a section is"},
            {"struct P.A\n", "v:1: a section is"},
            {"complex P.A\n  Cliente = X\n", "v:2: a complex type takes no value: Cliente"},
            {"complex P.A\n  Cli ente\n", "v:2: not a type name: Cli ente"},
            {"complex P.A\n  Cliente\n\n  Cliente\n", "v:4: declared twice: P.A:Cliente"},
            {"enumeration P.A\n  Tipo\n", "v:2: an empty or malformed value of Tipo"},
            {"enumeration P.A\n  Tipo = Nao,, Sim\n", "v:2: an empty or malformed value of Tipo"},
            {"envelope SGT.WebService\n  RetornoOfint\n", "v:2: no type given for RetornoOfint"},
            {"array P.A\n  ArrayOfX =\n", "v:2: no type given for ArrayOfX"},
        },
        [](const char* text) { readVocabulary(text, QStringLiteral("v")); });
}
