/*
 * Runs poppler's command-line tools and turns their output into pages, words and fonts that tests
 * can query. The constructor parses the pdftotext output once into a page list; text, find and
 * findAll then work from that list through words, without running a tool again. The font list is
 * separate and runs pdffonts on each call.
 */
#include "PdfProbe.h"

#include <QProcess>
#include <QXmlStreamReader>
#include <gtest/gtest.h>

namespace kestu::test {

namespace {

// A point is 1/72 inch, so a page 595 points wide becomes about 209.9 mm.
constexpr double kMmPerPoint = 25.4 / 72.0;
// Words of one line share their baseline to within this.
constexpr double kSameLine = 0.3;

} // namespace

QByteArray runTool(const QString& program, const QStringList& arguments) {
    QProcess process;
    process.start(program, arguments);
    // A program that cannot start, runs past 60 seconds, crashes or exits non-zero records a test
    // failure and gives empty output; the test itself goes on.
    if (!process.waitForFinished(60000) || process.exitStatus() != QProcess::NormalExit ||
        process.exitCode() != 0) {
        ADD_FAILURE() << program.toStdString() << " " << arguments.join(u' ').toStdString()
                      << " failed: " << process.readAllStandardError().toStdString();
        return {};
    }
    return process.readAllStandardOutput();
}

PdfProbe::PdfProbe(const QString& path) {
    const QByteArray xhtml =
        runTool(QStringLiteral("pdftotext"), {QStringLiteral("-bbox"), path, QStringLiteral("-")});
    QXmlStreamReader xml(xhtml);
    while (!xml.atEnd()) {
        if (xml.readNext() != QXmlStreamReader::StartElement)
            continue;
        const auto attribute = [&](const char* name) {
            return xml.attributes().value(QLatin1StringView(name)).toDouble() * kMmPerPoint;
        };
        if (xml.name() == u"page") {
            m_pages.append({QSizeF(attribute("width"), attribute("height")), {}});
        } else if (xml.name() == u"word" && !m_pages.isEmpty()) {
            // The box is read before readElementText, which moves the reader to the end tag, where
            // the attributes are no longer available.
            const double x0 = attribute("xMin"), y0 = attribute("yMin");
            const double x1 = attribute("xMax"), y1 = attribute("yMax");
            m_pages.last().words.append({xml.readElementText(), QRectF(QPointF(x0, y0), QPointF(x1, y1))});
        }
    }
    if (xml.hasError())
        ADD_FAILURE() << "pdftotext output unreadable: " << xml.errorString().toStdString();
}

const QList<PdfWord>& PdfProbe::words(int page) const {
    // Static, so that a page out of range can still return a valid reference; text and findAll
    // then simply find nothing.
    static const QList<PdfWord> none;
    return page >= 0 && page < m_pages.size() ? m_pages[page].words : none;
}

QString PdfProbe::text(int page) const {
    QStringList all;
    for (const PdfWord& w : words(page))
        all << w.text;
    return all.join(u' ');
}

// Tries each word equal to the first token as a start and chains the remaining tokens from there
// by position, not by their order in the list. Words must match whole and with the same case.
QList<QRectF> PdfProbe::findAll(int page, const QString& phrase) const {
    const QStringList tokens = phrase.split(u' ', Qt::SkipEmptyParts);
    const QList<PdfWord>& all = words(page);
    QList<QRectF> found;
    if (tokens.isEmpty())
        return found;
    for (const PdfWord& start : all) {
        if (start.text != tokens[0])
            continue;
        // Reading along the line is tried first, upwards only if that fails.
        for (const bool upwards : {false, true}) {
            QRectF box = start.box;
            const PdfWord* previous = &start;
            bool complete = true;
            for (qsizetype t = 1; t < tokens.size() && complete; ++t) {
                const PdfWord* next = nullptr;
                for (const PdfWord& candidate : all) {
                    if (candidate.text != tokens[t])
                        continue;
                    // The next word may overlap the previous one by up to 0.3 mm, but the gap has
                    // no upper limit. Upwards means a smaller y, as lengths count from the top.
                    const bool follows =
                        upwards ? std::abs(candidate.box.left() - previous->box.left()) < kSameLine &&
                                      candidate.box.bottom() <= previous->box.top() + kSameLine
                                : std::abs(candidate.box.bottom() - previous->box.bottom()) < kSameLine &&
                                      candidate.box.left() >= previous->box.right() - kSameLine;
                    if (!follows)
                        continue;
                    const double distance = upwards ? previous->box.top() - candidate.box.bottom()
                                                    : candidate.box.left() - previous->box.right();
                    // The nearest candidate wins: after a word ending at 50 mm, one starting at 51
                    // (distance 1) beats one at 90 (distance 40).
                    const double best = !next     ? 1e9
                                        : upwards ? previous->box.top() - next->box.bottom()
                                                  : next->box.left() - previous->box.right();
                    if (distance < best)
                        next = &candidate;
                }
                if (!next) {
                    complete = false;
                    break;
                }
                box = box.united(next->box);
                previous = next;
            }
            if (complete) {
                found.append(box);
                // One box per start word; without this a single-word phrase, complete in both
                // directions, would be found twice.
                break;
            }
        }
    }
    return found;
}

std::optional<QRectF> PdfProbe::find(int page, const QString& phrase) const {
    const QList<QRectF> all = findAll(page, phrase);
    if (all.isEmpty())
        return std::nullopt;
    return all.first();
}

QList<PdfFont> PdfProbe::fonts(const QString& path) {
    const QList<QByteArray> lines = runTool(QStringLiteral("pdffonts"), {path}).split('\n');
    QList<PdfFont> out;
    // name type encoding emb sub uni object ID; the first two lines are the heading.
    for (qsizetype i = 2; i < lines.size(); ++i) {
        const QList<QByteArray> columns = lines[i].simplified().split(' ');
        if (columns.size() < 7)
            continue;
        QString name = QString::fromUtf8(columns[0]);
        // A subset prefix is six characters and a plus sign: "ABCDEF+Sans" becomes "Sans".
        if (name.size() > 7 && name[6] == u'+')
            name = name.mid(7);
        // Counted from the end, because a type such as "CID TrueType" takes two columns. The last
        // five are emb, sub, uni and the two numbers of the object ID, so emb is at n - 5.
        const qsizetype n = columns.size();
        out.append({name, columns[n - 5] == "yes"});
    }
    return out;
}

} // namespace kestu::test
