/*
 * Turns the text of a window description into a Description, and the words of its values into
 * numbers, flags and colours. find() loads a resource by name, parse() goes through it line by
 * line, and parseItems() splits each property value into items. The items stay texts until a
 * caller asks for a type, so a wrong number or colour is reported only then, with the file and
 * line kept in the value. Every fault is thrown as a DescriptionError; find() returns null only
 * when the resource cannot be opened.
 */
#include "Description.h"

#include "DescriptionError.h"

#include <QDir>
#include <QFile>
#include <QHash>
#include <QRegularExpression>

namespace kestu::ui {

namespace {

// The keys are lower case because toColor() lowers the word before it looks it up.
const QHash<QString, QColor>& namedColors() {
    // The desktop's system colours at their classic values, so windows look the same everywhere.
    static const QHash<QString, QColor> colors{
        {QStringLiteral("black"), QColor(0, 0, 0)},
        {QStringLiteral("white"), QColor(255, 255, 255)},
        {QStringLiteral("navy"), QColor(0, 0, 128)},
        {QStringLiteral("maroon"), QColor(128, 0, 0)},
        {QStringLiteral("green"), QColor(0, 128, 0)},
        {QStringLiteral("olive"), QColor(128, 128, 0)},
        {QStringLiteral("purple"), QColor(128, 0, 128)},
        {QStringLiteral("teal"), QColor(0, 128, 128)},
        {QStringLiteral("gray"), QColor(128, 128, 128)},
        {QStringLiteral("silver"), QColor(192, 192, 192)},
        {QStringLiteral("red"), QColor(255, 0, 0)},
        {QStringLiteral("lime"), QColor(0, 255, 0)},
        {QStringLiteral("yellow"), QColor(255, 255, 0)},
        {QStringLiteral("blue"), QColor(0, 0, 255)},
        {QStringLiteral("fuchsia"), QColor(255, 0, 255)},
        {QStringLiteral("aqua"), QColor(0, 255, 255)},
        {QStringLiteral("btnface"), QColor(240, 240, 240)},
        {QStringLiteral("btnshadow"), QColor(160, 160, 160)},
        {QStringLiteral("btnhighlight"), QColor(255, 255, 255)},
        {QStringLiteral("window"), QColor(255, 255, 255)},
        {QStringLiteral("windowtext"), QColor(0, 0, 0)},
        {QStringLiteral("windowframe"), QColor(100, 100, 100)},
        {QStringLiteral("graytext"), QColor(109, 109, 109)},
        {QStringLiteral("highlight"), QColor(0, 120, 215)},
        {QStringLiteral("highlighttext"), QColor(255, 255, 255)},
        {QStringLiteral("infobk"), QColor(255, 255, 225)},
    };
    return colors;
}

// "B_Sair: BarButton in ToolBar1" captures B_Sair, BarButton and ToolBar1; "ToolBar1" alone leaves
// the last two empty, and the empty kind is what marks a section as changing an existing
// component.
const QRegularExpression& headerPattern() {
    // NAME[: KIND][ in PARENT]
    static const QRegularExpression re(QStringLiteral(
        R"(^([A-Za-z_][A-Za-z0-9_]*)\s*(?::\s*([A-Za-z_][A-Za-z0-9_]*))?\s*(?:\bin\s+([A-Za-z_][A-Za-z0-9_]*))?\s*$)"));
    return re;
}

const QRegularExpression& windowPattern() {
    static const QRegularExpression re(
        QStringLiteral(R"(^window\s+([A-Za-z_][A-Za-z0-9_]*)\s*(?::\s*([A-Za-z_][A-Za-z0-9_]*))?\s*$)"));
    return re;
}

// The name cannot contain '=', so the first one ends it and the value may hold more. An empty
// value matches too and is refused by parseItems().
const QRegularExpression& propertyPattern() {
    static const QRegularExpression re(QStringLiteral(R"(^([A-Za-z_@][A-Za-z0-9_.@]*)\s*=\s*(.*)$)"));
    return re;
}

// Splits "a, "b, c", d" into its items; quoted items keep commas and take escapes.
QStringList parseItems(const QString& text, const QString& file, int line) {
    QStringList items;
    int i = 0;
    const int n = int(text.size());
    auto skipSpaces = [&] {
        while (i < n && text[i].isSpace())
            ++i;
    };
    skipSpaces();
    if (i == n)
        throw DescriptionError(file, line, QStringLiteral("a property needs a value"));
    // Each turn reads one item and ends either at the end of the text or just past a comma. After
    // a trailing comma, as in "Top,", the next turn finds nothing and throws for an empty item.
    while (true) {
        skipSpaces();
        QString item;
        if (i < n && text[i] == u'"') {
            ++i;
            bool closed = false;
            while (i < n) {
                const QChar c = text[i++];
                if (c == u'"') {
                    closed = true;
                    break;
                }
                // A backslash as the very last character has nothing to escape; it is kept as it
                // is, and the text then fails as unterminated.
                if (c == u'\\' && i < n) {
                    const QChar e = text[i++];
                    switch (e.unicode()) {
                    case u'n':
                        item += u'\n';
                        break;
                    case u'r':
                        item += u'\r';
                        break;
                    case u't':
                        item += u'\t';
                        break;
                    case u'"':
                    case u'\\':
                        item += e;
                        break;
                    default:
                        throw DescriptionError(file, line, QStringLiteral("unknown escape \\%1").arg(e));
                    }
                    continue;
                }
                item += c;
            }
            if (!closed)
                throw DescriptionError(file, line, QStringLiteral("unterminated text"));
            // Spaces after the closing quote are skipped so that the checks below see the comma or
            // the end of the text.
            skipSpaces();
        } else {
            // A bare item runs to the next comma and keeps its inner spaces. It may not be empty;
            // an empty text has to be written as a pair of quotes.
            const int start = i;
            while (i < n && text[i] != u',')
                ++i;
            item = text.mid(start, i - start).trimmed();
            if (item.isEmpty())
                throw DescriptionError(file, line, QStringLiteral("empty item in a list"));
            if (item.contains(u'"'))
                throw DescriptionError(file, line, QStringLiteral("a text must be quoted as a whole"));
        }
        items.append(item);
        if (i == n)
            break;
        // Only a quoted item can fail here, as in "a" b, because a bare one stops at a comma or at
        // the end.
        if (text[i] != u',')
            throw DescriptionError(file, line, QStringLiteral("expected ',' after an item"));
        ++i;
    }
    return items;
}

} // namespace

void DescriptionValue::fail(const QString& message) const {
    throw DescriptionError(file, line, message);
}

// The typed readers below all come through here, so a list given where one value belongs fails for
// each of them.
QString DescriptionValue::text() const {
    if (items.size() != 1)
        fail(QStringLiteral("expected one value, found %1").arg(items.size()));
    return items.first();
}

// A number too large for an int, such as 3000000000, fails like a word does.
int DescriptionValue::toInt() const {
    bool ok = false;
    const int v = text().toInt(&ok);
    if (!ok)
        fail(QStringLiteral("'%1' is not a whole number").arg(text()));
    return v;
}

// The decimal sign is a point whatever the locale. "1,5" has already been split into two items and
// fails in text().
double DescriptionValue::toDouble() const {
    bool ok = false;
    const double v = text().toDouble(&ok);
    if (!ok)
        fail(QStringLiteral("'%1' is not a number").arg(text()));
    return v;
}

// The result is the position in the list, so "true" must stay second.
bool DescriptionValue::toBool() const {
    return oneOf({QStringLiteral("false"), QStringLiteral("true")}) == 1;
}

QColor DescriptionValue::toColor() const {
    const QString t = text();
    // Qt also reads other lengths, such as #fff; the size test admits only '#' with six digits.
    if (t.startsWith(u'#')) {
        const QColor c = QColor::fromString(t);
        if (c.isValid() && t.size() == 7)
            return c;
    } else {
        const auto it = namedColors().constFind(t.toLower());
        if (it != namedColors().constEnd())
            return *it;
    }
    fail(QStringLiteral("'%1' is not a colour").arg(t));
}

// Returns the position of the word, so callers depend on the order of their list.
int DescriptionValue::oneOf(const QStringList& words) const {
    const QString t = text();
    for (int i = 0; i < words.size(); ++i)
        if (t.compare(words[i], Qt::CaseInsensitive) == 0)
            return i;
    fail(QStringLiteral("'%1' is not one of: %2").arg(t, words.join(QStringLiteral(", "))));
}

// The first line that is neither blank nor a comment must be the window line. After it, an
// unindented line opens a component section, and an indented one adds a property to whatever was
// opened last. A non-empty d.name tells that the window line has been read, since its pattern
// demands a name.
Description Description::parse(const QString& text, const QString& file) {
    Description d;
    d.file = file;
    const QStringList lines = text.split(u'\n');
    // Null until the first component line. That is never followed below, because inWindow stays
    // true from the window line until that same component line.
    ComponentSection* section = nullptr;
    bool inWindow = false;
    for (int index = 0; index < lines.size(); ++index) {
        const int lineNo = index + 1;
        QString line = lines[index];
        if (line.endsWith(u'\r'))
            line.chop(1);
        const QString trimmed = line.trimmed();
        // The test uses the trimmed line, so an indented '#' starts a comment too; a colour like
        // #ff0000 stands after the '=' and is not affected.
        if (trimmed.isEmpty() || trimmed.startsWith(u'#'))
            continue;
        const bool indented = line.at(0).isSpace();
        if (!indented) {
            if (d.name.isEmpty()) {
                const auto m = windowPattern().match(trimmed);
                if (!m.hasMatch())
                    throw DescriptionError(
                        file, lineNo, QStringLiteral("a description starts with 'window NAME [: BASE]'"));
                d.name = m.captured(1);
                d.base = m.captured(2);
                inWindow = true;
                continue;
            }
            const auto m = headerPattern().match(trimmed);
            // The component pattern would accept "window in X" as a component called window, so
            // the prefix is refused separately.
            if (!m.hasMatch() || trimmed.startsWith(QLatin1String("window ")))
                throw DescriptionError(
                    file, lineNo, QStringLiteral("expected a component line 'NAME[: KIND][ in PARENT]'"));
            ComponentSection s;
            s.name = m.captured(1);
            s.kind = m.captured(2);
            s.parent = m.captured(3);
            s.line = lineNo;
            // Only sections that create are compared, ignoring case: Edit1 and EDIT1 clash, while
            // several sections may change the same component.
            for (const ComponentSection& other : std::as_const(d.components))
                if (s.createsComponent() && other.createsComponent() &&
                    other.name.compare(s.name, Qt::CaseInsensitive) == 0)
                    throw DescriptionError(file, lineNo,
                                           QStringLiteral("component '%1' is created twice").arg(s.name));
            d.components.append(s);
            // Appending can move the list's elements, so the pointer is taken again after each
            // append and must not be kept across one.
            section = &d.components.last();
            inWindow = false;
            continue;
        }
        if (d.name.isEmpty())
            throw DescriptionError(file, lineNo, QStringLiteral("a property before the 'window' line"));
        const auto m = propertyPattern().match(trimmed);
        if (!m.hasMatch())
            throw DescriptionError(file, lineNo, QStringLiteral("expected 'Property = value'"));
        PropertySetting p;
        p.name = m.captured(1).toLatin1();
        p.value.items = parseItems(m.captured(2), file, lineNo);
        p.value.file = file;
        p.value.line = lineNo;
        if (inWindow)
            d.window.append(p);
        else
            section->properties.append(p);
    }
    if (d.name.isEmpty())
        throw DescriptionError(file, 0, QStringLiteral("empty description"));
    return d;
}

namespace DescriptionLibrary {

namespace {
const QString& folder() {
    static const QString path = QStringLiteral(":/kestu/windows");
    return path;
}
} // namespace

// Only a description that was parsed and passed the name check enters the cache. A missing or
// faulty one is tried again on the next call, and callers share the one cached object.
std::shared_ptr<const Description> find(const QString& name) {
    static QHash<QString, std::shared_ptr<const Description>> cache;
    const auto it = cache.constFind(name);
    if (it != cache.constEnd())
        return *it;
    const QString fileName = name + QStringLiteral(".window");
    QFile file(folder() + u'/' + fileName);
    if (!file.open(QIODevice::ReadOnly))
        return nullptr;
    auto description =
        std::make_shared<const Description>(Description::parse(QString::fromUtf8(file.readAll()), fileName));
    // The comparison minds case, so the name on the window line must match the requested name
    // exactly.
    if (description->name != name)
        throw DescriptionError(
            fileName, 1, QStringLiteral("the file describes '%1', not '%2'").arg(description->name, name));
    cache.insert(name, description);
    return description;
}

// Cuts the seven characters of the ending: "F_Main.window" gives "F_Main". The files are not
// opened, so a listed name can still fail in find().
QStringList names() {
    QStringList result;
    for (const QString& entry :
         QDir(folder()).entryList({QStringLiteral("*.window")}, QDir::Files, QDir::Name))
        result.append(entry.chopped(int(qstrlen(".window"))));
    return result;
}

} // namespace DescriptionLibrary

} // namespace kestu::ui
