#pragma once

#include "Worksheet.h"

#include <QDate>
#include <QObject>
#include <memory>
#include <vector>

namespace kestu::xlsx {

// The workbook component `XLS`: worksheets kept in memory for the life of the component and
// written as an Office Open XML workbook (.xlsx) on save. It starts with one empty worksheet;
// worksheets added later take the first free default name of the form "SheetN".
//
// Saving writes every worksheet, in order, through libxlsxwriter into a private folder, then puts
// the workbook in place under its name as system::writeFileAtomically does: a link at that name is
// replaced, never followed, and a failed save keeps the previous file. Errors (a name the format does not
// allow, a cell out of range, a file that cannot be written) throw std::runtime_error with the reason
// (the system's, for a file); short of the disk filling up while it writes, nothing else reaches
// standard error.
class Workbook : public QObject {
    Q_OBJECT
public:
    explicit Workbook(QObject* parent = nullptr);
    ~Workbook() override;

    int sheetCount() const { return int(m_sheets.size()); }
    // A worksheet by index from 0; throws std::out_of_range.
    Worksheet& sheet(int index);
    const Worksheet& sheet(int index) const;
    // Adds an empty worksheet at the end under the first free default name.
    Worksheet& addSheet();
    // Renames a worksheet: 1 to 31 characters, none of []:*?/\, not starting or ending with an
    // apostrophe, not the name of another worksheet in any letter case.
    void renameSheet(int index, const QString& name);

    // What the workbook says of itself: its title, the program that made it (the writer adds its
    // version; "kestu-antemortem" unless told) and the day it is dated with. Its date is
    // system::documentDate() of that day: SOURCE_DATE_EPOCH when set, else the day, else the clock
    // when no day is given; so the same cells, title and day give the same bytes.
    QString title() const { return m_title; }
    void setTitle(const QString& title) { m_title = title; }
    void setCreator(const QString& creator) { m_creator = creator; }
    void setDocumentDate(const QDate& day) { m_documentDate = day; }

    QString fileName() const { return m_fileName; }
    void setFileName(const QString& path) { m_fileName = path; }
    // Writes the workbook to fileName().
    void save() const;
    void saveAs(const QString& path) const;

private:
    // Writes the workbook to file through the writer library, its scratch files in scratchFolder;
    // messages name path, the file the workbook is saved as.
    void writeTo(const QString& file, const QString& scratchFolder, const QString& path) const;
    // The most the writer library puts on the disk at once while it writes the workbook.
    qint64 scratchBytes() const;

    std::vector<std::unique_ptr<Worksheet>> m_sheets;
    QString m_fileName;
    QString m_title;
    QString m_creator;
    QDate m_documentDate;
};

} // namespace kestu::xlsx
