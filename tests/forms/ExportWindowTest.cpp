// The export window over a query of each backend and a small report: workbook and PDF saves under
// typed and chosen names, the overwrite question, the empty path, and a failing report reaching
// the application's handler while the window stays.

#include "PagedReport.h"
#include "SqlWindowsTest.h"

#include "lookup/LookupDriver.h"
#include "platform/xlsx/WorkbookReader.h"

#include "ExportTexts.h"
#include "forms/EngineReportOutput.h"
#include "forms/TF_RelatorioExportar.h"
#include "platform/ui/ScriptedDialogs.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTimer>

using namespace kestu;
using forms::F_Print_Form5;
using forms::F_RelatorioExportar;
using forms::TF_RelatorioExportar;
using test::exported;
using test::LookupDriver;
using test::overwriteQuestion;
using test::viewQuestion;
using ui::DialogButton;

namespace {

const QString noPath =
    QStringLiteral("Não foi informado o caminho para salvar o arquivo. Por favor, verifique!");

int pdfPages(const QString& path) {
    QProcess process;
    process.start(QStringLiteral("pdfinfo"), {path});
    process.waitForFinished();
    static const QRegularExpression pages(QStringLiteral("Pages:\\s+(\\d+)"));
    return pages.match(QString::fromUtf8(process.readAllStandardOutput())).captured(1).toInt();
}

class ExportWindow : public test::SqlWindowsTest {
protected:
    void SetUp() override {
        SqlWindowsTest::SetUp();
        printWindow.reset(ui::Application::instance().createForm<forms::TF_Print_Form5>());
        query.setSql(QStringLiteral("select codigo, nome, peso from lote order by codigo"));
        query.open();
    }
    void TearDown() override {
        printWindow.reset();
        SqlWindowsTest::TearDown();
    }

    // Opens the export window through the print window base and runs the steps in it, then
    // closes it with Escape.
    void exportWindow(const std::function<void(TF_RelatorioExportar*)>& steps) {
        // The window lets pending events run while it is made (its FormCreate), so the steps wait
        // for it to be up rather than for the next turn of the event loop.
        bool ran = false;
        QTimer poll;
        poll.setInterval(10);
        QObject::connect(&poll, &QTimer::timeout, [&] {
            auto* w = qobject_cast<TF_RelatorioExportar*>(QApplication::activeModalWidget());
            if (!w || !w->isVisible() || QGuiApplication::focusWindow() != w->windowHandle())
                return;
            poll.stop();
            ran = true;
            steps(w);
            LookupDriver::key(Qt::Key_Escape);
            if (w->isVisible())
                w->setModalResult(ui::Form::mrCancel);
        });
        poll.start();
        printWindow->exportar_relatorio(query, output, 7);
        EXPECT_TRUE(ran);
    }
    static void save(TF_RelatorioExportar* w, int format, const QString& path) {
        w->cxComboFormaExportar->setCurrentIndex(format);
        LookupDriver::type(w, "caminho", path);
        QTest::mouseClick(w->B_Localiza, Qt::LeftButton);
    }
    QString path(const QString& name) const { return dir.filePath(name); }
    QStringList files() const { return QDir(dir.path()).entryList(QDir::Files, QDir::Name); }

    QTemporaryDir dir;
    test::PagedReport paged{2};
    forms::EngineReportOutput output{paged.report};
    std::unique_ptr<forms::TF_Print_Form5> printWindow;
};

TEST_P(ExportWindow, SavesWorkbooksAndPdfFilesUnderTheTypedPath) {
    ui::ScriptedDialogs dialogs;
    exportWindow([&](TF_RelatorioExportar* w) {
        EXPECT_EQ(w->caption(), QStringLiteral("Exportar"));
        EXPECT_EQ(w->B_Localiza->caption(), QStringLiteral("&Salvar"));
        EXPECT_TRUE(w->b_detalhe->isHidden() && w->b_imprime->isHidden() && w->b_grafico->isHidden());
        EXPECT_EQ(w->cxComboFormaExportar->currentText(), QStringLiteral("Excel"));
        EXPECT_EQ(w->Q_Registro, &query);
        EXPECT_EQ(w->ppRelatorio, &output);
        EXPECT_EQ(w->NumeroTotalColunas, 7);
        ASSERT_TRUE(F_Print_Form5);
        EXPECT_FALSE(F_Print_Form5->isVisible());

        // A workbook under exactly the typed name, without an extension; no overwrite question the
        // second time, and one more empty worksheet.
        dialogs.answer(DialogButton::No);
        save(w, 0, path(QStringLiteral("lotes")));
        ASSERT_EQ(files(), QStringList{QStringLiteral("lotes")});
        auto sheets = test::readWorkbook(path(QStringLiteral("lotes")));
        ASSERT_EQ(sheets.size(), 2);
        EXPECT_EQ(sheets[0].name, QStringLiteral("Relatório"));
        EXPECT_EQ(sheets[0].rowCount(), 4) << "a header and three rows";
        dialogs.answer(DialogButton::No);
        QTest::mouseClick(w->B_Localiza, Qt::LeftButton);
        EXPECT_EQ(test::readWorkbook(path(QStringLiteral("lotes"))).size(), 3);
        EXPECT_EQ(dialogs.texts(), (QStringList{viewQuestion, viewQuestion}));
        dialogs.clear();

        // A PDF file: the typed name and ".pdf".
        save(w, 1, path(QStringLiteral("rel")));
        EXPECT_EQ(files(), (QStringList{QStringLiteral("lotes"), QStringLiteral("rel.pdf")}));
        EXPECT_EQ(pdfPages(path(QStringLiteral("rel.pdf"))), 2);
        EXPECT_EQ(dialogs.texts(), QStringList{exported});
        EXPECT_EQ(paged.renderings, 1);
        dialogs.clear();

        // Saving it again asks first: No leaves it, Yes writes it again.
        dialogs.answer(DialogButton::No);
        QTest::mouseClick(w->B_Localiza, Qt::LeftButton);
        EXPECT_EQ(paged.renderings, 1);
        dialogs.answer(DialogButton::Yes);
        QTest::mouseClick(w->B_Localiza, Qt::LeftButton);
        EXPECT_EQ(paged.renderings, 2);
        EXPECT_EQ(dialogs.texts(), (QStringList{overwriteQuestion, overwriteQuestion, exported}));
        dialogs.clear();

        // A typed name that already ends in .pdf is not given a second one.
        dialogs.answer(DialogButton::Yes);
        save(w, 1, path(QStringLiteral("rel.pdf")));
        EXPECT_EQ(paged.renderings, 3);
        save(w, 1, path(QStringLiteral("outro.PDF")));
        EXPECT_EQ(paged.renderings, 4);
        EXPECT_EQ(files(), (QStringList{QStringLiteral("lotes"), QStringLiteral("outro.PDF"),
                                        QStringLiteral("rel.pdf")}));
        EXPECT_EQ(dialogs.pendingAnswers(), 0);
        EXPECT_TRUE(w->isVisible());
    });
    EXPECT_TRUE(reported.isEmpty()) << reported.join(u'\n').toStdString();
    // The window goes once control is back in the event loop, and its print window after it.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_FALSE(F_RelatorioExportar);
    EXPECT_FALSE(F_Print_Form5);
}

TEST_P(ExportWindow, RefusesAnEmptyPathAndLeavesReportErrorsToTheApplication) {
    ui::ScriptedDialogs dialogs;
    exportWindow([&](TF_RelatorioExportar* w) {
        for (const int format : {0, 1}) {
            save(w, format, QString());
            EXPECT_EQ(dialogs.texts(), QStringList{noPath});
            EXPECT_EQ(w->focusWidget(), w->caminho.get());
            dialogs.clear();
        }
        EXPECT_TRUE(files().isEmpty());

        // The report cannot write its file: the error reaches the application's handler, nothing
        // claims success, and the window stays.
        save(w, 1, path(QStringLiteral("no-such-folder/rel")));
        ASSERT_EQ(reported.size(), 1);
        EXPECT_TRUE(reported[0].contains(QStringLiteral("no-such-folder/rel.pdf")))
            << reported[0].toStdString();
        EXPECT_TRUE(dialogs.texts().isEmpty());
        EXPECT_TRUE(w->isVisible());
    });
}

// A name chosen in the file dialog, by format: what the path box takes and the file saved.
TEST_P(ExportWindow, NamesChosenInTheDialogFitTheFormat) {
    struct Case {
        int format;
        const char* typed; // in the dialog
        const char* path;  // then in the path box
        const char* file;  // written by the save
    };
    const Case cases[] = {
        {0, "lotes", "lotes.xlsx", "lotes.xlsx"}, {0, "lotes.xlsx", "lotes.xlsx", "lotes.xlsx"},
        {1, "rel", "rel.pdf", "rel.pdf"},         {1, "rel.pdf", "rel.pdf", "rel.pdf"},
        {1, "rel.xlsx", "rel.pdf", "rel.pdf"},    {1, "rel.v2", "rel.v2.pdf", "rel.v2.pdf"},
    };
    ui::ScriptedDialogs dialogs;
    exportWindow([&](TF_RelatorioExportar* w) {
        for (const Case& c : cases) {
            SCOPED_TRACE(c.typed);
            for (const QString& f : files())
                QFile::remove(path(f));
            w->cxComboFormaExportar->setCurrentIndex(c.format);
            dialogs.chooseFile(path(QString::fromUtf8(c.typed)));
            QTest::mouseClick(w->b_arquivo, Qt::LeftButton);
            EXPECT_EQ(w->caminho->text(), path(QString::fromUtf8(c.path)));
            if (c.format == 0)
                dialogs.answer(DialogButton::No);
            QTest::mouseClick(w->B_Localiza, Qt::LeftButton);
            EXPECT_EQ(files(), QStringList{QString::fromUtf8(c.file)});
        }
        // The dialog adds the workbook extension; a cancelled dialog leaves the path as it was.
        EXPECT_EQ(dialogs.shown()[0].request.text, QStringLiteral("(save dialog, extension xlsx)"));
        dialogs.chooseFile(QString());
        QTest::mouseClick(w->b_arquivo, Qt::LeftButton);
        EXPECT_EQ(w->caminho->text(), path(QStringLiteral("rel.v2.pdf")));
    });
    EXPECT_TRUE(reported.isEmpty()) << reported.join(u'\n').toStdString();
}

KESTU_ON_BOTH_BACKENDS(ExportWindow);

} // namespace
