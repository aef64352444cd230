/*
 * Reads an XML layout description into a ReportLayout in one forward pass, by recursive descent. A
 * method for each kind of tag takes the attributes, checks them, then reads the children or moves
 * to the end tag. The methods share one stream reader, so its position is the state that links
 * them, and the order of calls matters. A rule broken in the description throws a LayoutError with
 * the source name and the reader's line, and no partial layout is returned.
 */
#include "LayoutReader.h"

#include <QFile>
#include <QSet>
#include <QXmlStreamReader>

namespace kestu::report {

// The message is put together as source:line: text, while source and line are also kept apart for
// callers that want them separately.
LayoutError::LayoutError(const QString& source, qint64 line, const QString& message)
    : std::runtime_error(QStringLiteral("%1:%2: %3").arg(source).arg(line).arg(message).toStdString())
    , m_source(source)
    , m_line(line) {}

namespace {

// Each method that reads an element starts with the reader on its start tag and must return with
// it on the matching end tag. The loops depend on this: readNextStartElement() returns false at
// the next end tag, which is taken as the end of the parent.
class Parser {
public:
    Parser(QIODevice& device, const QString& source)
        : m_xml(&device)
        , m_source(source) {}

    ReportLayout report() {
        if (!m_xml.readNextStartElement())
            fail(m_xml.hasError() ? m_xml.errorString() : QStringLiteral("empty description"));
        if (m_xml.name() != u"report")
            fail(QStringLiteral("expected <report>, found <%1>").arg(m_xml.name()));
        ReportLayout layout = reportBody();
        // Malformed XML makes readNextStartElement() return false just as an end tag does, so the
        // loops finish quietly with a partial layout. This check turns that into an error before
        // the layout gets out.
        if (m_xml.hasError())
            fail(m_xml.errorString());
        return layout;
    }

private:
    // The line is where the reader stands at the time of the call, so a check made after an
    // element's children were read reports its end tag's line.
    [[noreturn]] void fail(const QString& message) const {
        throw LayoutError(m_source, m_xml.lineNumber(), message);
    }

    // The attributes of the current tag, each to be taken once; what is left is an error.
    class Attributes {
    public:
        // Holds its own copy of the attributes, so they stay available when the reader moves on.
        // Error messages, however, take the tag name from the reader, so use this before reading
        // children.
        Attributes(const Parser& parser)
            : m_parser(parser)
            , m_attributes(parser.m_xml.attributes()) {}

        bool has(const char* name) const { return m_attributes.hasAttribute(QLatin1StringView(name)); }
        QString text(const char* name, const QString& fallback = {}) {
            m_taken.insert(QString::fromLatin1(name));
            return has(name) ? m_attributes.value(QLatin1StringView(name)).toString() : fallback;
        }
        QString required(const char* name) {
            if (!has(name))
                m_parser.fail(QStringLiteral("<%1> needs %2=\"…\"").arg(m_parser.m_xml.name(), name));
            return text(name);
        }
        // Without a fallback the attribute is mandatory: required() throws when it is absent, so
        // the dereference below is reached only with a fallback present.
        double number(const char* name, std::optional<double> fallback = std::nullopt) {
            if (!has(name)) {
                if (!fallback)
                    required(name);
                m_taken.insert(QString::fromLatin1(name));
                return *fallback;
            }
            return toNumber(name, text(name));
        }
        // Accepts exactly "true" or "false"; other spellings such as "1" or "True" are errors, not
        // the fallback.
        bool flag(const char* name, bool fallback = false) {
            if (!has(name)) {
                m_taken.insert(QString::fromLatin1(name));
                return fallback;
            }
            const QString value = text(name);
            if (value == u"true")
                return true;
            if (value == u"false")
                return false;
            m_parser.fail(QStringLiteral("%1=\"%2\": expected true or false").arg(name, value));
        }
        Colour color(const char* name, const Colour& fallback) {
            if (!has(name)) {
                m_taken.insert(QString::fromLatin1(name));
                return fallback;
            }
            const QString value = text(name);
            const std::optional<Colour> c = Colour::fromString(value);
            if (!c)
                m_parser.fail(QStringLiteral("%1=\"%2\": not a colour").arg(name, value));
            return *c;
        }
        double toNumber(const char* name, const QString& value) const {
            bool ok = false;
            const double n = value.trimmed().toDouble(&ok);
            if (!ok)
                m_parser.fail(QStringLiteral("%1=\"%2\": not a number").arg(name, value));
            return n;
        }
        // Every attribute must have been taken.
        void done() const {
            // Call this after the last attribute has been asked for: one asked for later would
            // already have been reported as unknown.
            for (const QXmlStreamAttribute& a : m_attributes)
                if (!m_taken.contains(a.name().toString()))
                    m_parser.fail(
                        QStringLiteral("<%1> has no attribute %2").arg(m_parser.m_xml.name(), a.name()));
        }

    private:
        const Parser& m_parser;
        QXmlStreamAttributes m_attributes;
        QSet<QString> m_taken;
    };

    ReportLayout reportBody() {
        ReportLayout layout;
        Attributes a(*this);
        layout.name = a.text("name");
        layout.pipeline = a.text("pipeline");
        a.done();
        bool havePage = false;
        while (m_xml.readNextStartElement()) {
            const QStringView tag = m_xml.name();
            if (tag == u"page") {
                layout.page = page();
                havePage = true;
            } else if (tag == u"title") {
                // The argument is evaluated first, so the whole band has been read when setOnce()
                // looks at the slot. The reader then stands on the band's end tag, which is where
                // setOnce() gets the name for its message.
                setOnce(layout.title, band());
            } else if (tag == u"page-header") {
                setOnce(layout.pageHeader, band());
            } else if (tag == u"detail") {
                setOnce(layout.detail, band());
            } else if (tag == u"page-footer") {
                setOnce(layout.pageFooter, band());
            } else if (tag == u"summary") {
                setOnce(layout.summary, band());
            } else if (tag == u"group") {
                layout.groups.push_back(group());
            } else {
                fail(QStringLiteral("unknown section <%1>").arg(tag));
            }
        }
        // Checked after the loop because the sections may come in any order.
        if (!havePage && layout.pageHeader)
            fail(QStringLiteral("a report with a page header needs <page>"));
        return layout;
    }

    void setOnce(std::optional<Band>& slot, Band band) {
        if (slot)
            fail(QStringLiteral("<%1> given twice").arg(m_xml.name()));
        slot = std::move(band);
    }

    PageSetup page() {
        PageSetup page;
        Attributes a(*this);
        page.width = a.number("width");
        page.height = a.number("height");
        // Left out, the margins are 6.35 mm on each side; when given, exactly four numbers
        // separated by blanks are needed.
        const QString margins = a.text("margins", QStringLiteral("6.35 6.35 6.35 6.35"));
        a.done();
        const QStringList parts = margins.split(u' ', Qt::SkipEmptyParts);
        if (parts.size() != 4)
            fail(QStringLiteral("margins=\"%1\": expected left top right bottom").arg(margins));
        page.marginLeft = a.toNumber("margins", parts[0]);
        page.marginTop = a.toNumber("margins", parts[1]);
        page.marginRight = a.toNumber("margins", parts[2]);
        page.marginBottom = a.toNumber("margins", parts[3]);
        // The space inside the margins must be positive both ways. A height of 297 with the
        // default margins leaves 297 - 6.35 - 6.35 = 284.3 mm.
        if (page.bodyWidth() <= 0 || page.height - page.marginTop - page.marginBottom <= 0)
            fail(QStringLiteral("the margins leave no room on the page"));
        // Moves to the end tag of <page>. Otherwise the loop in reportBody() would meet that end
        // tag, take it for the end of the report and drop the sections after it.
        m_xml.skipCurrentElement();
        return page;
    }

    Group group() {
        Group g;
        Attributes a(*this);
        // The grouping field is mandatory, while both flags default to false. Header and footer
        // may each be left out, and then keep the Band defaults.
        g.field = a.required("field");
        g.keepTogether = a.flag("keep-together");
        g.reprintHeader = a.flag("reprint-header");
        a.done();
        while (m_xml.readNextStartElement()) {
            if (m_xml.name() == u"header")
                g.header = band();
            else if (m_xml.name() == u"footer")
                g.footer = band();
            else
                fail(QStringLiteral("unknown group section <%1>").arg(m_xml.name()));
        }
        return g;
    }

    Band band() {
        Band b;
        Attributes a(*this);
        b.height = a.number("height");
        // Must be known before the elements are read: stretching texts and sub-reports are checked
        // against it through the reference passed to element().
        b.stretch = a.flag("stretch");
        b.visible = a.flag("visible", true);
        a.done();
        while (m_xml.readNextStartElement())
            b.elements.push_back(element(b));
        return b;
    }

    // Chooses by tag name; the text-like tags share one reader and differ only in their source and
    // the memo flag. The band is passed on for the stretch check.
    Element element(const Band& band) {
        const QStringView tag = m_xml.name();
        if (tag == u"hline" || tag == u"vline")
            return line(tag == u"hline");
        if (tag == u"rect")
            return shape();
        if (tag == u"subreport")
            return subreport(band);
        TextElement t;
        if (tag == u"label")
            t.source = TextElement::Source::Label;
        else if (tag == u"field" || tag == u"memo")
            t.source = TextElement::Source::Field;
        else if (tag == u"sum")
            t.source = TextElement::Source::Sum;
        else if (tag == u"page-number")
            t.source = TextElement::Source::PageNumber;
        else if (tag == u"print-date")
            t.source = TextElement::Source::PrintDate;
        else
            fail(QStringLiteral("unknown element <%1>").arg(tag));
        // Settled before text() is called, because the tag is a view of the reader's current name
        // and text() reads on.
        t.memo = tag == u"memo";
        return text(t, band);
    }

    TextElement text(TextElement t, const Band& band) {
        Attributes a(*this);
        t.name = a.text("name");
        t.box = box(a);
        t.font = font(a.required("font"));
        t.color = a.color("color", Colour::black());
        const QString align = a.text("align", QStringLiteral("left"));
        if (align == u"left")
            t.align = HAlign::Left;
        else if (align == u"center")
            t.align = HAlign::Center;
        else if (align == u"right")
            t.align = HAlign::Right;
        else
            fail(QStringLiteral("align=\"%1\": expected left, center or right").arg(align));
        const QString valign = a.text("valign", QStringLiteral("top"));
        if (valign != u"top" && valign != u"center")
            fail(QStringLiteral("valign=\"%1\": expected top or center").arg(valign));
        t.verticallyCentered = valign == u"center";
        // A memo wraps unless told otherwise, other texts do not; an explicit wrap attribute
        // overrides both.
        t.wordWrap = a.flag("wrap", t.memo);
        const double rotation = a.number("rotate", 0.0);
        if (rotation != 0 && rotation != 90)
            fail(QStringLiteral("rotate: only 90 (reading upwards) is supported"));
        t.rotated = rotation == 90;
        t.autoSize = a.flag("autosize");
        t.stretch = a.flag("stretch");
        // A text can grow only if its band can, so stretch="true" in a fixed band is refused here.
        if (t.stretch && !band.stretch)
            fail(QStringLiteral("a stretching text needs a stretching band"));
        t.visible = a.flag("visible", true);
        // Which attributes are asked for depends on the source, and done() rejects the rest. So
        // field on a label, or format on a page number, is reported as an unknown attribute.
        if (t.source == TextElement::Source::Field || t.source == TextElement::Source::Sum) {
            t.field = a.required("field");
            t.pipeline = a.text("pipeline");
        }
        if (t.source != TextElement::Source::Label && t.source != TextElement::Source::PageNumber)
            t.displayFormat = a.text("format");
        if (t.source == TextElement::Source::Label)
            t.readsAs = a.text("reads-as");
        a.done();
        // Also brings the reader to the end tag, as the enclosing loop needs. A child element
        // inside the text is an error in the reader, which stops the loops.
        const QString content = m_xml.readElementText();
        if (t.source == TextElement::Source::Label)
            t.text = content;
        else if (!content.trimmed().isEmpty())
            fail(QStringLiteral("only a <label> has a text"));
        return t;
    }

    QRectF box(Attributes& a) {
        const double left = a.number("left"), top = a.number("top");
        const double width = a.number("width"), height = a.number("height");
        // Zero sizes pass, and left and top may be negative; the four values are mandatory.
        if (width < 0 || height < 0)
            fail(QStringLiteral("negative width or height"));
        return {left, top, width, height};
    }

    FontDescription font(const QString& description) {
        // "Family Name size style…": the size is the first token that reads as a number.
        const QStringList parts = description.split(u' ', Qt::SkipEmptyParts);
        FontDescription f;
        QStringList family;
        int i = 0;
        bool ok = false;
        for (; i < parts.size(); ++i) {
            const double size = parts[i].toDouble(&ok);
            if (ok) {
                f.pointSize = size;
                break;
            }
            family << parts[i];
        }
        // Fails when no word is a number, when the number comes first and leaves no family, or
        // when the size is not positive. An empty description fails too, as ok is still false.
        if (!ok || family.isEmpty() || f.pointSize <= 0)
            fail(QStringLiteral("font=\"%1\": expected \"Family size [bold] [italic] [underline]\"")
                     .arg(description));
        f.family = family.join(u' ');
        // Goes on after the size. "Times New Roman 9 bold" stops the first loop at i = 3 with
        // three family words, so the styles start at i = 4. They may come in any order.
        for (++i; i < parts.size(); ++i) {
            if (parts[i] == u"bold")
                f.bold = true;
            else if (parts[i] == u"italic")
                f.italic = true;
            else if (parts[i] == u"underline")
                f.underline = true;
            else
                fail(QStringLiteral("font=\"%1\": unknown style %2").arg(description, parts[i]));
        }
        return f;
    }

    LineElement line(bool horizontal) {
        LineElement l;
        l.orientation =
            horizontal ? LineElement::Orientation::Horizontal : LineElement::Orientation::Vertical;
        Attributes a(*this);
        l.name = a.text("name");
        l.at = a.number("at");
        l.from = a.number("from");
        l.to = a.number("to");
        l.weight = a.number("weight", 0.75);
        l.color = a.color("color", Colour::black());
        l.visible = a.flag("visible", true);
        a.done();
        // Equal positions are accepted: from 5 to 5 passes, from 10 to 5 fails.
        if (l.to < l.from)
            fail(QStringLiteral("a rule runs from the smaller to the larger position"));
        m_xml.skipCurrentElement();
        return l;
    }

    ShapeElement shape() {
        ShapeElement s;
        Attributes a(*this);
        s.name = a.text("name");
        s.box = box(a);
        s.fill = a.color("fill", Colour::white());
        if (a.text("pen", QStringLiteral("#000000")) != u"none")
            s.pen = a.color("pen", Colour::black());
        s.penWeight = a.number("pen-weight", 0.75);
        s.visible = a.flag("visible", true);
        a.done();
        m_xml.skipCurrentElement();
        return s;
    }

    SubReportElement subreport(const Band& parent) {
        SubReportElement s;
        Attributes a(*this);
        s.name = a.text("name");
        s.box = box(a);
        s.visible = a.flag("visible", true);
        // The child is a layout of its own, filled by the same band() and group() as a report. Its
        // bands can hold sub-reports in turn, each checked against the band directly around it.
        auto child = std::make_shared<ReportLayout>();
        child->name = s.name;
        child->pipeline = a.text("pipeline");
        a.done();
        // Its height depends on the rows it prints, so the surrounding band has to be able to
        // grow.
        if (!parent.stretch)
            fail(QStringLiteral("a sub-report needs a stretching band"));
        // Page, page header and page footer are not accepted here; they belong to the enclosing
        // report.
        while (m_xml.readNextStartElement()) {
            const QStringView tag = m_xml.name();
            if (tag == u"title")
                setOnce(child->title, band());
            else if (tag == u"detail")
                setOnce(child->detail, band());
            else if (tag == u"summary")
                setOnce(child->summary, band());
            else if (tag == u"group")
                child->groups.push_back(group());
            else
                fail(QStringLiteral("unknown sub-report section <%1>").arg(tag));
        }
        s.layout = std::move(child);
        return s;
    }

    QXmlStreamReader m_xml;
    QString m_source;
};

} // namespace

ReportLayout LayoutReader::readFile(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        throw LayoutError(path, 0, QStringLiteral("cannot read: %1").arg(file.errorString()));
    return read(file, path);
}

ReportLayout LayoutReader::read(QIODevice& device, const QString& source) {
    // One parser serves one document, reading from the device's current position. The device must
    // be open for reading and outlive this call, as the parser keeps a pointer to it.
    return Parser(device, source).report();
}

} // namespace kestu::report
