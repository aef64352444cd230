// The exports of the print window base: spreadsheet files from a query's rows, PDF files from a
// report, and opening a spreadsheet file in the desktop's spreadsheet program.

#include "TF_Print_Form5.h"

#include "platform/fieldtext/FieldText.h"
#include "platform/i18n/FormatSettings.h"
#include "platform/shell/Shell.h"
#include "platform/ui/Cursors.h"
#include "platform/ui/Dialogs.h"
#include "platform/xlsx/QueryWorksheet.h"

#include <QFileInfo>
#include <QUrl>

namespace kestu::forms {

namespace {

// Asked by mayWrite, which exportar_excel and exportar_pdf both call before they touch anything.
const QString overwriteQuestion =
    QStringLiteral("O Arquivo informado já existe. \r\nDeseja sobrescrever o arquivo existente?");
const QString exportedMessage = QStringLiteral("Relatório exportado com sucesso");

// True when there is no file at path or the user agrees to overwrite it.
bool mayWrite(const QString& path) {
    // A path that names nothing yet needs no question, so a first export goes ahead without a
    // dialog.
    if (!QFileInfo::exists(path))
        return true;
    // Any answer but Yes counts as a refusal, and the callers then return without writing and
    // without a message.
    return ui::messageDlg(overwriteQuestion, ui::DialogKind::Warning,
                          {ui::DialogButton::Yes, ui::DialogButton::No}) == ui::DialogButton::Yes;
}

// A field as the automation receives it: its text read as a number or else as a date under the
// current format settings, otherwise the text itself.
QVariant automationValue(const db::Field& field, const QString& text) {
    // The number is tried before the date, so a text that reads as both goes out as a number. The
    // field's type does not decide which test applies: a text field holding "123" is sent as the
    // number 123.
    const i18n::FormatSettings& format = i18n::FormatSettings::current();
    double number = 0;
    if (format.tryParseFloat(text, &number)) {
        // A numeric field gives its own value instead of the parsed one, so digits that its text
        // leaves out are not lost.
        if (field.type() == db::FieldType::Float || field.type() == db::FieldType::Integer)
            return field.asFloat();
        return number;
    }
    QDate date;
    if (format.tryParseDate(text, &date)) {
        // The parsed QDate has no time of day; a DateTime field hands over its own value to keep
        // it.
        if (field.type() == db::FieldType::DateTime)
            return field.asDateTime();
        return date;
    }
    return text;
}

} // namespace

// Rows go out cell by cell: record j lands in sheet row j + 1, because row 1 holds the titles. The
// third record's second field, for instance, is written to row 4, column 2. The titles are written
// while the first record is handled, so a query without rows gives a sheet without titles.
void TF_Print_Form5::exportar_excel(db::Query& Q_Registro, const QString& path, int NumeroTotalColunas) {
    if (!mayWrite(path))
        return;
    auto excel = xlsx::SpreadsheetAutomation::create(QStringLiteral("Excel.Application"));
    excel->addWorkbook(xlsx::SpreadsheetAutomation::SingleWorksheetTemplate);
    // Workbooks, worksheets, rows and columns count from 1 here, while the query's fields count
    // from 0; hence field(i - 1) in the loop below.
    xlsx::AutomationSheet& sheet = excel->workbook(1).worksheet(1);
    if (NumeroTotalColunas == 0)
        NumeroTotalColunas = Q_Registro.fieldCount();
    // Starts from the first record wherever the caller left the query; the loop leaves it at its
    // end.
    Q_Registro.first();
    {
        // The enclosing block limits the busy cursor to the row loop, so it is gone before the
        // closing message.
        const ui::WindowCursor sqlWait(this, Qt::BusyCursor);
        for (int j = 1; !Q_Registro.eof(); Q_Registro.next(), ++j) {
            for (int i = 1; i <= NumeroTotalColunas; ++i) {
                const db::Field field = Q_Registro.field(i - 1);
                if (j == 1) {
                    const QString title = field.displayName();
                    // The 3 extra characters leave room around the title: in a column of width 8,
                    // a 12-character title sets 15, and a 20-character value further down then
                    // sets 20 + 10 = 30.
                    if (sheet.columnWidth(i) < title.size())
                        sheet.setColumnWidth(i, double(title.size() + 3));
                    sheet.setCell(1, i, title);
                }
                const QString text = i18n::fieldValueText(field);
                // Widths only grow, so a column fits its longest value.
                if (!field.isNull() && sheet.columnWidth(i) < text.size())
                    sheet.setColumnWidth(i, double(text.size() + 10));
                sheet.setCell(j + 1, i, automationValue(field, text));
            }
        }
    }
    // The overwrite question was settled at the top, before the rows were read; nothing is on disk
    // under this path until here.
    excel->workbook(1).saveAs(path);
    excel->quit();
    ui::messageDlg(exportedMessage, ui::DialogKind::Information, {ui::DialogButton::Ok});
}

// XLS outlives the call, so each export starts from the workbook the previous one left. The
// question about opening the file and the opening itself are inside the try as well, so an
// exception from them ends in the same message as a failed save. The caller gets no result and
// cannot tell success from failure.
void TF_Print_Form5::exportar_excel2(db::Query& Q_Registro, const QString& path) {
    try {
        // Cleared first, since rows of a longer earlier export could otherwise remain below the
        // new ones. Worksheet 0 has to exist already, as addSheet comes later.
        XLS.sheet(0).clear();
        XLS.setFileName(path);
        XLS.addSheet();
        XLS.renameSheet(0, QStringLiteral("Relatório"));
        xlsx::writeQueryRows(XLS.sheet(0), Q_Registro);
        XLS.save();
        if (ui::messageBox(QStringLiteral("Exportação concluída! \r\nDeseja visualizar a planilha?"),
                           QStringLiteral(".:: Processo Concluído ::."), ui::DialogKind::Question,
                           {ui::DialogButton::Yes, ui::DialogButton::No}) == ui::DialogButton::Yes)
            AbrirPlanilha(XLS.fileName());
    } catch (...) {
        ui::messageDlg(
            QStringLiteral("Erro ao Gerar Arquivo! Por favor verifique se esta instalado o programa: "
                           "Office ou OpenOffice."),
            ui::DialogKind::Information, {ui::DialogButton::Ok});
    }
}

void TF_Print_Form5::exportar_pdf(ReportOutput& report, const QString& path) {
    if (!mayWrite(path))
        return;
    // All three settings must be in place before print(), and they stay set on the caller's report
    // afterwards.
    report.setDeviceType(QStringLiteral("PDFFile"));
    report.setTextFileName(path);
    report.setShowPrintDialog(false);
    {
        // The block ends the hourglass before the success message waits for the user. An exception
        // from print() skips that message and goes to the caller.
        const ui::ScreenCursor hourglass(Qt::WaitCursor);
        report.print();
    }
    ui::messageDlg(exportedMessage, ui::DialogKind::Information, {ui::DialogButton::Ok});
}

void TF_Print_Form5::AbrirPlanilha(const QString& path) {
    // The second program is tried only when the first attempt returns false, and the warning
    // appears only when both do.
    if (AbrirExcel(path) || AbrirOpenOffice(path))
        return;
    ui::messageBox(QStringLiteral("Não foi possível iniciar o Microsoft Excel ou o OpenOffice.\r\n"
                                  "Verifique se algum destes softwares estão instalado!"),
                   QStringLiteral(".:: Advertência ::."), ui::DialogKind::Warning, {ui::DialogButton::Ok});
}

bool TF_Print_Form5::AbrirExcel(const QString& path) {
    try {
        // Kept in a member so the automation object lives on after this method returns; the next
        // workbook opened this way replaces it.
        ExcelApp = xlsx::SpreadsheetAutomation::create(QStringLiteral("Excel.Application"));
        ExcelApp->openWorkbook(path);
        // Excel started through automation stays hidden until it is told to show itself.
        ExcelApp->setVisible(true);
        return true;
    } catch (const std::exception&) {
        // A false result, not an exception, is what lets AbrirPlanilha go on to AbrirOpenOffice.
        return false;
    }
}

bool TF_Print_Form5::AbrirOpenOffice(const QString& path) {
    const QStringList arguments{QStringLiteral("--calc"), QUrl::fromLocalFile(path).toString()};
    shell::Shell& shell = shell::Shell::current();
    // The same suite may be installed under either command name; soffice is tried only when
    // libreoffice does not start.
    return shell.startProgram(QStringLiteral("libreoffice"), arguments) ||
           shell.startProgram(QStringLiteral("soffice"), arguments);
}

} // namespace kestu::forms
