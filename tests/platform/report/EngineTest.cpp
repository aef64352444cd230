// The report engine on small layouts over in-memory rows: pagination, stretching bands and
// sub-reports breaking across pages, empty pipelines, events and switches, the three devices,
// display formats and the description reader's errors.

#include "support/ArchiveCheck.h"
#include "support/GuiApplication.h"
#include "support/PdfProbe.h"
#include "support/XmlLint.h"

#include "platform/pdfwrite/PdfDevice.h"
#include "platform/report/DisplayFormat.h"
#include "platform/report/Fonts.h"
#include "platform/report/LayoutReader.h"
#include "platform/report/PageGeometry.h"
#include "platform/report/PaperSize.h"
#include "platform/report/PrinterDevice.h"
#include "platform/report/Report.h"
#include "platform/report/ScreenDevice.h"
#include "platform/report/TablePipeline.h"
#include "platform/report/TextPlacer.h"

#include <QBuffer>
#include <QColor>
#include <QFile>
#include <QPageSize>
#include <QPrinter>
#include <QTemporaryDir>
#include <QXmlStreamReader>
#include <gtest/gtest.h>
#include <limits>

using namespace kestu::report;
using kestu::test::PdfProbe;

namespace {

constexpr double kTolerance = 0.5; // mm

ReportLayout parse(const QString& xml) {
    QByteArray bytes = xml.toUtf8();
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::ReadOnly);
    return LayoutReader::read(buffer, QStringLiteral("test.xml"));
}

// A 100 mm tall page with 10 mm margins: 80 mm of bands, 10 of them header and 10 footer.
const QString kListing = QStringLiteral(R"(
<report name="listing" pipeline="rows">
  <page width="100" height="100" margins="10 10 10 10"/>
  <page-header height="10">
    <label left="0" top="0" width="40" height="5" font="Arial 8">Header</label>
    <field field="NAME" left="40" top="0" width="40" height="5" font="Arial 8"/>
  </page-header>
  <group field="KIND" reprint-header="true" keep-together="true">
    <header height="5"><field field="KIND" left="0" top="0" width="40" height="5" font="Arial 8 bold"/></header>
    <footer height="5"><sum field="HEADS" left="0" top="0" width="40" height="5" font="Arial 8" format="#,0"/></footer>
  </group>
  <detail height="10" stretch="true">
    <field field="NAME" left="0" top="0" width="20" height="5" font="Arial 8"/>
    <memo name="note" field="NOTE" left="20" top="0" width="30" height="5" font="Arial 8" stretch="true"/>
    <field field="HEADS" left="50" top="0" width="20" height="5" font="Arial 8" align="right"/>
  </detail>
  <page-footer height="10">
    <page-number left="0" top="0" width="10" height="5" font="Arial 8"/>
  </page-footer>
  <summary height="6" stretch="true">
    <label name="caption" left="0" top="0" width="40" height="5" font="Arial 8">Total</label>
    <sum field="HEADS" left="50" top="0" width="20" height="5" font="Arial 8" align="right"/>
    <subreport name="sub" left="5" top="6" width="80" height="5" pipeline="parts">
      <title height="5"><label left="0" top="0" width="40" height="5" font="Arial 8">Parts</label></title>
      <detail height="5"><field field="PART" left="0" top="0" width="40" height="5" font="Arial 8"/></detail>
      <summary height="5"><sum field="QTY" left="0" top="0" width="40" height="5" font="Arial 8"/></summary>
    </subreport>
  </summary>
</report>)");

struct Text {
    QString text;
    QPointF origin;
};

// The texts of a laid-out page, in drawing order.
QList<Text> texts(const Page& page) {
    QList<Text> out;
    for (const PageItem& item : page.items)
        if (const auto* t = std::get_if<PageText>(&item))
            out.append({t->text, t->origin});
    return out;
}

QStringList words(const Page& page) {
    QStringList out;
    for (const Text& t : texts(page))
        out << t.text;
    return out;
}

class EngineTest : public ::testing::Test {
protected:
    void SetUp() override { kestu::test::ensureGuiApplication(); }

    TablePipeline rows{QStringLiteral("rows"), {"KIND", "NAME", "NOTE", "HEADS"}};
    TablePipeline parts{QStringLiteral("parts"), {"PART", "QTY"}};

    Report listing() {
        Report report(parse(kListing));
        report.setPipeline(&rows);
        report.setPipeline(&parts);
        return report;
    }
    void addRows(const QString& kind, int count, int from = 1) {
        for (int i = from; i < from + count; ++i)
            rows.addRow({kind, QStringLiteral("N%1").arg(i), QVariant(), i});
    }
};

TEST_F(EngineTest, GroupsBreakAcrossPagesUnderRepeatedHeadersAndFootersCloseThem) {
    // A: 9 rows (5 + 90 + 5 = 100 mm, more than a page of 60); B: 2 rows.
    addRows(QStringLiteral("A"), 9);
    addRows(QStringLiteral("B"), 2, 10);
    parts.addRow({QStringLiteral("p"), 1});
    Report report = listing();
    report.setVisible(QStringLiteral("sub"), false);
    ScreenDevice screen;
    ASSERT_EQ(report.print(screen), 3);
    // Page 1: the header shows row N1; group A, N1…N5 (5 + 50 = 55 of 60 mm).
    EXPECT_EQ(words(screen.page(0)),
              (QStringList{"Header", "N1", "A", "N1", "1", "N2", "2", "N3", "3", "N4", "4", "N5", "5", "1"}));
    // Page 2: the header shows the page's first row; A continues under its repeated header and
    // closes with its sum; B (5 + 20 + 5 mm) no longer fits and moves whole to page 3.
    EXPECT_EQ(words(screen.page(1)),
              (QStringList{"Header", "N6", "A", "N6", "6", "N7", "7", "N8", "8", "N9", "9", "45", "2"}));
    // Sums run over the whole level: 1 + … + 11.
    EXPECT_EQ(words(screen.page(2)),
              (QStringList{"Header", "N10", "B", "N10", "10", "N11", "11", "66", "Total", "66", "3"}));
    // Band positions: the second detail of page 1 starts 10 mm below the first.
    const QList<Text> first = texts(screen.page(0));
    EXPECT_NEAR(first[5].origin.y() - first[3].origin.y(), 10, 1e-6);
}

TEST_F(EngineTest, AStretchingMemoGrowsItsBandAndKeepsItsEmptyLines) {
    rows.addRow({QStringLiteral("A"), QStringLiteral("N1"),
                 QStringLiteral("one two three four five six seven eight\r\n\r\nlast"), 1});
    rows.addRow({QStringLiteral("A"), QStringLiteral("N2"), QVariant(), 2});
    Report report = listing();
    report.setVisible(QStringLiteral("sub"), false);
    ScreenDevice screen;
    report.print(screen);
    const QList<Text> t = texts(screen.page(0));
    // The detail's occurrence of a text (the page header shows N1 too).
    const auto at = [&](const QString& s) {
        for (auto x = t.rbegin(); x != t.rend(); ++x)
            if (x->text == s)
                return x->origin.y();
        ADD_FAILURE() << s.toStdString();
        return 0.0;
    };
    // The memo wraps in 30 mm, keeps the empty line before "last", and its band grows by what
    // the memo grew: N2 follows one line and the 5 mm under the memo's box after "last".
    const double lineSpacing = 8 * 1.149 * 25.4 / 72;
    EXPECT_NEAR(at(QStringLiteral("last")) - at(QStringLiteral("N1")), 3 * lineSpacing, 0.05);
    EXPECT_NEAR(at(QStringLiteral("N2")) - at(QStringLiteral("last")), lineSpacing + 5, 0.05);
}

TEST_F(EngineTest, ASubReportBreaksOntoNewPagesInsideItsBand) {
    addRows(QStringLiteral("A"), 3);
    for (int i = 1; i <= 10; ++i)
        parts.addRow({QStringLiteral("P%1").arg(i), i});
    Report report = listing();
    ScreenDevice screen;
    ASSERT_EQ(report.print(screen), 2);
    // Page 1: bands down to 60 mm, the summary's own part to 66, the title to 71, P1 to 76; P2
    // would pass the footer at 80.
    EXPECT_EQ(words(screen.page(0)).mid(10), (QStringList{"Total", "6", "Parts", "P1", "1"}));
    // Page 2: the page header shows the last row; no group header repeats (the groups closed);
    // the parts go on at the top, then their sum.
    EXPECT_EQ(words(screen.page(1)), (QStringList{"Header", "N3", "P2", "P3", "P4", "P5", "P6", "P7", "P8",
                                                  "P9", "P10", "55", "2"}));
    // Sub-report bands sit at the sub-report's left.
    for (const Text& t : texts(screen.page(1))) {
        if (t.text == u"P2") {
            EXPECT_NEAR(t.origin.x(), 10 + 5, 1e-6);
        }
    }
}

TEST_F(EngineTest, EmptyPipelinesPrintTheDetailOnceOrSkipIt) {
    for (const bool skip : {false, true}) {
        rows.setSkipWhenNoRecords(skip);
        Report report = listing();
        report.setVisible(QStringLiteral("sub"), false);
        ScreenDevice screen;
        ASSERT_EQ(report.print(screen), 1);
        // Header, the totals, the page number; an empty detail prints no text but takes its room.
        EXPECT_EQ(words(screen.page(0)), (QStringList{"Header", "Total", "0", "1"})) << skip;
        EXPECT_NEAR(texts(screen.page(0))[1].origin.y(), (skip ? 20 : 30) + 0.905 * 8 * 25.4 / 72, 0.05);
    }
}

TEST_F(EngineTest, EveryRenderingRunsTheEventRestartsPagesAndSums) {
    addRows(QStringLiteral("A"), 8);
    Report report = listing();
    int runs = 0;
    report.setBeforePrint([&](Report& r) {
        ++runs;
        r.setVisible(QStringLiteral("sub"), false);
        r.setText(QStringLiteral("caption"), QStringLiteral("Run%1").arg(runs));
    });
    for (int run = 1; run <= 2; ++run) {
        ScreenDevice screen;
        ASSERT_EQ(report.print(screen), 2);
        EXPECT_EQ(words(screen.page(0)).last(), QStringLiteral("1"));
        const QStringList last = words(screen.page(1));
        EXPECT_TRUE(last.contains(QStringLiteral("Run%1").arg(run)));
        EXPECT_TRUE(last.contains(QStringLiteral("36"))); // 1 + … + 8, not doubled
    }
    EXPECT_EQ(runs, 2);
    EXPECT_THROW(report.setVisible(QStringLiteral("nothing"), false), std::invalid_argument);
}

TEST_F(EngineTest, TextsAreAlignedCutAndRotatedInTheirBoxes) {
    const ReportLayout layout = parse(QStringLiteral(R"(
<report name="boxes">
  <page width="100" height="100" margins="0 0 0 0"/>
  <detail height="50">
    <label left="10" top="10" width="30" height="5" font="Arial 10" align="right">right</label>
    <label left="10" top="20" width="30" height="5" font="Arial 10" align="center">centre</label>
    <label left="10" top="30" width="20" height="6" font="Arial 10" wrap="true">one two three four</label>
    <label left="50" top="10" width="5" height="30" font="Arial 10" rotate="90" valign="center">up</label>
  </detail>
</report>)"));
    Report report(layout);
    ScreenDevice screen;
    report.print(screen);
    const Page& page = screen.page(0);
    QHash<QString, const PageText*> byText;
    for (const PageItem& item : page.items)
        if (const auto* t = std::get_if<PageText>(&item))
            byText.insert(t->text, t);
    ASSERT_EQ(byText.size(), 4); // the wrapped label keeps only the line that fits 6 mm
    ASSERT_TRUE(byText.contains(QStringLiteral("one two")));
    ASSERT_TRUE(byText.value(QStringLiteral("right")));
    const PageText& right = *byText.value(QStringLiteral("right"));
    // The baseline lies one ascent (0.905 em) below the top; 10 pt is 3.53 mm.
    EXPECT_NEAR(right.origin.y(), 10 + 0.905 * 3.528, 0.05);
    EXPECT_LT(right.origin.x(), 40 - 5);
    EXPECT_TRUE(right.clip && *right.clip == QRectF(10, 10, 30, 5));
    const PageText& up = *byText.value(QStringLiteral("up"));
    EXPECT_TRUE(up.rotated);
    EXPECT_NEAR(up.origin.y(), 40, 1e-6); // left aligned along the reading direction: from the bottom
    EXPECT_NEAR(up.origin.x(), 50 + (5 - 1.117 * 3.528) / 2 + 0.905 * 3.528, 0.05);
}

// A number wider than its box is set smaller until it fits, and below the smallest legible size
// runs out of the box: never a digit lost ("30909" once printed as "0909"). Texts are still cut,
// and a right-aligned text ending in a blank keeps the blank's room.
TEST_F(EngineTest, NumbersAreNeverCutAndTrailingBlanksKeepTheirRoom) {
    const struct {
        const char* width; // mm; the box's right edge is at 40
        QVariant value;
        double points; // the size it is drawn at
        bool clipped;
    } cases[] = {
        {"12", 30909, 10, true},                       // fits: as designed
        {"7", 30909, 7, true},                         // 9.8 mm at 10 pt: 7 pt fits 7 mm
        {"3", 10000, kSmallestNumberPoints, false},    // does not fit even at the smallest size
        {"3", QStringLiteral("abcdefghij"), 10, true}, // a text: cut as designed
        {"8", 1234.5, 7, true},                        // "1234,5" at 10 pt is 10.8 mm
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.width);
        const QString width = QString::fromLatin1(c.width);
        Report report(parse(QStringLiteral(R"(
<report name="numbers" pipeline="values">
  <page width="100" height="100" margins="0 0 0 0"/>
  <detail height="10">
    <field field="V" left="%1" top="0" width="%2" height="5" font="Arial 10" align="right"/>
  </detail>
</report>)")
                                .arg(40 - width.toDouble())
                                .arg(width)));
        TablePipeline values{QStringLiteral("values"), {"V"}};
        values.addRow({c.value});
        report.setPipeline(&values);
        ScreenDevice screen;
        report.print(screen);
        ASSERT_EQ(screen.pageCount(), 1);
        const PageText* text = nullptr;
        for (const PageItem& item : screen.page(0).items)
            if ((text = std::get_if<PageText>(&item)))
                break;
        ASSERT_TRUE(text);
        EXPECT_EQ(text->text, formatValue(c.value));
        EXPECT_DOUBLE_EQ(text->font.pointSize, c.points);
        EXPECT_EQ(text->clip.has_value(), c.clipped);
        const double right = text->origin.x() + Fonts::metrics(text->font).width(text->text);
        EXPECT_NEAR(right, 40, 0.01) << "right-aligned";
    }

    // A right-aligned label keeps the room of the blank it ends with, on one line or wrapped.
    const struct {
        const char* wrap;
        const char* width; // mm; the box's right edge is at 40
        QString lastLine;
    } labels[] = {
        {"false", "30", QStringLiteral("Total \"A\" =")},
        {"true", "30", QStringLiteral("Total \"A\" =")},
        {"true", "12", QStringLiteral("\"A\" =")}, // "Total" on a line of its own above
    };
    for (const auto& c : labels) {
        SCOPED_TRACE(std::string("wrap ") + c.wrap + ", width " + c.width);
        Report report(parse(QStringLiteral(R"(
<report name="labels">
  <page width="100" height="100" margins="0 0 0 0"/>
  <detail height="10">
    <label left="%1" top="0" width="%2" height="10" font="Arial 10" align="right" wrap="%3">Total "A" = </label>
  </detail>
</report>)")
                                .arg(40 - QString::fromLatin1(c.width).toDouble())
                                .arg(QString::fromLatin1(c.width), QString::fromLatin1(c.wrap))));
        ScreenDevice screen;
        report.print(screen);
        const PageText* last = nullptr;
        for (const PageItem& item : screen.page(0).items)
            if (const auto* t = std::get_if<PageText>(&item))
                last = t;
        ASSERT_TRUE(last);
        const TextMetrics& metrics = Fonts::metrics(last->font);
        EXPECT_EQ(last->text, c.lastLine);
        EXPECT_NEAR(last->origin.x() + metrics.width(last->text), 40 - metrics.width(QStringLiteral(" ")),
                    0.01);
    }
}

TEST_F(EngineTest, DevicesProduceTheSamePages) {
    addRows(QStringLiteral("A"), 9);
    QTemporaryDir dir;
    Report report = listing();
    report.setVisible(QStringLiteral("sub"), false);

    const QString pdfPath = dir.filePath(QStringLiteral("listing.pdf"));
    PdfDevice pdf(pdfPath);
    ASSERT_EQ(report.print(pdf), 2);
    QPrinter printer(QPrinter::HighResolution);
    printer.setOutputFormat(QPrinter::PdfFormat);
    const QString printed = dir.filePath(QStringLiteral("printed.pdf"));
    printer.setOutputFileName(printed);
    PrinterDevice printerDevice(printer);
    ASSERT_EQ(report.print(printerDevice), 2);

    for (const QString& path : {pdfPath, printed}) {
        const PdfProbe probe(path);
        ASSERT_EQ(probe.pageCount(), 2) << path.toStdString();
        EXPECT_NEAR(probe.pageSize(0).width(), 100, kTolerance);
        EXPECT_NEAR(probe.pageSize(0).height(), 100, kTolerance);
        const auto n6 = probe.find(1, QStringLiteral("N6"));
        ASSERT_TRUE(n6) << path.toStdString();
        EXPECT_NEAR(n6->left(), 10 + 40, kTolerance); // the page header's field shows row N6
        EXPECT_NEAR(n6->top(), 10, kTolerance);
        EXPECT_TRUE(probe.find(1, QStringLiteral("45")));
    }
    const QList<kestu::test::PdfFont> fonts = PdfProbe::fonts(pdfPath);
    ASSERT_FALSE(fonts.isEmpty());
    for (const auto& font : fonts) {
        EXPECT_TRUE(font.name.startsWith(QStringLiteral("LiberationSans"))) << font.name.toStdString();
        EXPECT_TRUE(font.embedded) << font.name.toStdString();
    }

    ScreenDevice screen;
    ASSERT_EQ(report.print(screen), 2);
    const QImage image = screen.image(0, 254); // 10 dots per mm
    EXPECT_EQ(image.size(), QSize(1000, 1000));
    EXPECT_EQ(image.pixelColor(5, 5), QColor(Qt::white));
    // "Header" at 10 mm, 10 mm: some ink inside its first letter's box.
    bool ink = false;
    for (int x = 100; x < 125 && !ink; ++x)
        for (int y = 100; y < 130 && !ink; ++y)
            ink = qGray(image.pixel(x, y)) < 128;
    EXPECT_TRUE(ink);
}

// A spaced-out text is drawn as the word it reads as, its letters spaced out by as much as the
// blanks did: every extractor (poppler's, mupdf's, Ghostscript's) reads the word, and the page is
// the same, pixel for pixel, as the text drawn as written. A reading that is not the text less
// single blanks after letters is given apart, and poppler reads that. The document holds as an
// archive document: each letter-spaced variant is a font program of its own, holding every glyph
// drawn with it, its widths those of the program (the text after a clipped one in another font is
// drawn in the font the clip's end restores).
TEST_F(EngineTest, SpacedOutTextsReadAsTheirWordsAndLookAsWritten) {
    const QString layout = QStringLiteral(R"(
<report name="spaced">
  <page width="100" height="40" margins="0 0 0 0"/>
  <detail height="40">
    <label left="5" top="5" width="40" height="5" font="Arial 7 bold" align="center"%1>S I F</label>
    <label left="5" top="15" width="90" height="5" font="Arial 7 bold" align="center" wrap="true"%2>P R O C E D Ê N C I A (1)</label>
    <label left="5" top="32" width="8" height="5" font="Arial 7">ABABABABABABABAB</label>
    <label left="20" top="32" width="40" height="5" font="Arial 7 bold">xyz</label>
    <label left="5" top="25" width="40" height="5" font="Arial 10"%3>K.L.M.</label>
  </detail>
</report>)");
    QTemporaryDir dir;
    const auto render = [&](const QString& name, const QStringList& readings) {
        const QString path = dir.filePath(name);
        Report report(parse(layout.arg(readings.value(0), readings.value(1), readings.value(2))));
        PdfDevice pdf(path);
        report.print(pdf);
        return path;
    };
    const QString spaced =
        render(QStringLiteral("spaced.pdf"),
               {QStringLiteral(R"( reads-as="SIF")"), QStringLiteral(R"x( reads-as="PROCEDÊNCIA (1)")x"),
                QStringLiteral(R"( reads-as="KLM")")});
    const QString written = render(QStringLiteral("written.pdf"), {});
    EXPECT_EQ(kestu::test::archiveFailures({spaced, written}), QString());
    const QStringList pixels{QStringLiteral("-r"), QStringLiteral("300"), QStringLiteral("-gray")};
    const QByteArray looks = kestu::test::runTool(QStringLiteral("pdftoppm"), pixels + QStringList{spaced});
    EXPECT_FALSE(looks.isEmpty());
    EXPECT_TRUE(looks == kestu::test::runTool(QStringLiteral("pdftoppm"), pixels + QStringList{written}));

    const struct {
        const char* program;
        QStringList arguments;
    } extractors[] = {
        {"pdftotext", {spaced, QStringLiteral("-")}},
        {"mutool",
         {QStringLiteral("draw"), QStringLiteral("-q"), QStringLiteral("-F"), QStringLiteral("txt"),
          QStringLiteral("-o"), QStringLiteral("-"), spaced}},
        {"gs",
         {QStringLiteral("-q"), QStringLiteral("-sDEVICE=txtwrite"), QStringLiteral("-o"),
          QStringLiteral("-"), spaced}},
    };
    for (const auto& x : extractors) {
        const QString text = QString::fromUtf8(kestu::test::runTool(QLatin1String(x.program), x.arguments));
        EXPECT_TRUE(text.contains(QStringLiteral("SIF"))) << x.program << ":\n" << text.toStdString();
        EXPECT_TRUE(text.contains(QStringLiteral("PROCEDÊNCIA (1)"))) << x.program << ":\n"
                                                                      << text.toStdString();
        EXPECT_FALSE(text.contains(QStringLiteral("S I F"))) << x.program;
        EXPECT_FALSE(text.contains(QStringLiteral("P R O"))) << x.program;
        if (QLatin1String(x.program) == QLatin1String("pdftotext")) {
            EXPECT_TRUE(text.contains(QStringLiteral("KLM"))) << text.toStdString();
        }
    }
}

TEST_F(EngineTest, AFailedRenderingLeavesThePreviousFile) {
    addRows(QStringLiteral("A"), 2);
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("out.pdf"));
    Report good = listing();
    good.setVisible(QStringLiteral("sub"), false);
    PdfDevice first(path);
    good.print(first);
    const QByteArray before = [&] {
        QFile f(path);
        f.open(QIODevice::ReadOnly);
        return f.readAll();
    }();

    ReportLayout broken = parse(kListing);
    std::get<TextElement>(broken.detail->elements[0]).field = QStringLiteral("NO_SUCH_FIELD");
    Report bad(broken);
    bad.setPipeline(&rows);
    bad.setPipeline(&parts);
    PdfDevice second(path);
    try {
        bad.print(second);
        FAIL() << "a missing field must fail the rendering";
    } catch (const std::runtime_error& e) {
        EXPECT_NE(QString::fromUtf8(e.what()).indexOf(QStringLiteral("NO_SUCH_FIELD")), -1) << e.what();
    }
    QFile after(path);
    ASSERT_TRUE(after.open(QIODevice::ReadOnly));
    EXPECT_EQ(after.readAll(), before);

    PdfDevice nowhere(dir.filePath(QStringLiteral("missing/folder/out.pdf")));
    EXPECT_THROW(good.print(nowhere), DeviceError);
}

// A document's XMP packet is well-formed whatever its record holds - markup, and what XML cannot
// carry (a company name with a NUL, an escape or a bell, half a surrogate pair, U+FFFF), which it
// gives as U+FFFD - and every other character reads back as it was.
TEST_F(EngineTest, TheXmpPacketIsWellFormedWhateverTheDocumentRecordHolds) {
    addRows(QStringLiteral("A"), 2);
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("record.pdf"));
    Report report = listing();
    report.setVisible(QStringLiteral("sub"), false);
    const QChar replaced(QChar::ReplacementCharacter);
    const QString hostile = QStringLiteral("1 - PLANTA ") + QChar(0) + QChar(0x1B) + QChar(7) +
                            QStringLiteral(" <&> \"' ]]> ") + QChar(0xD800) + QChar(0xFFFF) +
                            QStringLiteral("\r\n\tLTDA");
    const QString legal = QStringLiteral("1 - PLANTA ") + replaced + replaced + replaced +
                          QStringLiteral(" <&> \"' ]]> ") + replaced + replaced +
                          QStringLiteral("\r\n\tLTDA");
    PdfDevice pdf(path);
    pdf.setCreator(hostile);
    pdf.setRecord({hostile, hostile, hostile, hostile});
    ASSERT_GE(report.print(pdf), 1);

    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray bytes = file.readAll();
    const QByteArray end = "<?xpacket end=\"r\"?>";
    const qsizetype from = bytes.indexOf("<?xpacket begin=");
    const qsizetype to = bytes.indexOf(end, from);
    ASSERT_TRUE(from >= 0 && to > from);
    const QByteArray xmp = bytes.mid(from, to + end.size() - from);
    EXPECT_EQ(kestu::test::xmllintErrors(xmp), "") << xmp.toStdString();

    QXmlStreamReader reader(xmp);
    QStringList values; // each rdf:li and the creator tool, in order
    while (!reader.atEnd()) {
        if (reader.readNext() == QXmlStreamReader::StartElement &&
            (reader.name() == QLatin1String("li") || reader.name() == QLatin1String("CreatorTool")))
            values << reader.readElementText();
    }
    EXPECT_FALSE(reader.hasError()) << reader.errorString().toStdString();
    ASSERT_EQ(values.size(), 5) << xmp.toStdString();
    EXPECT_EQ(values.mid(0, 4),
              (QStringList{legal, legal, legal, legal})); // title, subject, author, language
    EXPECT_TRUE(values[4].startsWith(legal + u' ')) << values[4].toStdString(); // and the version
}

// The date of printing is the report's clock's: a fixed day when one is set, the system's day
// without one or when it has no day to give.
TEST_F(EngineTest, ThePrintDateIsTheClocksDay) {
    Report report(parse(QStringLiteral(R"(
<report name="dated" pipeline="rows">
  <page width="100" height="100" margins="10 10 10 10"/>
  <page-footer height="10"><print-date left="0" top="0" width="30" height="5" font="Arial 8" format="yyyy-mm-dd"/></page-footer>
</report>)")));
    report.setPipeline(&rows);
    const QString today = QDate::currentDate().toString(Qt::ISODate);
    const struct {
        std::function<QDate()> clock;
        QString shown;
    } cases[] = {
        {[] { return QDate(2026, 12, 10); }, QStringLiteral("2026-12-10")},
        {[] { return QDate(); }, today},
        {nullptr, today},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.shown.toStdString());
        report.setClock(c.clock);
        ScreenDevice screen;
        ASSERT_EQ(report.print(screen), 1);
        EXPECT_EQ(words(screen.page(0)), QStringList{c.shown});
    }
}

TEST(DisplayFormat, ValuesToText) {
    const struct {
        QVariant value;
        const char* format;
        const char* text;
    } cases[] = {
        {QVariant(), "", ""},
        {QVariant(13.0), "", "13"},
        {QVariant(1.75), "", "1,75"},
        {QVariant(qint64(1234567)), "", "1234567"},
        {QVariant(1234.0), "#,0;-#,0", "1.234"},
        {QVariant(-1234567.0), "#,0;-#,0", "-1.234.567"},
        {QVariant(0.0), "#,0;-#,0", "0"},
        {QVariant(-5.0), "#,0", "-5"},
        {QVariant(1234.0), "Total:,0", "Total:1.234"},
        {QVariant(-0.4), "#,0", "0"},
        {QVariant(1234567.891), "#,0.00", "1.234.567,89"},
        {QVariant(2.5), "0.0#", "2,5"},
        {QVariant(0.5), "#.##", ",5"},
        {QVariant(7.0), "000", "007"},
        {QVariant(3.0), "\"R$ \"#,0.00", "R$ 3,00"},
        {QVariant(0.0), "#,0;(#,0);zero", "zero"},
        {QVariant(-8.0), "#,0;(#,0)", "(8)"},
        {QVariant(QDate(2026, 12, 14)), "", "14/12/2026"},
        {QVariant(QDate(2026, 12, 14)), "yyyy-mm-dd", "2026-12-14"},
        {QVariant(QStringLiteral("as is")), "#,0", "as is"},
        // A number without a finite value (an infinite or undefined travel time) prints blank.
        {QVariant(std::numeric_limits<double>::infinity()), "", ""},
        {QVariant(-std::numeric_limits<double>::infinity()), "#,0;-#,0", ""},
        {QVariant(std::numeric_limits<double>::quiet_NaN()), "0.0", ""},
        {QVariant(std::numeric_limits<double>::quiet_NaN()), "", ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(formatValue(c.value, QString::fromUtf8(c.format)), QString::fromUtf8(c.text))
            << c.value.toString().toStdString() << " with " << c.format;
}

TEST(LayoutReader, ErrorsNameTheSourceAndLine) {
    const struct {
        const char* body;
        const char* message;
    } cases[] = {
        {"<detail height=\"5\">\n<label left=\"0\" top=\"0\" width=\"1\" height=\"1\" font=\"Arial 8\" "
         "lef=\"3\">x</label>"
         "</detail>",
         "test.xml:2: <label> has no attribute lef"},
        {"<detail height=\"5\">\n\n<field left=\"0\" top=\"0\" width=\"1\" height=\"1\" font=\"Arial "
         "8\"/></detail>",
         "test.xml:3: <field> needs field="},
        {"<detail height=\"x5\"/>", "test.xml:1: height=\"x5\": not a number"},
        {"<detail height=\"5\"><circle/></detail>", "test.xml:1: unknown element <circle>"},
        {"<detail height=\"5\"><label left=\"0\" top=\"0\" width=\"1\" height=\"1\" font=\"8 "
         "bold\">x</label></detail>",
         "test.xml:1: font=\"8 bold\": expected"},
        {"<detail height=\"5\"><memo field=\"A\" left=\"0\" top=\"0\" width=\"1\" height=\"1\" font=\"Arial "
         "8\" "
         "stretch=\"true\"/></detail>",
         "test.xml:1: a stretching text needs a stretching band"},
        {"<detail height=\"5\"/><detail height=\"5\"/>", "test.xml:1: <detail> given twice"},
    };
    for (const auto& c : cases) {
        try {
            parse(QStringLiteral("<report name=\"r\">") + QString::fromUtf8(c.body) +
                  QStringLiteral("</report>"));
            ADD_FAILURE() << "accepted: " << c.body;
        } catch (const LayoutError& e) {
            EXPECT_TRUE(QString::fromUtf8(e.what()).startsWith(QString::fromUtf8(c.message)))
                << e.what() << "\n  expected " << c.message;
        }
    }
    const ReportLayout fonts = parse(QStringLiteral(
        "<report name=\"r\"><detail height=\"5\"><label left=\"0\" top=\"0\" width=\"1\" height=\"1\" "
        "font=\"Times New Roman 10.5 bold italic underline\">x</label></detail></report>"));
    const FontDescription font = std::get<TextElement>(fonts.detail->elements[0]).font;
    EXPECT_EQ(font, (FontDescription{QStringLiteral("Times New Roman"), 10.5, true, true, true}));
}

// The writer's colours and paper sizes are its own (it runs without Qt's GUI module); they must be
// what the painting devices get from Qt for every layout, or a document would differ from its
// preview.
TEST(LayoutReader, ColoursReadAsQtReadsThem) {
    QStringList texts = QColor::colorNames();
    texts << QStringLiteral("#000") << QStringLiteral("#1a2") << QStringLiteral("#c0c0c0")
          << QStringLiteral("#FfA07a") << QStringLiteral("#80102030") << QStringLiteral("Light Gray")
          << QStringLiteral("NAVY") << QStringLiteral("") << QStringLiteral("#") << QStringLiteral("#12")
          << QStringLiteral("#12345") << QStringLiteral("#1234567") << QStringLiteral("#ggg")
          << QStringLiteral("nocolour") << QStringLiteral("bl\u00e4ck");
    for (const QString& text : texts) {
        const QColor qt = QColor::fromString(text);
        const std::optional<Colour> ours = Colour::fromString(text);
        ASSERT_EQ(ours.has_value(), qt.isValid()) << text.toStdString();
        if (ours) {
            EXPECT_EQ(QColor(ours->red, ours->green, ours->blue, ours->alpha), qt) << text.toStdString();
        }
    }
}

TEST(PaperSize, StandardSizesWithinAHairAndOthersAsThePrintSystemHasThem) {
    QList<QSizeF> sizes{{100, 100}, {210.079, 296.863}, {211, 298}, {209, 296},
                        {212, 300}, {99.9, 148.2},      {300, 400}, {0.5, 0.5}};
    for (int id = 0; id <= int(QPageSize::LastPageSize); ++id) {
        if (id == QPageSize::Custom)
            continue;
        const QSizeF mm = QPageSize(QPageSize::PageSizeId(id)).size(QPageSize::Millimeter);
        sizes << mm << mm + QSizeF(0.6, -0.6) << mm + QSizeF(1.2, 1.2);
    }
    for (const QSizeF& size : sizes)
        for (const bool landscape : {false, true}) {
            PageSetup page;
            page.width = landscape ? size.height() : size.width();
            page.height = landscape ? size.width() : size.height();
            EXPECT_EQ(paperSizePoints(page), pageLayout(page).fullRectPoints().size())
                << page.width << " x " << page.height << " mm";
        }
}

} // namespace
