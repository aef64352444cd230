// The front page and the verso rendered from the real datasets, on both backends, read back from
// the PDF files with poppler: pages, positions of texts (to within half a millimetre of the
// layout), pagination of groups, the two options and the verso's blank page.

#include "LotFixture.h"

#include "platform/pdfwrite/PdfDevice.h"
#include "platform/report/Fonts.h"
#include "reports/antemortem/AnteMortemDatasets.h"
#include "reports/antemortem/AnteMortemReports.h"
#include "support/GuiApplication.h"
#include "support/HostSessionTest.h"
#include "support/PdfProbe.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <optional>

using namespace kestu;
using reports::antemortem::AnteMortemDatasets;
using reports::antemortem::AnteMortemReports;
using test::Backend;
using test::HostSessionTest;
using test::kDay;
using test::LotFixture;
using test::PdfProbe;

namespace {

constexpr double kMargin = 6.35;
constexpr double kTolerance = 0.5; // mm
// Where the bands of a front page start: below the page header, the first group header's top;
// the first lot's band four millimetres and a quarter lower.
constexpr double kBodyTop = kMargin + 54.50;
constexpr double kGroupHeader = 4.23;
constexpr double kLot = 13.23;

class PageLayoutsTest : public HostSessionTest {
protected:
    void SetUp() override {
        test::ensureGuiApplication();
        HostSessionTest::SetUp();
        fixture = std::make_unique<LotFixture>(*host);
        fixture->standardCatalogue();
        fixture->config(1);
    }

    // A lot of `heads` steers of company `company` with its own delivery.
    int addLot(int company, int number, int sequence, std::optional<int> destination, int heads = 10,
               std::optional<double> travel = 6.5, std::optional<int> owner = std::nullopt) {
        const int order = fixture->order({company, std::nullopt, std::nullopt});
        const int receipt = fixture->receipt(order, travel);
        const int lot = fixture->lot({order, kDay, sequence, number, 0, destination, owner});
        fixture->place(lot, fixture->item(receipt, LotFixture::Boi, heads), heads);
        return lot;
    }

    // Renders one of the two reports to a PDF file and reads it back.
    PdfProbe render(bool verso, bool summary = false, bool travelTime = true, double company = 0,
                    const QString& tag = {}) {
        fixture->commit();
        data.open({.company = company, .date = kDay});
        AnteMortemReports reports(data);
        reports.printSummary = summary;
        reports.setTravelTimeVisible(travelTime);
        const QString path =
            dir.filePath(verso ? QStringLiteral("verso.pdf") : QStringLiteral("relatorio.pdf"));
        report::PdfDevice pdf(path);
        (verso ? reports.ppReportVerso : reports.ppReport1).print(pdf);
        keep(path, tag);
        return PdfProbe(path);
    }

    // Set KESTU_KEEP_PDF to a folder to look at what the tests render.
    static void keep(const QString& path, const QString& tag) {
        const QString folder = qEnvironmentVariable("KESTU_KEEP_PDF");
        if (folder.isEmpty())
            return;
        const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
        const QString target =
            QDir(folder).filePath(QStringLiteral("%1%2-%3")
                                      .arg(QString::fromUtf8(info->name()).replace(u'/', u'_'))
                                      .arg(tag, QFileInfo(path).fileName()));
        QFile::remove(target);
        QFile::copy(path, target);
    }

    std::unique_ptr<LotFixture> fixture;
    AnteMortemDatasets data;
    QTemporaryDir dir;
};

// The tops (mm from the page's top edge) of every occurrence of a text on a page, in order.
QList<double> topsOf(const PdfProbe& pdf, int page, const QString& text) {
    QList<double> tops;
    for (const QRectF& box : pdf.findAll(page, text))
        tops << box.top();
    std::sort(tops.begin(), tops.end());
    return tops;
}

#define EXPECT_NEAR_MM(actual, expected) EXPECT_NEAR((actual), (expected), kTolerance)

TEST_P(PageLayoutsTest, ThirteenLotsFillAPageAndTheFourteenthContinuesUnderBothHeaders) {
    // Sequences 101…113 of plant 1, then 114 of plant 2, all for UE.
    for (int n = 1; n <= 13; ++n)
        addLot(1, n, 100 + n, 1);
    addLot(2, 14, 114, 1);
    const PdfProbe pdf = render(false);

    ASSERT_EQ(pdf.pageCount(), 2);
    // Arial is drawn with Liberation Sans, Verdana (the totals) with DejaVu Sans, all embedded; the
    // spaced-out headings with a letter-spaced variant of the bold one.
    QStringList fonts;
    for (const test::PdfFont& font : PdfProbe::fonts(dir.filePath(QStringLiteral("relatorio.pdf")))) {
        EXPECT_TRUE(font.embedded) << font.name.toStdString();
        fonts << font.name;
    }
    fonts.sort();
    EXPECT_EQ(fonts, (QStringList{"DejaVuSans-Bold", "LiberationSans", "LiberationSans-Bold",
                                  "LiberationSans-Bold", "LiberationSans-BoldItalic"}));
    for (int page = 0; page < 2; ++page) {
        EXPECT_NEAR_MM(pdf.pageSize(page).width(), 210);
        EXPECT_NEAR_MM(pdf.pageSize(page).height(), 297);
        // The page header, the group header, the footer with its page number on every page.
        EXPECT_TRUE(pdf.find(page, QStringLiteral("FORMULÁRIO DE"))) << page;
        ASSERT_EQ(topsOf(pdf, page, QStringLiteral("INDICAÇÃO DE PRÉ HABILITAÇÃO (4)")).size(), 1) << page;
        EXPECT_NEAR_MM(topsOf(pdf, page, QStringLiteral("INDICAÇÃO DE PRÉ HABILITAÇÃO (4)"))[0],
                       kBodyTop + 0.53);
        const auto number = pdf.find(page, QStringLiteral("Pag.: %1").arg(page + 1));
        ASSERT_TRUE(number) << page;
        EXPECT_NEAR_MM(number->top(), 297 - kMargin - 47.62 + 43.13);
    }
    // Lot k of a page stands 13.23 mm below lot k-1, under the group header.
    for (int n = 1; n <= 13; ++n) {
        const auto sequence = pdf.find(0, QString::number(100 + n));
        ASSERT_TRUE(sequence) << n;
        EXPECT_NEAR_MM(sequence->top(), kBodyTop + kGroupHeader + (n - 1) * kLot + 0.27) << n;
        EXPECT_NEAR_MM(sequence->center().x(), kMargin + 0.79 + 6.35 / 2) << n;
    }
    const auto fourteenth = pdf.find(1, QStringLiteral("114"));
    ASSERT_TRUE(fourteenth);
    EXPECT_NEAR_MM(fourteenth->top(), kBodyTop + kGroupHeader + 0.27);
    EXPECT_FALSE(pdf.find(1, QStringLiteral("113")));
    // Each page's header shows the plant of its first lot.
    EXPECT_TRUE(pdf.find(0, QStringLiteral("1 - PLANTA UM LTDA")));
    EXPECT_FALSE(pdf.find(0, QStringLiteral("2 - PLANTA DOIS S/A")));
    const auto plant = pdf.find(1, QStringLiteral("2 - PLANTA DOIS S/A"));
    ASSERT_TRUE(plant);
    EXPECT_NEAR_MM(plant->left(), kMargin + 10.05);
    EXPECT_NEAR_MM(plant->top(), kMargin + 11.01);
    EXPECT_TRUE(pdf.find(1, QStringLiteral("REDENÇÃO/PA")));
    // The totals follow the last lot.
    const auto totals = pdf.find(1, QStringLiteral("SUBTOTAIS =>"));
    ASSERT_TRUE(totals);
    EXPECT_NEAR_MM(totals->top(), kBodyTop + kGroupHeader + kLot + 1.85);
    EXPECT_NEAR_MM(totals->right(), kMargin + 1.32 + 27.25);
    // Males and the grand total both come to 140 heads.
    const QList<QRectF> totals140 = pdf.findAll(1, QStringLiteral("140"));
    ASSERT_EQ(totals140.size(), 2);
    EXPECT_NEAR_MM(std::min(totals140[0].right(), totals140[1].right()), kMargin + 32.02 + 9.00);
    EXPECT_NEAR_MM(std::max(totals140[0].right(), totals140[1].right()), kMargin + 184.41 + 11.64);
}

TEST_P(PageLayoutsTest, AGroupThatFitsOnAFreshPageMovesThereWhole) {
    // Ten lots for UE leave room for less than the four lots of CHN with their header.
    for (int n = 1; n <= 10; ++n)
        addLot(1, n, 100 + n, 1);
    for (int n = 11; n <= 14; ++n)
        addLot(1, n, 100 + n, 2);
    const PdfProbe pdf = render(false);
    ASSERT_EQ(pdf.pageCount(), 2);
    EXPECT_EQ(topsOf(pdf, 0, QStringLiteral("INDICAÇÃO DE PRÉ HABILITAÇÃO (4)")).size(), 1);
    EXPECT_FALSE(pdf.find(0, QStringLiteral("CHN")));
    const auto chn = pdf.find(1, QStringLiteral("CHN"));
    ASSERT_TRUE(chn);
    EXPECT_NEAR_MM(chn->top(), kBodyTop + 0.79);
    EXPECT_NEAR_MM(pdf.find(1, QStringLiteral("111"))->top(), kBodyTop + kGroupHeader + 0.27);
}

TEST_P(PageLayoutsTest, LotsWithoutDestinationFormTheLastGroupWithAnEmptyAbbreviation) {
    addLot(1, 1, 201, std::nullopt);
    addLot(1, 2, 202, 1);
    addLot(1, 3, 203, std::nullopt);
    const PdfProbe pdf = render(false);
    ASSERT_EQ(pdf.pageCount(), 1);
    const QList<double> headers = topsOf(pdf, 0, QStringLiteral("INDICAÇÃO DE PRÉ HABILITAÇÃO (4)"));
    ASSERT_EQ(headers.size(), 2);
    EXPECT_NEAR_MM(headers[0], kBodyTop + 0.53);
    EXPECT_NEAR_MM(headers[1], kBodyTop + kGroupHeader + kLot + 0.53);
    // UE heads the first group; the second has no abbreviation and holds both lots without one.
    ASSERT_EQ(pdf.findAll(0, QStringLiteral("UE")).size(), 1);
    EXPECT_NEAR_MM(pdf.find(0, QStringLiteral("UE"))->center().x(), kMargin + 139.17 + 17.20 / 2);
    EXPECT_NEAR_MM(pdf.find(0, QStringLiteral("202"))->top(), kBodyTop + kGroupHeader + 0.27);
    EXPECT_NEAR_MM(pdf.find(0, QStringLiteral("201"))->top(), kBodyTop + 2 * kGroupHeader + kLot + 0.27);
    EXPECT_NEAR_MM(pdf.find(0, QStringLiteral("203"))->top(), kBodyTop + 2 * kGroupHeader + 2 * kLot + 0.27);
}

TEST_P(PageLayoutsTest, HidingTheTravelTimeBlanksItsCellsAndKeepsTheHeading) {
    addLot(1, 1, 301, 1, 10, 7.25);
    for (const bool shown : {true, false}) {
        const PdfProbe pdf = render(false, false, shown);
        const auto time = pdf.find(0, QStringLiteral("7,25"));
        EXPECT_EQ(bool(time), shown);
        if (time) {
            EXPECT_NEAR_MM(time->left(), kMargin + 151.06);
            EXPECT_NEAR_MM(time->top(), kBodyTop + kGroupHeader);
        }
        // The heading reads upwards and ends at the top of its box, centred across it.
        const auto heading = pdf.find(0, QStringLiteral("Tempo de viagem (3)"));
        ASSERT_TRUE(heading) << shown;
        EXPECT_NEAR_MM(heading->top(), kMargin + 27.68);
        EXPECT_NEAR_MM(heading->center().x(), kMargin + 152.40 + 3.70 / 2);
        EXPECT_GT(heading->height(), heading->width());
    }
}

TEST_P(PageLayoutsTest, TheSummaryBlockFollowsTheTotalsOnlyWhenAsked) {
    addLot(1, 1, 401, 1, 1200);
    addLot(1, 2, 402, 1, 20);
    for (const bool summary : {false, true}) {
        const PdfProbe pdf = render(false, summary);
        ASSERT_EQ(pdf.pageCount(), 1);
        const double totalsTop = kBodyTop + kGroupHeader + 2 * kLot;
        EXPECT_NEAR_MM(pdf.find(0, QStringLiteral("SUBTOTAIS =>"))->top(), totalsTop + 1.85);
        EXPECT_TRUE(pdf.find(0, QStringLiteral("TOTAL GERAL PROGRAMADO PARA O ABATE ===>")));
        const auto title = pdf.find(0, QStringLiteral("Resumo"));
        EXPECT_EQ(bool(title), summary);
        if (!summary)
            continue;
        const double subTop = totalsTop + 10.58;
        EXPECT_NEAR_MM(title->top(), subTop + 2.91);
        EXPECT_NEAR_MM(title->left(), kMargin + 2.91);
        // One summary row, then its total; thousands separated.
        const auto row = pdf.find(0, QStringLiteral("1,2"));
        ASSERT_TRUE(row);
        EXPECT_NEAR_MM(row->top(), subTop + 12.17 + 0.27);
        EXPECT_NEAR_MM(row->left(), kMargin + 1.32);
        const QList<QRectF> sums = pdf.findAll(0, QStringLiteral("1.220"));
        ASSERT_EQ(sums.size(), 2);
        EXPECT_NEAR_MM(sums[0].right(), kMargin + 179.39 + 15.88);
        EXPECT_NEAR_MM(sums[1].top(), subTop + 12.17 + 3.97 + 0.53);
        EXPECT_NEAR_MM(sums[1].right(), kMargin + 178.06 + 17.20);
        EXPECT_TRUE(pdf.find(0, QStringLiteral("MODELO B BOI")));
    }
}

TEST_P(PageLayoutsTest, ALongOwnerNameIsCutAtItsBoxAndTheLotKeepsItsHeight) {
    host->exec(QStringLiteral("insert into kestu_ven.entidade (id_entidade, nome) values (77, 'PRIMEIRA "
                              "SEGUNDA TERCEIRA QUARTA QUINTA "
                              "SEXTA SETIMA OITAVA NONA DECIMA UNDECIMA DUODECIMA')"));
    addLot(1, 1, 501, 1, 10, 6.5, 77);
    addLot(1, 2, 502, 1);
    const PdfProbe pdf = render(false);
    const auto first = pdf.find(0, QStringLiteral("PRIMEIRA"));
    ASSERT_TRUE(first);
    EXPECT_NEAR_MM(first->left(), kMargin + 52.59);
    EXPECT_NEAR_MM(first->top(), kBodyTop + kGroupHeader);
    // Two lines of 7 points fit the 8.2 mm box; the rest of the name is cut.
    const QStringList names = {"PRIMEIRA", "SEGUNDA", "TERCEIRA", "QUARTA", "QUINTA",   "SEXTA",
                               "SETIMA",   "OITAVA",  "NONA",     "DECIMA", "UNDECIMA", "DUODECIMA"};
    double lowest = 0;
    int printed = 0;
    for (const QString& name : names) {
        for (const test::PdfWord& word : pdf.words(0))
            if (word.text == name) {
                ++printed;
                lowest = std::max(lowest, word.box.bottom());
            }
    }
    EXPECT_GT(printed, 2);
    EXPECT_LT(printed, names.size());
    EXPECT_LE(lowest, kBodyTop + kGroupHeader + 8.20 + 0.1);
    EXPECT_NEAR_MM(pdf.find(0, QStringLiteral("502"))->top(), kBodyTop + kGroupHeader + kLot + 0.27);
}

TEST_P(PageLayoutsTest, VersoIsOnePageAndBlankWithoutConfiguration) {
    addLot(1, 1, 601, 1);
    for (const int configRows : {1, 0}) {
        if (configRows == 0)
            host->exec(QStringLiteral("delete from kestu.config_kestu"));
        const PdfProbe pdf = render(true, false, true, 0, QString::number(configRows));
        ASSERT_EQ(pdf.pageCount(), 1);
        EXPECT_NEAR_MM(pdf.pageSize(0).width(), 210);
        EXPECT_NEAR_MM(pdf.pageSize(0).height(), 297);
        EXPECT_EQ(pdf.words(0).isEmpty(), configRows == 0);
    }
}

TEST_P(PageLayoutsTest, VersoRightAlignedLabelsEndWhereTheirBoxesSay) {
    addLot(1, 1, 601, 1);
    const PdfProbe pdf = render(true);
    ASSERT_EQ(pdf.pageCount(), 1);
    // A label that ends with a blank keeps that blank's room before its box's right edge, whether
    // it wraps or not.
    report::FontDescription font;
    font.bold = font.italic = true;
    const double blank = report::Fonts::metrics(font).width(QStringLiteral(" "));
    const struct {
        QString phrase;
        double boxRight; // mm from the band's left edge
        bool endsWithBlank;
    } labels[] = {
        {QStringLiteral("Total \"A\" ="), 2.65 + 32.81, true},
        {QStringLiteral("Total \"B\" ="), 82.29 + 32.81, true},
        {QStringLiteral("TOTAL LIBERADO ->"), 0.53 + 68.79, false},
        {QStringLiteral("TOTAL REFUGADO ->"), 101.59 + 73.82, false},
        {QStringLiteral("Animais Destinados ao Abate =>"), 2.65 + 66.67, false},
    };
    for (const auto& label : labels) {
        SCOPED_TRACE(label.phrase.toStdString());
        const std::optional<QRectF> box = pdf.find(0, label.phrase);
        ASSERT_TRUE(box);
        EXPECT_NEAR(box->right(), kMargin + label.boxRight - (label.endsWithBlank ? blank : 0), 0.1);
    }
}

KESTU_ON_BOTH_BACKENDS(PageLayoutsTest);

} // namespace
