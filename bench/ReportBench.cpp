// The ante-mortem front page for 13, 130 and 1300 lots: the report engine against a bare QPainter
// drawing of the same elements on the same PDF writer, the PDF merge component against the qpdf
// command merging the same files, and the peak memory of a rendering (each size in a process of
// its own, read back with wait4).
//
//   report_bench            the three comparisons, one table each
//   report_bench --peak N   renders N lots once and exits (used by the memory comparison)
//
// The lots come from a generator, not from memory, so that what grows with the page count is
// the engine's and the PDF writer's alone.

#include "platform/pdf/ComponentRegistry.h"
#include "platform/pdf/PDFSplitMerge_TLB.h"
#include "platform/pdfwrite/PdfDevice.h"
#include "platform/report/DisplayFormat.h"
#include "platform/report/Fonts.h"
#include "platform/report/LayoutReader.h"
#include "platform/report/PagePainter.h"
#include "platform/report/Report.h"
#include "platform/report/TablePipeline.h"
#include "platform/system/Folders.h"

#include <QDir>
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QHash>
#include <QPainter>
#include <QPdfWriter>
#include <QProcess>
#include <QTemporaryDir>
#include <algorithm>
#include <cstdio>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

using namespace kestu;
using namespace kestu::report;

namespace {

// The position in this list is the column number: value() switches on it, the bare drawing finds a
// column with indexOf, and its group test reads 13 (SIGLA_DESTINO) directly. Moving a name means
// changing all three together.
const QStringList kFields = {"EMPRESA",
                             "LOCALIZACAO",
                             "SIF",
                             "SEQUENCIA",
                             "NUMERO_LOTE",
                             "DATA",
                             "PECUARISTA",
                             "PROPRIEDADE",
                             "PROPRIEDADE_UF",
                             "ATESTADO_SANITARIO",
                             "CURRAL",
                             "RASTREADO",
                             "TEMPO_VIAGEM",
                             "SIGLA_DESTINO",
                             "PRIORIDADE_DESTINO",
                             "QUANTIDADE_MACHO",
                             "QUANTIDADE_FEMEA",
                             "PROCEDENCIA",
                             "QUANTIDADE_MACHO_TOTAL",
                             "QUANTIDADE_FEMEA_TOTAL",
                             "QUANTIDADE_TOTAL",
                             "P_DATA_ABATE",
                             "P_DATA_COMUNICACAO"};

// Lots like the demo's, made up as they are read: four destinations in priority order.
class GeneratedLots : public DataPipeline {
public:
    explicit GeneratedLots(int count)
        : m_count(count) {
        setName(QStringLiteral("BDEPipeline1"));
    }
    void first() override { m_row = 0; }
    void next() override { ++m_row; }
    // A count of zero is at its end at once. value() does not consult this, so it still makes up a
    // row when asked at or past the end.
    bool eof() const override { return m_row >= m_count; }
    QStringList fieldNames() const override { return kFields; }
    int fieldCount() const override { return int(kFields.size()); }
    QVariant value(int field) const override {
        static const char* owners[] = {"FRANCISCO BARBOSA DOS SANTOS", "JULIANA CARVALHO MENDES",
                                       "MÁRCIO RODRIGUES LIMA", "ANA CONCEIÇÃO DOS SANTOS"};
        static const char* farms[] = {
            "FAZENDA BOA VISTA 2 - REDENÇÃO", "FAZENDA ÁGUA LIMPA - CONCEIÇÃO DO ARAGUAIA",
            "SÍTIO SÃO JOSÉ - PORANGATU", "FAZENDA RIO VERDE 2 - SÃO FÉLIX DO XINGU"};
        static const char* destinations[] = {"UE", "CHN", "LST", "MI"};
        const int i = m_row;
        // Splits the lots into four nearly equal runs, so the destination never goes back as rows
        // advance. With 13 lots, rows 0-3 give 0, 4-6 give 1, 7-9 give 2 and 10-12 give 3. The max
        // avoids dividing by zero for no lots, and the min keeps a row past the end inside the
        // four destinations.
        const int group = std::min(3, i * 4 / std::max(1, m_count));
        switch (field) {
        case 0:
            return QStringLiteral("1 - FRIGORÍFICO KESTU LTDA");
        case 1:
            return QStringLiteral("ARAGUAÍNA/TO");
        case 2:
            return QStringLiteral("2979");
        case 3:
            return qint64(i + 1);
        case 4:
            return qint64(i + 1);
        case 5:
            return QDate(2026, 12, 15);
        case 6:
            return QString::fromUtf8(owners[i % 4]);
        case 7:
        case 17:
            return QString::fromUtf8(farms[i % 4]);
        case 8:
            return QStringLiteral("PA");
        case 9:
            // Two consecutive numbers per lot that no other lot shares: row 0 gives 315000 and
            // 315001, row 1 gives 315002 and 315003.
            return QStringLiteral("%1, %2").arg(315000 + 2 * i).arg(315001 + 2 * i);
        case 10:
            // Three pens from 00 to 39, padded to two digits so that the text keeps its length:
            // row 30 gives 30, 37, 03.
            return QStringLiteral("%1, %2, %3")
                .arg(i % 40, 2, 10, QChar(u'0'))
                .arg((i + 7) % 40, 2, 10, QChar(u'0'))
                .arg((i + 13) % 40, 2, 10, QChar(u'0'));
        case 11:
            return qint64(0);
        case 12:
            return 2.25 + (i % 8) * 1.5;
        case 13:
            return QString::fromLatin1(destinations[group]);
        case 14:
            return qint64(group + 1);
        case 15:
            return double(20 + i % 50);
        case 16:
            return double(i % 30);
        case 18:
            // The totals come from the count alone and are the same on every row: 13 lots give
            // 572, 182 and 754, the last being the sum of the other two.
            return double(m_count * 44);
        case 19:
            return double(m_count * 14);
        case 20:
            return double(m_count * 58);
        case 21:
            return QStringLiteral("COMUNICAMOS QUE PROGRAMAMOS, PARA O DIA 15/12/2026, O SEGUINTE ABATE:");
        case 22:
            return QDate(2026, 12, 14);
        }
        return {};
    }

private:
    int m_count;
    int m_row = 0;
};

const ReportLayout& frontPage() {
    // Read on the first call and kept until the process ends, so callers may hold the reference.
    // main() makes that first call before any timing starts, which keeps the reading of the XML
    // out of the measured runs.
    static const ReportLayout layout =
        LayoutReader::readFile(QStringLiteral(":/antemortem/layouts/ppReport1.xml"));
    return layout;
}

// Returns what print() gives, which main() uses as the page count and, for --peak, as success when
// above zero. The summary pipeline has columns but no rows, and its subreport is hidden.
int renderWithEngine(int lots, const QString& path) {
    GeneratedLots rows(lots);
    TablePipeline summary(QStringLiteral("BDEResumo"),
                          {"RASTREABILIDADE", "DESCRICAO", "DESCRICAO_LOTE", "QTDE"});
    Report report(frontPage());
    report.setPipeline(&rows);
    report.setPipeline(&summary);
    report.setVisible(QStringLiteral("ppSubReport1"), false);
    PdfDevice pdf(path);
    return report.print(pdf);
}

// The bare drawing: the layout's elements drawn straight with QPainter, Qt laying out the text,
// pages broken by fixed band heights.
class BareFrontPage {
public:
    explicit BareFrontPage(const ReportLayout& layout)
        : m_layout(layout) {}

    int render(int lots, const QString& path) {
        GeneratedLots rows(lots);
        QPdfWriter writer(path);
        writer.setResolution(1200);
        // No writer margins: the layout's own margins are added to the coordinates, so the origin
        // has to be the corner of the paper.
        writer.setPageLayout(QPageLayout(QPageSize(QPageSize::A4), QPageLayout::Portrait, QMarginsF()));
        // Declared after the writer so that it is destroyed first, which ends the painting while
        // the writer still exists.
        QPainter painter(&writer);
        m_painter = &painter;
        // Dots per millimetre, about 47.24, for a layout measured in millimetres. It must follow
        // the resolution set on the writer above.
        m_scale = 1200 / 25.4;
        const PageSetup& page = m_layout.page;
        // Where the footer begins, and so the limit for everything drawn above it. The layout must
        // have a page header, a footer, a detail, a summary and at least one group, since they are
        // used here unchecked.
        const double bottom = page.height - page.marginBottom - m_layout.pageFooter->height;
        const Band& groupHeader = m_layout.groups[0].header;
        int pages = 1;
        rows.first();
        // Taken before the loop because the first page header already needs field values. The
        // empty previous makes the first lot open a group.
        QVector<QVariant> row = rows.snapshot(), previous;
        double y = page.marginTop;
        band(*m_layout.pageHeader, row, y);
        y += m_layout.pageHeader->height;
        // Closes the page with its footer before the writer moves on, then draws the header and
        // leaves y just below it. Callers must test the height again from that y.
        const auto newPage = [&] {
            band(*m_layout.pageFooter, row, bottom);
            writer.newPage();
            ++pages;
            y = page.marginTop;
            band(*m_layout.pageHeader, row, y);
            y += m_layout.pageHeader->height;
        };
        for (; !rows.eof(); rows.next()) {
            row = rows.snapshot();
            const bool newGroup = previous.isEmpty() || previous[13] != row[13];
            if (newGroup) {
                // The group header moves to the next page unless one detail fits beneath it, so it
                // is not left alone at the foot of a page.
                if (y + groupHeader.height + m_layout.detail->height > bottom)
                    newPage();
                band(groupHeader, row, y);
                y += groupHeader.height;
            } else if (y + m_layout.detail->height > bottom) {
                // A group that runs over the page has its header repeated before the next lot.
                newPage();
                band(groupHeader, row, y);
                y += groupHeader.height;
            }
            band(*m_layout.detail, row, y);
            y += m_layout.detail->height;
            previous = row;
        }
        if (y + m_layout.summary->height > bottom)
            newPage();
        band(*m_layout.summary, row, y);
        // newPage() draws the footer only for the page it leaves, so the last page gets its own
        // here.
        band(*m_layout.pageFooter, row, bottom);
        return pages;
    }

private:
    QRectF scaled(const QRectF& r) const {
        return {r.left() * m_scale, r.top() * m_scale, r.width() * m_scale, r.height() * m_scale};
    }

    // Draws one band with its top edge at the given height in millimetres. Element boxes are
    // relative to the band and are moved by the left margin and that top before scaling.
    void band(const Band& band, const QVector<QVariant>& row, double top) {
        const QPointF origin(m_layout.page.marginLeft, top);
        for (const Element& element : band.elements) {
            if (const auto* t = std::get_if<TextElement>(&element)) {
                if (!t->visible)
                    continue;
                QString text = t->text;
                // Each field the layout names must be in kFields, as indexOf gives -1 for an
                // unknown one and the row is indexed with it directly. A page number is drawn as a
                // fixed 1.
                if (t->source == TextElement::Source::Field)
                    text = formatValue(row[kFields.indexOf(t->field)], t->displayFormat);
                else if (t->source == TextElement::Source::PageNumber)
                    text = QStringLiteral("1");
                const QRectF box = scaled(t->box.translated(origin));
                int flags = t->align == HAlign::Left    ? Qt::AlignLeft
                            : t->align == HAlign::Right ? Qt::AlignRight
                                                        : Qt::AlignHCenter;
                flags |= t->verticallyCentered ? Qt::AlignVCenter : Qt::AlignTop;
                if (t->wordWrap)
                    flags |= Qt::TextWordWrap;
                m_painter->setFont(Fonts::font(t->font));
                m_painter->setPen(paintColour(t->color));
                // Cuts text that overflows its box. It is set before any rotation, while the box
                // is still in page coordinates, and switched off afterwards so that lines are not
                // clipped by the last text box.
                m_painter->setClipRect(box);
                if (t->rotated) {
                    m_painter->save();
                    // With the origin at the bottom left corner and a quarter turn anticlockwise,
                    // text runs upwards. Width and height therefore swap: a box 5 wide and 20 high
                    // is filled as 20 by 5.
                    m_painter->translate(box.bottomLeft());
                    m_painter->rotate(-90);
                    m_painter->drawText(QRectF(0, 0, box.height(), box.width()), flags, text);
                    m_painter->restore();
                } else {
                    m_painter->drawText(box, flags, text);
                }
                m_painter->setClipping(false);
            } else if (const auto* l = std::get_if<LineElement>(&element)) {
                // Points to millimetres: a weight of 1 gives about 0.35.
                const double w = l->weight * 25.4 / 72;
                m_painter->setPen(QPen(paintColour(l->color), w * m_scale, Qt::SolidLine, Qt::FlatCap));
                const bool h = l->orientation == LineElement::Orientation::Horizontal;
                // QPainter centres a pen on its line, so half the width is added to make the
                // stroke start at the given position and grow down or to the right.
                const QPointF a = h ? QPointF(l->from, l->at + w / 2) : QPointF(l->at + w / 2, l->from);
                const QPointF b = h ? QPointF(l->to, l->at + w / 2) : QPointF(l->at + w / 2, l->to);
                m_painter->drawLine((a + origin) * m_scale, (b + origin) * m_scale);
            }
        }
    }

    const ReportLayout& m_layout;
    // Points to a local of render(), so band() may run only during that call.
    QPainter* m_painter = nullptr;
    double m_scale = 1;
};

// The best of several runs, in milliseconds.
template <typename Work> double best(int runs, Work work) {
    double fastest = 1e18;
    for (int r = 0; r < runs; ++r) {
        QElapsedTimer timer;
        timer.start();
        work();
        fastest = std::min(fastest, double(timer.nsecsElapsed()) / 1e6);
    }
    return fastest;
}

// Runs this program again with --peak and returns the child's ru_maxrss, which Linux gives in KiB,
// or -1 if the child did not exit with 0. If the exec fails, _exit(127) ends the child without
// running the exit handlers or flushing the output buffers copied from the parent.
long peakKilobytes(const QString& self, int lots) {
    const pid_t child = ::fork();
    if (child == 0) {
        const QByteArray program = self.toLocal8Bit(), count = QByteArray::number(lots);
        ::execl(program.constData(), program.constData(), "--peak", count.constData(), nullptr);
        ::_exit(127);
    }
    int status = 0;
    rusage usage{};
    ::wait4(child, &status, 0, &usage);
    return WIFEXITED(status) && WEXITSTATUS(status) == 0 ? usage.ru_maxrss : -1;
}

} // namespace

int main(int argc, char** argv) {
    // Has to precede the application object, which picks its platform plugin when constructed.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    QTemporaryDir work;
    if (argc == 3 && qstrcmp(argv[1], "--peak") == 0)
        return renderWithEngine(atoi(argv[2]), work.filePath(QStringLiteral("peak.pdf"))) > 0 ? 0 : 1;

    const int sizes[] = {13, 130, 1300};
    std::printf("Front page, %s\n", "engine against bare QPainter on the same PDF writer (best of runs)");
    std::printf("%8s %6s %12s %12s %8s\n", "lots", "pages", "engine ms", "bare ms", "ratio");
    BareFrontPage bare(frontPage());
    // Kept for the merge table, which prints these counts again with the verso added.
    QHash<int, int> pagesOf;
    for (const int lots : sizes) {
        const int runs = lots >= 1300 ? 3 : lots >= 130 ? 8 : 30;
        int pages = 0, barePages = 0;
        // Each run overwrites this file and the last one stays in the temporary folder, because
        // the merge comparison below reads it.
        const QString engineFile = work.filePath(QStringLiteral("engine-%1.pdf").arg(lots));
        const double engine = best(runs, [&] { pages = renderWithEngine(lots, engineFile); });
        const double raw =
            best(runs, [&] { barePages = bare.render(lots, work.filePath(QStringLiteral("bare.pdf"))); });
        pagesOf.insert(lots, pages);
        // A ratio above 1 means the engine is slower. Differing page counts are flagged because
        // the two times then cover different work.
        std::printf("%8d %6d %12.1f %12.1f %8.2f%s\n", lots, pages, engine, raw, engine / raw,
                    pages == barePages ? "" : "  (page counts differ)");
    }

    // The merge: the component registered in a private common-data folder.
    qputenv("KESTU_COMMON_APPDATA", work.filePath(QStringLiteral("common")).toUtf8());
    const QString bin = system::hostExecutableDir();
    // Must run before the first merger object is created. The child inherits the folder variable
    // set just above.
    QProcess::execute(bin + QStringLiteral("/kestu-regsvr"),
                      {"/s", bin + QStringLiteral("/PDFSplitMerge.DLL")});
    const QString verso = work.filePath(QStringLiteral("verso.pdf"));
    renderWithEngine(1, verso);
    std::printf("\nMerge of the front page and a one-page verso, component in process against the qpdf "
                "command (best of runs)\n");
    std::printf("%8s %6s %14s %12s %8s\n", "lots", "pages", "component ms", "qpdf ms", "ratio");
    for (const int lots : sizes) {
        const QString front = work.filePath(QStringLiteral("engine-%1.pdf").arg(lots));
        const QString merged = work.filePath(QStringLiteral("merged.pdf"));
        const int runs = lots >= 1300 ? 5 : 15;
        // The object is created inside the timed work, so its set-up counts in every run, just as
        // starting the process counts for qpdf below.
        const double component = best(runs, [&] {
            pdf::TCPDFSplitMergeObj merger;
            merger.Merge(front + u'|' + verso, merged);
        });
        const double command = best(runs, [&] {
            QProcess::execute(QStringLiteral("qpdf"), {"--empty", "--pages", front, verso, "--", merged});
        });
        std::printf("%8d %6d %14.1f %12.1f %8.2f\n", lots, pagesOf.value(lots) + 1, component, command,
                    component / command);
    }

    std::printf("\nPeak resident memory of one rendering, each in a fresh process\n");
    std::printf("%8s %12s %16s\n", "lots", "peak KiB", "over 13 lots KiB");
    const QString self = QCoreApplication::applicationFilePath();
    // Measured once and reused for the 13-lot row, whose difference is therefore exactly 0.
    const long base = peakKilobytes(self, 13);
    for (const int lots : sizes) {
        const long peak = lots == 13 ? base : peakKilobytes(self, lots);
        std::printf("%8d %12ld %16ld\n", lots, peak, peak - base);
    }
    return 0;
}
