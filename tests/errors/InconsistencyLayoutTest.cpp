// The accounting inconsistency listing's layout over the inconsistency table, on both backends:
// header texts from the before-print event, one band per row that grows with the full error
// description (empty lines kept), and pages that repeat the header and number themselves.

#include "platform/db/Query.h"
#include "platform/pdfwrite/PdfDevice.h"
#include "platform/report/LayoutReader.h"
#include "platform/report/QueryPipeline.h"
#include "platform/report/Report.h"
#include "support/GuiApplication.h"
#include "support/HostSessionTest.h"
#include "support/PdfProbe.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace kestu;
using test::Backend;
using test::HostSessionTest;
using test::PdfProbe;

namespace {

// Slack in millimetres, as drawn text need not land exactly on the layout's numbers. It has to
// stay well under kLine, or a missing line would go unnoticed.
constexpr double kTolerance = 0.5;
constexpr double kMargin = 6.35;
// Points become millimetres through 25.4 / 72, and 1.149 is the line height per point of font
// size: 8 * 1.149 = 9.192 points, or about 3.24 mm.
constexpr double kLine = 8 * 1.149 * 25.4 / 72; // one line of 8 points
const double kFirstRow = kMargin + 38.1;

// Fills the inconsistency table, prints the listing to a PDF in a temporary folder and reads the
// words' positions back. A test calls add() for its rows first and render() after, as render() is
// what opens the query.
class InconsistencyLayoutTest : public HostSessionTest {
protected:
    void SetUp() override {
        test::ensureGuiApplication();
        HostSessionTest::SetUp();
        query.setDatabaseName(QStringLiteral("Data_Base"));
        // i.* brings the whole descricao_erro, while descricao is the same text cut at 250
        // characters. Sorting by data decides which row prints first, whatever the order of
        // insertion.
        query.setSql(QStringList{"select i.*,", "       substr(i.descricao_erro, 1, 250) descricao",
                                 "  from kestu_fis.inconsistencia_contabilizacao i", "order by i.data,",
                                 "         i.especie"});
    }
    void TearDown() override { query.close(); }

    // The first arg() fills the three %1 places, giving K1 and DOC-1 for id 1. The other texts go
    // in together in one call, so a % sign inside one of them is not taken for a place to fill.
    void add(int id, const QString& date, const QString& kind, const QString& description) {
        host->exec(QStringLiteral("insert into kestu_fis.inconsistencia_contabilizacao (id_inconsistencia, "
                                  "codigo_empresa, data, chave, especie, documento, descricao_erro) values "
                                  "(%1, 3, '%2', 'K%1', '%3', 'DOC-%1', '%4')")
                       .arg(id)
                       .arg(date, kind, description));
    }

    PdfProbe render(bool fillHeader) {
        query.open();
        report::Report listing(report::LayoutReader::readFile(
            QStringLiteral(":/errors/layouts/ProcessarContabilizacaoInconsistencia.xml")));
        report::QueryPipeline pipeline(query, QStringLiteral("Q_Relatorio"));
        listing.setPipeline(&pipeline);
        if (fillHeader)
            listing.setBeforePrint([](report::Report& r) {
                r.setText(QStringLiteral("pplbEmpresa"), QStringLiteral("<Todas>"));
                r.setText(QStringLiteral("pplbPeriodo"), QStringLiteral("14/12/2026 a 14/12/2026"));
            });
        const QString path = dir.filePath(QStringLiteral("inconsistencias.pdf"));
        report::PdfDevice pdf(path);
        listing.print(pdf);
        // Set KESTU_KEEP_PDF to a folder to look at what the tests render.
        if (const QString keep = qEnvironmentVariable("KESTU_KEEP_PDF"); !keep.isEmpty()) {
            // The name of a parameterized test holds a slash, which would be read as a folder, so
            // it becomes an underscore.
            const QString target = QDir(keep).filePath(
                QString::fromUtf8(::testing::UnitTest::GetInstance()->current_test_info()->name())
                    .replace(u'/', u'_') +
                QStringLiteral("-inconsistencias.pdf"));
            // QFile::copy() does not overwrite, so a file kept from an earlier run has to go
            // first.
            QFile::remove(target);
            QFile::copy(path, target);
        }
        return PdfProbe(path);
    }

    db::Query query;
    QTemporaryDir dir;
};

#define EXPECT_NEAR_MM(actual, expected) EXPECT_NEAR((actual), (expected), kTolerance)

TEST_P(InconsistencyLayoutTest, RowsGrowWithTheirFullDescription) {
    // 60 words of about 6 characters: far beyond the 250 the grid shows; an empty line before
    // the last word.
    QStringList words;
    // Zero padding keeps the words equally long, termo01 to termo60, and none is the start of
    // another. Seven characters each and 59 spaces make 479; a cut at 250 would end inside
    // termo32.
    for (int i = 1; i <= 60; ++i)
        words << QStringLiteral("termo%1").arg(i, 2, 10, QChar(u'0'));
    const QString longText = words.join(u' ') + QStringLiteral("\n\nFIM");
    // Inserted with the later date first, so the order on paper shows that the query sorts.
    add(1, QStringLiteral("2026-12-14"), QStringLiteral("NF ENTRADA"), longText);
    add(2, QStringLiteral("2026-12-13"), QStringLiteral("NF SAIDA"), QStringLiteral("curta"));
    const PdfProbe pdf = render(true);
    ASSERT_EQ(pdf.pageCount(), 1);
    EXPECT_NEAR_MM(pdf.pageSize(0).width(), 210.079);
    EXPECT_NEAR_MM(pdf.pageSize(0).height(), 296.863);

    const auto title = pdf.find(0, QStringLiteral("Relação Inconsistências Contabilização"));
    ASSERT_TRUE(title);
    EXPECT_NEAR_MM(title->right(), kMargin + 99.748 + 97.102);
    EXPECT_NEAR_MM(title->top(), kMargin + 11.377);
    const auto company = pdf.find(0, QStringLiteral("<Todas>"));
    ASSERT_TRUE(company);
    EXPECT_NEAR_MM(company->left(), kMargin + 15.61);
    EXPECT_NEAR_MM(company->top(), kMargin + 20.638);
    EXPECT_TRUE(pdf.find(0, QStringLiteral("14/12/2026 a 14/12/2026")));
    EXPECT_NEAR_MM(pdf.find(0, QStringLiteral("Descrição"))->left(), kMargin + 107.95);

    // Ordered by date: the short row first, then the long one below it.
    const auto shortRow = pdf.find(0, QStringLiteral("DOC-2"));
    const auto longRow = pdf.find(0, QStringLiteral("DOC-1"));
    ASSERT_TRUE(shortRow && longRow);
    EXPECT_NEAR_MM(shortRow->top(), kFirstRow);
    EXPECT_NEAR_MM(shortRow->left(), kMargin + 86.519);
    EXPECT_NEAR_MM(longRow->top(), kFirstRow + 3.704);
    EXPECT_NEAR_MM(pdf.find(0, QStringLiteral("K1"))->right(), kMargin + 30.956 + 17.463);
    EXPECT_NEAR_MM(pdf.find(0, QStringLiteral("13/12/2026"))->left(), kMargin + 13.229);
    // Every word prints, the empty line stays, and the band ends below the last line.
    const auto last = pdf.find(0, QStringLiteral("termo60"));
    const auto end = pdf.find(0, QStringLiteral("FIM"));
    ASSERT_TRUE(last && end);
    EXPECT_GT(last->top(), longRow->top() + 3 * kLine);
    // Two lines lower is about 6.49 mm; had the empty line been dropped, the distance would be
    // 3.24 mm and miss the tolerance.
    EXPECT_NEAR_MM(end->top(), last->top() + 2 * kLine);
    for (const QString& w : words)
        EXPECT_TRUE(pdf.find(0, w)) << w.toStdString();
}

TEST_P(InconsistencyLayoutTest, PagesRepeatTheHeaderAndNumberThemselves) {
    // 1 + i % 28 stays within 1 to 28, a valid day for any i here: 27 gives 28 and 28 gives 1.
    // Seventy rows are nine more than the first page holds.
    for (int i = 1; i <= 70; ++i)
        add(i, QStringLiteral("2026-12-%1").arg(1 + i % 28, 2, 10, QChar(u'0')), QStringLiteral("NF"),
            QStringLiteral("linha %1").arg(i));
    const PdfProbe pdf = render(false);
    // Rows of 3.704 mm in 296.863 - 6.35 - 19.05 - 38.1 - 5.027 = 228.3 mm: 61 on the first page.
    ASSERT_EQ(pdf.pageCount(), 2);
    for (int page = 0; page < 2; ++page) {
        const auto heading = pdf.find(page, QStringLiteral("Relação Inconsistências Contabilização"));
        ASSERT_TRUE(heading);
        EXPECT_NEAR_MM(heading->top(), kMargin + 11.377);
        // Without the event the header keeps its dashes.
        EXPECT_EQ(pdf.findAll(page, QStringLiteral("-")).size(), 2 + 2); // and two in the footer's text
        const auto number = pdf.find(page, QStringLiteral("Pag.: %1").arg(page + 1));
        ASSERT_TRUE(number);
        // Measured from the page's bottom: 19.05 mm of margin, a footer of 5.027 mm and 0.529 mm
        // down inside it give 273.315 mm. The second page has nine rows and the same position, so
        // the footer does not follow the last row.
        EXPECT_NEAR_MM(number->top(), 296.863 - 19.05 - 5.027 + 0.529);
        EXPECT_NEAR_MM(number->right(), kMargin + 194.998 + 1.852);
        EXPECT_TRUE(pdf.find(page, QStringLiteral("Emissão: ") +
                                       QDate::currentDate().toString(QStringLiteral("dd/MM/yyyy"))));
    }
    int rows = 0;
    for (const test::PdfWord& w : pdf.words(0))
        rows += w.text == u"linha";
    EXPECT_EQ(rows, 61);
}

// The TEST_P bodies run only through this instantiation, once per backend.
KESTU_ON_BOTH_BACKENDS(InconsistencyLayoutTest);

} // namespace
