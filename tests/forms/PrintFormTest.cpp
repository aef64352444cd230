#include "TestWindows.h"

#include "platform/ui/GuiTest.h"

#include "forms/EngineReportOutput.h"
#include "platform/i18n/LanguageDispatcher.h"
#include "platform/report/LayoutReader.h"
#include "platform/report/TablePipeline.h"
#include "platform/ui/DialogTexts.h"
#include "platform/ui/ScriptedDialogs.h"
#include "platform/ui/SilentAbort.h"

#include <QBuffer>
#include <QElapsedTimer>
#include <QFile>
#include <QPrinter>
#include <QProcess>
#include <QStyleHints>
#include <QTemporaryDir>
#include <QTimer>
#include <functional>
#include <optional>

using namespace kestu;
using test::TF_TestReport;

namespace {

class PrintForm : public test::GuiTest {
protected:
    void SetUp() override {
        GuiTest::SetUp();
        w.reset(ui::Application::instance().createForm<TF_TestReport>());
        showActive(w.get());
    }
    void TearDown() override {
        w.reset();
        ui::DialogTexts::reset();
        GuiTest::TearDown();
    }
    // A person's click on a button, a while after the press before it: a press of its own, not a
    // double click (the guard drops a press repeated within the double-click interval).
    static void click(QWidget* button) {
        QTest::mouseClick(button, Qt::LeftButton, {}, QPoint(),
                          QGuiApplication::styleHints()->mouseDoubleClickInterval() + 50);
    }
    std::unique_ptr<TF_TestReport> w;
};

// Both guarded buttons behave alike; each case runs on each.
TEST_F(PrintForm, ClickGuardRunsTheDerivedHandlerOnceAtATime) {
    w->setActiveControl(nullptr); // no field's exit step in the log
    for (const char* buttonName : {"B_Visualiza", "B_Imprime"}) {
        auto* button = w->component<ui::SpeedButton>(QString::fromLatin1(buttonName));
        const QString run = button == w->B_Visualiza.get() ? QStringLiteral("view") : QStringLiteral("print");
        SCOPED_TRACE(buttonName);
        w->log.clear();
        reported.clear();

        // A second click that arrives while the handler lets events through is dropped.
        QObject* sender = nullptr;
        w->onRun = [&](QObject* s) {
            sender = s;
            QTimer::singleShot(0, button, [button] { QTest::mouseClick(button, Qt::LeftButton); });
            ui::Application::instance().processMessages();
        };
        click(button);
        EXPECT_EQ(w->log, QStringList{run + QStringLiteral(" guarded")});
        EXPECT_EQ(sender, button);
        EXPECT_FALSE(w->buttonClicked());

        // A handler that stops with the silent abort after its own message leaves the guard open.
        ui::ScriptedDialogs dialogs;
        w->onRun = [](QObject*) {
            ui::messageDlg(QStringLiteral("Informe a data"), ui::DialogKind::Warning, {ui::DialogButton::Ok});
            throw ui::SilentAbort();
        };
        click(button);
        EXPECT_FALSE(w->buttonClicked());
        click(button);
        EXPECT_EQ(dialogs.texts().size(), 2);

        // So does any other failure, which reaches the application's handler.
        w->onRun = [](QObject*) {
            throw std::runtime_error("ORA-00942");
        };
        click(button);
        EXPECT_FALSE(w->buttonClicked());
        EXPECT_EQ(reported, QStringList{QStringLiteral("ORA-00942")});
        EXPECT_EQ(w->log.size(), 4);
    }
}

// The field's exit step runs before the run, and no control has the focus during it; once the run
// and its messages are over, the control the person was in has the focus again, unless the run
// gave it to another one (the field its message was about).
TEST_F(PrintForm, ClickGuardTakesTheFocusAwayForTheRunAndGivesItBack) {
    ui::ScriptedDialogs dialogs;
    QWidget* during = w->Edit2;
    const struct {
        const char* name;
        std::function<void()> run;
        QWidget* focusAfter;
    } cases[] = {
        {"a run", [] {}, w->Edit1},
        {"a run that stops after its message",
         [] {
             ui::messageDlg(QStringLiteral("Não existem dados"), ui::DialogKind::Warning,
                            {ui::DialogButton::Ok});
             throw ui::SilentAbort();
         },
         w->Edit1},
        {"a run that fails", [] { throw std::runtime_error("ORA-00942"); }, w->Edit1},
        {"a run that puts the focus on the field its message is about",
         [this] {
             w->setActiveControl(w->Edit2);
             throw ui::SilentAbort();
         },
         w->Edit2},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        w->Edit1->setFocus();
        w->log.clear();
        w->onRun = [&](QObject*) {
            during = w->activeControl();
            c.run();
        };
        click(w->B_Visualiza);
        EXPECT_EQ(w->log, (QStringList{QStringLiteral("Edit1Exit"), QStringLiteral("view guarded")}));
        EXPECT_EQ(during, nullptr);
        EXPECT_EQ(w->activeControl(), c.focusAfter);
        EXPECT_TRUE(c.focusAfter->hasFocus());
    }
}

// The hourglass shows while the run lasts, however it ends; a message of the run waits for the
// person with the arrow.
TEST_F(PrintForm, ClickGuardShowsTheHourglassWhileTheRunLasts) {
    std::optional<Qt::CursorShape> during;
    for (const bool fails : {false, true}) {
        SCOPED_TRACE(fails ? "failing" : "ending");
        during.reset();
        w->onRun = [&](QObject*) {
            if (const QCursor* cursor = QGuiApplication::overrideCursor())
                during = cursor->shape();
            if (fails)
                throw std::runtime_error("ORA-00942");
        };
        click(w->B_Imprime);
        EXPECT_EQ(during, Qt::WaitCursor);
        EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr);
    }
}

// What the person gives while a run keeps the window busy is the run's, however it reaches the
// window: a key stamped during the run but delivered after it, or its shortcut's click that comes a
// moment after the key; so is Alt+V pressed again right after the press that started the run. A
// press given later starts a run of its own. The window system's stamps are stood in for by this
// clock; the test delivers each key when it says.
TEST_F(PrintForm, InputGivenWhileARunKeptTheWindowBusyIsDropped) {
    QElapsedTimer display;
    display.start();
    const ulong origin = 5000000; // a display's clock is of its own
    const auto stamp = [&] {
        return ulong(origin + display.elapsed());
    };
    // Alt+V as the window system hands it over: its stamp, then its shortcut stage (the window's
    // shortcut takes it there).
    const auto altV = [](ulong at) {
        qt_sendShortcutOverrideEvent(QApplication::focusWidget(), at, Qt::Key_V, Qt::AltModifier,
                                     QStringLiteral("v"));
    };
    const int interval = QGuiApplication::styleHints()->mouseDoubleClickInterval();
    // The shortcut clicks its button a moment after the key: long enough for the runs to end.
    const auto settle = [] {
        QTest::qWait(300);
    };
    ulong duringRun = 0;
    w->onRun = [&](QObject*) {
        QTest::qSleep(60); // busy: nothing delivered meanwhile
        duringRun = stamp();
        QTest::qSleep(60);
    };
    w->setActiveControl(nullptr);
    w->log.clear();

    altV(stamp());
    settle();
    ASSERT_EQ(w->log, QStringList{QStringLiteral("view guarded")}) << "Alt+V runs the report";
    // (Input stamped during a run and delivered after it is judged by the X server's stamps, on
    // the desktop: tests/desktop.)

    // Pressed again right after the press that started a run that already ended: one run.
    QTest::qWait(interval);
    w->onRun = [](QObject*) {
    };
    altV(stamp());
    QTest::qWait(150);
    altV(stamp());
    settle();
    EXPECT_EQ(w->log.size(), 2) << "Alt+V pressed twice ran twice";

    // Pressed later, it runs.
    QTest::qWait(interval);
    altV(stamp());
    settle();
    EXPECT_EQ(w->log.size(), 3) << "a press after the double-click interval did not run";
    // The made-up clicks of the tests that follow keep a clock that runs ahead of any display's:
    // they come once this run is long over.
    QTest::qWait(interval + 200);
}

TEST_F(PrintForm, CaptionsFollowTheLanguageDispatcher) {
    const struct {
        int language;
        QStringList window;  // caption; view, print, send, exit captions; their hints
        QStringList dialogs; // Warning … Help in DialogTexts' key order below
    } cases[] = {
        {1,
         {"Relatorio", "&Visualiza", "&Imprime", "&Envia", "&Sair", "Exibir o relatório em vídeo",
          "Imprimir o relatório", "Enviar E-mail", "Fechar a janela"},
         {"Warning", "Error", "Information", "Confirm", "&Yes", "&No", "OK", "Cancel", "&Abort", "&Retry",
          "&Ignore", "&All", "N&o to All", "Yes to &All", "&Help"}},
        {2,
         {"Reporte", "&Ver", "&Imprime", "&Envia", "&Salir", "Vea el informe en video", "Imprimir el informe",
          "Enviar correo", "Cierre la ventana"},
         {"Advertencia", "Error", "Información", "Confirmar", "&Sí", "&No", "OK", "Cancelar", "&Abortar",
          "&Reintente", "&Pasar por alto", "&Todo", "N&o a todo", "Sí &a todo", "&Ayudar"}},
        {3,
         {"Report", "&View", "&Print", "&Send", "E&xit", "View the report on video", "Print the report",
          "Send E-mail", "Close the window"},
         {"Warning", "Error", "Information", "Confirm", "&Yes", "&No", "OK", "Cancel", "&Abort", "&Retry",
          "&Ignore", "&All", "N&o to All", "Yes to &All", "&Help"}},
    };
    const QStringList keys{"Warning", "Error", "Information", "Confirm",  "Yes",
                           "No",      "OK",    "Cancel",      "Abort",    "Retry",
                           "Ignore",  "All",   "NoToAll",     "YesToAll", "Help"};
    i18n::LanguageDispatcher dispatcher;
    i18n::LanguageDispatcher::setMain(&dispatcher);
    auto shown = [](forms::TF_Print_Form5& f) {
        return QStringList{
            f.caption(),         f.B_Visualiza->caption(), f.B_Imprime->caption(), f.B_Envia->caption(),
            f.B_Sair->caption(), f.B_Visualiza->toolTip(), f.B_Imprime->toolTip(), f.B_Envia->toolTip(),
            f.B_Sair->toolTip()};
    };
    auto dialogTexts = [&] {
        QStringList texts;
        for (const QString& key : keys)
            texts.append(ui::DialogTexts::text(key));
        return texts;
    };
    std::unique_ptr<forms::TF_Print_Form5> live(
        ui::Application::instance().createForm<forms::TF_Print_Form5>());
    for (const auto& c : cases) {
        SCOPED_TRACE(c.language);
        // A window created in the language, and one that follows a switch.
        dispatcher.setActiveLanguage(c.language);
        std::unique_ptr<forms::TF_Print_Form5> created(
            ui::Application::instance().createForm<forms::TF_Print_Form5>());
        EXPECT_EQ(shown(*created), c.window);
        EXPECT_EQ(shown(*live), c.window);
        EXPECT_EQ(dialogTexts(), c.dialogs);
        // A derived window's description owns the caption it sets; the base's translation still
        // gives its buttons their texts.
        std::unique_ptr<TF_TestReport> derived(ui::Application::instance().createForm<TF_TestReport>());
        QStringList expected = c.window;
        expected[0] = QStringLiteral("Relatório de teste");
        EXPECT_EQ(shown(*derived), expected);
    }
    i18n::LanguageDispatcher::setMain(nullptr);
}

TEST_F(PrintForm, ConfigureMakesTheChosenPrinterTheApplicationsPrinter) {
    ui::ScriptedDialogs dialogs;
    QPrinter& printer = ui::Application::instance().printer();
    printer.setPageOrientation(QPageLayout::Portrait);
    printer.setCopyCount(1);
    dialogs.confirmPrinter([](QPrinter& p) {
        p.setPageOrientation(QPageLayout::Landscape);
        p.setCopyCount(2);
    });
    dialogs.cancelPrinter();
    w->B_ConfiguraClick(w.get());
    w->B_ConfiguraClick(w.get());
    ASSERT_EQ(dialogs.shown().size(), 2);
    EXPECT_EQ(dialogs.shown()[0].printer, &printer);
    EXPECT_EQ(dialogs.shown()[0].request.text, QStringLiteral("(printer dialog with page range)"));
    EXPECT_EQ(dialogs.shown()[1].answer, ui::DialogButton::Cancel);
    EXPECT_EQ(printer.pageLayout().orientation(), QPageLayout::Landscape);
    EXPECT_EQ(printer.copyCount(), 2);
}

// Stands in for a report of the report engine: notes what it is told and writes a file on print.
class ScriptedReport : public forms::ReportOutput {
public:
    QStringList calls;
    bool fail = false;
    void setDeviceType(const QString& device) override { calls << QStringLiteral("device ") + device; }
    void setTextFileName(const QString& path) override {
        calls << QStringLiteral("file ") + path;
        m_path = path;
    }
    void setShowPrintDialog(bool show) override { calls << (show ? "dialog on" : "dialog off"); }
    void print() override {
        if (fail)
            throw std::runtime_error("report failed");
        calls << QStringLiteral("print");
        QFile out(m_path);
        if (out.open(QIODevice::WriteOnly))
            out.write("%PDF-1.4");
    }

private:
    QString m_path;
};

TEST_F(PrintForm, PdfExportAsksBeforeOverwritingAndRendersToTheFile) {
    const QString overwrite =
        QStringLiteral("O Arquivo informado já existe. \r\nDeseja sobrescrever o arquivo existente?");
    const QString exported = QStringLiteral("Relatório exportado com sucesso");
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("relatorio.pdf"));
    const QStringList printed{QStringLiteral("device PDFFile"), QStringLiteral("file ") + file,
                              QStringLiteral("dialog off"), QStringLiteral("print")};
    ui::ScriptedDialogs dialogs;
    ScriptedReport report;
    w->exportar_pdf(report, file);
    EXPECT_EQ(report.calls, printed);
    EXPECT_EQ(dialogs.texts(), QStringList{exported});

    report.calls.clear();
    dialogs.clear();
    dialogs.answer(ui::DialogButton::No);
    w->exportar_pdf(report, file);
    EXPECT_TRUE(report.calls.isEmpty());
    EXPECT_EQ(dialogs.texts(), QStringList{overwrite});
    EXPECT_EQ(dialogs.shown()[0].request.kind, ui::DialogKind::Warning);

    dialogs.clear();
    dialogs.answer(ui::DialogButton::Yes);
    w->exportar_pdf(report, file);
    EXPECT_EQ(report.calls, printed);
    EXPECT_EQ(dialogs.texts(), (QStringList{overwrite, exported}));

    // Report errors reach the caller, and no success is announced.
    dialogs.clear();
    dialogs.answer(ui::DialogButton::Yes);
    report.fail = true;
    EXPECT_THROW(w->exportar_pdf(report, file), std::runtime_error);
    EXPECT_EQ(dialogs.texts(), QStringList{overwrite});
}

TEST_F(PrintForm, PdfExportWritesTheEnginesReportToTheFile) {
    QByteArray xml(R"(<report name="lista" pipeline="rows">
  <page width="210" height="297" margins="10 10 10 10"/>
  <detail height="10"><field field="NOME" left="20" top="0" width="80" height="6" font="Arial 10"/></detail>
</report>)");
    QBuffer buffer(&xml);
    buffer.open(QIODevice::ReadOnly);
    report::Report list(report::LayoutReader::read(buffer, QStringLiteral("lista.xml")));
    report::TablePipeline rows(QStringLiteral("rows"), {QStringLiteral("NOME")});
    rows.addRow({QStringLiteral("Primeiro lote")});
    rows.addRow({QStringLiteral("Segundo lote")});
    list.setPipeline(&rows);

    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("lista.pdf"));
    ui::ScriptedDialogs dialogs;
    forms::EngineReportOutput output(list);
    w->exportar_pdf(output, file);
    EXPECT_EQ(dialogs.texts(), QStringList{QStringLiteral("Relatório exportado com sucesso")});
    QProcess pdftotext;
    pdftotext.start(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), file, QStringLiteral("-")});
    ASSERT_TRUE(pdftotext.waitForFinished(30000));
    EXPECT_EQ(pdftotext.exitCode(), 0);
    const QString text = QString::fromUtf8(pdftotext.readAllStandardOutput());
    EXPECT_TRUE(text.contains(QStringLiteral("Primeiro lote"))) << text.toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral("Segundo lote"))) << text.toStdString();
    EXPECT_EQ(text.count(u'\f'), 1) << "one page";
    EXPECT_THROW(output.setDeviceType(QStringLiteral("Fax")), std::invalid_argument);
}

TEST_F(PrintForm, ExitButtonsCloseTheWindow) {
    QTest::mouseClick(w->B_Sair.get(), Qt::LeftButton);
    EXPECT_FALSE(w->isVisible());
    showActive(w.get());
    w->ToolButton6Click(w.get());
    EXPECT_FALSE(w->isVisible());
}

} // namespace
