/*
 * Parses a line-based text of type declarations into VocabularyType entries and answers lookups on
 * the result. vocabulary() reads the compiled-in resource on first use and keeps the list;
 * findType searches it by plain or path-qualified name, and namespaceOf maps a path to its XML
 * namespace. Malformed text stops the reading with file name and line number instead of giving a
 * partial list.
 */
#include "integration/FreightVocabulary.h"

#include <QFile>
#include <QSet>

#include <optional>
#include <stdexcept>

// The vocabulary is compiled in. Inside the add-on, the library's load (which registers the
// contracts) runs from a static constructor that may come before the resource's own;
// registering twice is harmless.
static void initializeVocabularyResource() {
    // Q_INIT_RESOURCE must not be used inside a namespace, so this function stands at global
    // scope.
    Q_INIT_RESOURCE(kestu_integration_vocabulary);
}

namespace kestu::integration::freight {

namespace {

// The kinds of section the vocabulary file has; envelopes are complex types that carry a value.
enum class Section { Complex, Envelope, Enumeration, Array };

std::optional<Section> sectionOf(const QString& word) {
    if (word == QLatin1String("complex"))
        return Section::Complex;
    if (word == QLatin1String("envelope"))
        return Section::Envelope;
    if (word == QLatin1String("enumeration"))
        return Section::Enumeration;
    if (word == QLatin1String("array"))
        return Section::Array;
    return std::nullopt;
}

// White space, comma and equals sign separate the parts of an entry and cannot belong to a name. A
// colon is let through, which allows an item type to be written as path:Name.
bool isName(const QString& text) {
    if (text.isEmpty())
        return false;
    for (const QChar c : text) {
        if (c.isSpace() || c == QLatin1Char(',') || c == QLatin1Char('='))
            return false;
    }
    return true;
}

} // namespace

QList<VocabularyType> readVocabulary(const QByteArray& text, const QString& fileName) {
    QList<VocabularyType> all;
    QSet<QString> names;
    std::optional<Section> section;
    QString path;
    const QList<QByteArray> lines = text.split('\n');
    for (qsizetype i = 0; i < lines.size(); ++i) {
        const QString line = QString::fromUtf8(lines.at(i));
        const QString trimmed = line.trimmed();
        const auto fail = [&](const QString& what) {
            throw std::invalid_argument(
                QStringLiteral("%1:%2: %3").arg(fileName).arg(i + 1).arg(what).toStdString());
        };
        if (trimmed.isEmpty() || trimmed.startsWith(QLatin1Char('#')))
            continue;

        // Indentation decides what a line is: text in the first column opens a section, indented
        // text is an entry of it. Blank lines are gone by now, so front() has a character to read.
        if (!line.front().isSpace()) {
            const QStringList words = trimmed.split(QLatin1Char(' '), Qt::SkipEmptyParts);
            section = sectionOf(words.value(0));
            if (words.size() != 2 || !section)
                fail(QStringLiteral(
                    "a section is \"complex\", \"envelope\", \"enumeration\" or \"array\" and a path"));
            path = words.at(1);
            continue;
        }
        if (!section)
            fail(QStringLiteral("an entry before the first section"));

        const qsizetype equals = trimmed.indexOf(QLatin1Char('='));
        VocabularyType t;
        t.path = path;
        t.name = (equals < 0 ? trimmed : trimmed.left(equals)).trimmed();
        const QString value = equals < 0 ? QString() : trimmed.mid(equals + 1).trimmed();
        if (!isName(t.name))
            fail(QStringLiteral("not a type name: ") + t.name);
        if (*section == Section::Complex) {
            if (equals >= 0)
                fail(QStringLiteral("a complex type takes no value: ") + t.name);
        } else if (*section == Section::Enumeration) {
            t.kind = Kind::Enumeration;
            // Splitting an empty value still gives one empty string, so an enumeration without
            // values fails here, as does a gap such as "A,,B".
            for (const QString& v : value.split(QLatin1Char(','))) {
                if (!isName(v.trimmed()))
                    fail(QStringLiteral("an empty or malformed value of ") + t.name);
                t.values.append(v.trimmed());
            }
        } else {
            // An envelope is a complex type with a mark, so it counts towards a unit's data
            // classes.
            t.kind = *section == Section::Array ? Kind::Array : Kind::Complex;
            t.envelope = *section == Section::Envelope;
            t.item = value;
            if (!isName(t.item))
                fail(QStringLiteral("no type given for ") + t.name);
        }
        if (names.contains(t.qualifiedName()))
            fail(QStringLiteral("declared twice: ") + t.qualifiedName());
        names.insert(t.qualifiedName());
        all.append(t);
    }
    return all;
}

const QList<VocabularyType>& vocabulary() {
    // FreightUnit uses pointers into this list as keys, so it is built once and must stay
    // unchanged. If reading throws, the static stays uninitialised and the next call tries again.
    static const QList<VocabularyType> all = [] {
        initializeVocabularyResource();
        const QString fileName = QStringLiteral(":/integration/freight.vocabulary");
        QFile file(fileName);
        if (!file.open(QIODevice::ReadOnly))
            throw std::logic_error("the freight vocabulary is not compiled in");
        return readVocabulary(file.readAll(), fileName);
    }();
    return all;
}

const VocabularyType* findType(const QString& name) {
    // The last colon splits the name, so a path may itself contain colons: "a:b:X" is type X in
    // path a:b.
    const qsizetype colon = name.lastIndexOf(QLatin1Char(':'));
    const QString path = colon < 0 ? QString() : name.left(colon);
    const QString plain = colon < 0 ? name : name.mid(colon + 1);
    const VocabularyType* found = nullptr;
    for (const VocabularyType& t : vocabulary()) {
        if (t.name != plain || (!path.isEmpty() && t.path != path))
            continue;
        // The loop goes on after a match to notice a plain name that occurs in several paths;
        // taking the first could bind the type to the wrong namespace.
        if (found)
            throw std::invalid_argument("type name found in several paths: " + name.toStdString());
        found = &t;
    }
    return found;
}

// Two paths have namespaces of their own; any other is passed to dataNamespace.
QString namespaceOf(const QString& path, const ContractNamespaces& namespaces) {
    if (path == QLatin1String(SerializationArraysPath))
        return namespaces.serializationArrays;
    if (path == QLatin1String(MessagePath))
        return namespaces.message;
    return namespaces.dataNamespace(path);
}

} // namespace kestu::integration::freight
