/*
 * Turns a workbook file into a list of sheets, running unzip once for each XML part it needs. The
 * parts are read in a fixed order: the sheet names first, then the shared strings and the cell
 * formats, because worksheet cells refer to those two lists by index. A part that cannot be
 * extracted, or a worksheet whose XML breaks off, ends the reading with an exception.
 */
#include "WorkbookReader.h"

#include <QHash>
#include <QProcess>
#include <QStandardPaths>
#include <QXmlStreamReader>
#include <stdexcept>

namespace kestu::test {

namespace {

[[noreturn]] void fail(const QString& message) {
    throw std::runtime_error(message.toStdString());
}

// Returns the member's bytes, which unzip -p writes to standard output. With required false, a
// member the archive lacks gives an empty array instead of an exception.
QByteArray part(const QString& path, const QString& member, bool required = true) {
    const QString unzip = QStandardPaths::findExecutable(QStringLiteral("unzip"));
    if (unzip.isEmpty())
        fail(QStringLiteral("unzip is not installed (scripts/install-deps.sh installs it)"));
    QProcess process;
    process.start(unzip, {QStringLiteral("-p"), path, member});
    // The limit is 30 seconds; a process that could not be started ends up here too.
    if (!process.waitForFinished(30000))
        fail(QStringLiteral("unzip did not finish on %1").arg(path));
    const QByteArray out = process.readAllStandardOutput();
    if (required && (process.exitCode() != 0 || out.isEmpty()))
        fail(QStringLiteral("%1 has no part %2").arg(path, member));
    return out;
}

// "AB12" → (11, 27): row and column from 0.
QPair<int, int> cellAddress(const QString& ref) {
    // The letters are digits in base 26 with A as 1: "AB" is 1 * 26 + 2 = 28, less 1 gives 27. The
    // row goes first in the pair so that the cell map sorts by row, which rowCount() relies on.
    int column = 0;
    int i = 0;
    for (; i < ref.size() && ref[i].isLetter(); ++i)
        column = column * 26 + (ref[i].toUpper().unicode() - u'A' + 1);
    return {ref.mid(i).toInt() - 1, column - 1};
}

// Names the two date formats among the built-in ids; both contain "yy", which isDate() looks for.
// Any other id reads as "General".
QString builtInFormat(int id) {
    switch (id) {
    case 14:
        return QStringLiteral("mm-dd-yy");
    case 22:
        return QStringLiteral("m/d/yy h:mm");
    default:
        return QStringLiteral("General");
    }
}

} // namespace

QList<ReadSheet> readWorkbook(const QString& path) {
    QList<ReadSheet> sheets;
    {
        QXmlStreamReader xml(part(path, QStringLiteral("xl/workbook.xml")));
        while (!xml.atEnd()) {
            xml.readNext();
            if (xml.isStartElement() && xml.name() == QLatin1String("sheet")) {
                ReadSheet s;
                s.name = xml.attributes().value(QLatin1String("name")).toString();
                sheets.append(s);
            }
        }
    }
    QStringList strings;
    {
        // Optional, as a workbook without shared strings may lack this part. Empty input makes the
        // first readNext() fail, which ends the loop with an empty list.
        QXmlStreamReader xml(part(path, QStringLiteral("xl/sharedStrings.xml"), false));
        QString current;
        bool inItem = false;
        while (!xml.atEnd()) {
            xml.readNext();
            if (xml.isStartElement() && xml.name() == QLatin1String("si")) {
                inItem = true;
                current.clear();
            } else if (xml.isStartElement() && xml.name() == QLatin1String("t") && inItem) {
                // Rich text splits one item into several t elements; their pieces are joined into
                // one string.
                current += xml.readElementText();
            } else if (xml.isEndElement() && xml.name() == QLatin1String("si")) {
                // Empty items are added as well, or the indexes after them would shift.
                strings.append(current);
                inItem = false;
            }
        }
    }
    QList<QString> styleFormats;
    {
        QHash<int, QString> custom;
        QXmlStreamReader xml(part(path, QStringLiteral("xl/styles.xml")));
        // xf elements also occur under cellStyleXfs, but a cell's style number counts only those
        // in cellXfs.
        bool inCellXfs = false;
        while (!xml.atEnd()) {
            xml.readNext();
            if (xml.isStartElement() && xml.name() == QLatin1String("numFmt")) {
                custom.insert(xml.attributes().value(QLatin1String("numFmtId")).toInt(),
                              xml.attributes().value(QLatin1String("formatCode")).toString());
            } else if (xml.isStartElement() && xml.name() == QLatin1String("cellXfs")) {
                inCellXfs = true;
            } else if (xml.isEndElement() && xml.name() == QLatin1String("cellXfs")) {
                inCellXfs = false;
            } else if (inCellXfs && xml.isStartElement() && xml.name() == QLatin1String("xf")) {
                const int id = xml.attributes().value(QLatin1String("numFmtId")).toInt();
                // A format defined in the file wins over the built-in one of the same id. The
                // numFmt elements come before cellXfs, so the table is already filled.
                styleFormats.append(custom.value(id, builtInFormat(id)));
            }
        }
    }
    for (int index = 0; index < sheets.size(); ++index) {
        ReadSheet& sheet = sheets[index];
        // The part is chosen by position, index 0 being sheet1.xml, so this relies on the parts
        // being numbered in sheet order.
        QXmlStreamReader xml(part(path, QStringLiteral("xl/worksheets/sheet%1.xml").arg(index + 1)));
        while (!xml.atEnd()) {
            xml.readNext();
            if (!xml.isStartElement())
                continue;
            if (xml.name() == QLatin1String("col")) {
                const int min = xml.attributes().value(QLatin1String("min")).toInt();
                const int max = xml.attributes().value(QLatin1String("max")).toInt();
                // min and max count from 1 and are both included: 2 to 4 fills the keys 1, 2 and
                // 3.
                for (int c = min; c <= max; ++c)
                    sheet.widths.insert(c - 1, xml.attributes().value(QLatin1String("width")).toDouble());
            } else if (xml.name() == QLatin1String("c")) {
                const auto address = cellAddress(xml.attributes().value(QLatin1String("r")).toString());
                const QString type = xml.attributes().value(QLatin1String("t")).toString();
                const int style = xml.attributes().value(QLatin1String("s")).toInt();
                ReadCell cell;
                // A cell without a style attribute gets 0, the first format in the list.
                cell.format = styleFormats.value(style, QStringLiteral("General"));
                QString value;
                // Each branch has to consume its child element to the end; otherwise that child's
                // end tag would stop the loop before the cell is finished.
                while (xml.readNextStartElement()) {
                    if (xml.name() == QLatin1String("v"))
                        value = xml.readElementText();
                    else if (xml.name() == QLatin1String("is"))
                        value = xml.readElementText(QXmlStreamReader::IncludeChildElements);
                    else
                        xml.skipCurrentElement();
                }
                if (type == QLatin1String("s")) {
                    cell.kind = ReadCell::Kind::Text;
                    cell.text = strings.value(value.toInt());
                } else if (type == QLatin1String("str") || type == QLatin1String("inlineStr")) {
                    cell.kind = ReadCell::Kind::Text;
                    cell.text = value;
                } else if (!value.isEmpty()) {
                    // Dates come through here too, as serial numbers told apart only by their
                    // format. A cell with no value stays Empty but is still inserted with its
                    // format.
                    cell.kind = ReadCell::Kind::Number;
                    cell.number = value.toDouble();
                }
                sheet.cells.insert(address, cell);
            }
        }
        // atEnd() is also true after an error, so without this check a truncated sheet would pass
        // for a short one.
        if (xml.hasError())
            fail(QStringLiteral("%1 sheet %2: %3").arg(path).arg(index + 1).arg(xml.errorString()));
    }
    return sheets;
}

} // namespace kestu::test
