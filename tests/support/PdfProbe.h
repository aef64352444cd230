#pragma once

// Reads back a PDF file with poppler's tools: page count and size (pdfinfo), every word with
// its box (pdftotext -bbox) and the fonts (pdffonts). Lengths in millimetres from the page's
// top-left corner.

#include <QList>
#include <QRectF>
#include <QSizeF>
#include <QString>
#include <QStringList>
#include <optional>
#include <ostream>

// Readable QStrings in test failures.
inline void PrintTo(const QString& text, std::ostream* out) {
    *out << '"' << text.toStdString() << '"';
}

namespace kestu::test {

struct PdfWord {
    QString text;
    QRectF box; // mm
};

struct PdfFont {
    QString name; // without the subset prefix
    bool embedded = false;
};

class PdfProbe {
public:
    // Reads the file; a file the tools cannot read fails the calling test (ADD_FAILURE) and
    // gives no pages.
    explicit PdfProbe(const QString& path);

    int pageCount() const { return int(m_pages.size()); }
    QSizeF pageSize(int page) const { return m_pages.value(page).size; } // page from 0
    const QList<PdfWord>& words(int page) const;
    // The words of a page in reading order, joined by blanks.
    QString text(int page) const;

    // The box around the words of a phrase: consecutive words on one baseline, or, for text
    // that reads upwards, stacked from the bottom up. The first match in reading order.
    std::optional<QRectF> find(int page, const QString& phrase) const;
    QList<QRectF> findAll(int page, const QString& phrase) const;

    static QList<PdfFont> fonts(const QString& path);

private:
    struct PageData {
        QSizeF size;
        QList<PdfWord> words;
    };
    QList<PageData> m_pages;
};

// Runs a program and returns its standard output; fails the test on a non-zero exit.
QByteArray runTool(const QString& program, const QStringList& arguments);

} // namespace kestu::test
