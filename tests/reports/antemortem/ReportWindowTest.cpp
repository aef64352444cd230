// The report window as the plant's staff use it, on both backends: the host hands its session over,
// the entry point opens the window, keys and clicks fill it in and run the report, and the files,
// messages and the open request are checked; every document handed over passes the archive check.
// Also the entry point's clock check.

#include "LotFixture.h"
#include "support/RunFolders.h"

#include "errors/TF_Erro.h"
#include "library/Library.h"
#include "lookup/LookupDriver.h"
#include "platform/db/DatabaseError.h"
#include "platform/db/SessionRegistry.h"
#include "platform/i18n/LanguageDispatcher.h"
#include "platform/shell/ScriptedShell.h"
#include "platform/system/AtomicFile.h"
#include "platform/ui/Application.h"
#include "platform/ui/ScriptedDialogs.h"
#include "program/HostSession.h"
#include "reports/antemortem/AnteMortemRun.h"
#include "reports/antemortem/RAnteMortemEntry.h"
#include "session/DataModule_Library.h"
#include "support/ArchiveCheck.h"
#include "support/LogListener.h"
#include "support/PdfProbe.h"

#include <QAbstractButton>
#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QDir>
#include <QFileInfo>
#include <QFontInfo>
#include <QLabel>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

using namespace kestu;
using reports::antemortem::AnteMortemRun;
using reports::antemortem::F_RAnteMortemV2;
using reports::antemortem::TF_RAnteMortemV2;
using test::Backend;
using test::kDay;
using test::LotFixture;
using test::PdfProbe;
using test::RunFolders;
using test::TestDatabase;

namespace {

// The library is loaded once for the whole program, as a host loads it; LibExit ends it.
class LoadedLibrary : public ::testing::Environment {
public:
    void SetUp() override { library::load(); }
    void TearDown() override {
        library::LibExit();
        library::unload();
    }
};
const auto* const g_library = ::testing::AddGlobalTestEnvironment(new LoadedLibrary);

class ReportWindowTest : public ::testing::TestWithParam<Backend> {
protected:
    void SetUp() override {
        host = std::make_unique<TestDatabase>(GetParam());
        LotFixture f(*host);
        f.standardCatalogue();
        f.config(1);
        // 14 lots of plant 1 (two front pages) and one of plant 2, all with a travel time; the
        // slaughter sequence runs against the lot numbers.
        for (int n = 1; n <= 15; ++n) {
            const int order = f.order({n == 15 ? 2 : 1, std::nullopt, std::nullopt});
            const int lot = f.lot({order, kDay, 100 + n, 16 - n, 0, 1, std::nullopt});
            f.place(lot, f.item(f.receipt(order, 4.5), LotFixture::Boi, 5), 5);
        }
        f.commit();

        // The host's session, handed over as the plant's host does it.
        handle = db::SessionRegistry::instance().open({host->url(), {}, {}, false});
        auto connection = db::SessionRegistry::instance().connection(handle);
        host::prepareHostSession(*connection, 1);
        host::writeHandOver(*connection, host::handOverParameters(host->url(), {}, 1, 1));
        library::DBSync(handle);
    }
    void TearDown() override {
        // What the test left open goes as LibExit would free it.
        ui::Application::instance().freeWindows(
            [](const ui::Form* form) { return !qobject_cast<const TF_RAnteMortemV2*>(form); });
        session::DataModule_Library->Database1.close();
        db::SessionRegistry::instance().close(handle);
        EXPECT_EQ(test::archiveFailures(test::documentsHandedOver(folders.folder())), QString());
    }

    QString file(const QString& name) const { return folders.file(name); }
    QStringList filesWritten() const { return folders.filesWritten(); }

    // Opens a window modelessly through the entry point and gives it the focus.
    TF_RAnteMortemV2* open() {
        reports::antemortem::Ex_F_RAnteMortemV2(false);
        TF_RAnteMortemV2* w = F_RAnteMortemV2;
        EXPECT_TRUE(w && w->isVisible());
        w->activateWindow();
        EXPECT_TRUE(QTest::qWaitFor([w] { return QGuiApplication::focusWindow() == w->windowHandle(); }));
        return w;
    }
    // Types and presses keys as the window system delivers them to the window with the focus.
    static void type(QWidget* window, const QString& text) {
        for (const QChar c : text)
            QTest::keyClick(window->windowHandle(), c.toLatin1());
    }
    static void key(QWidget* window, Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
        QTest::keyClick(window->windowHandle(), key, modifiers);
    }
    // Sets the server clock this many seconds away from the local one.
    void moveServerClock(int seconds) {
        host->exec(QStringLiteral("delete from kestu.parametro_host"));
        host->exec(QStringLiteral("insert into kestu.parametro_host (nome, valor) values "
                                  "('DESLOCAMENTO_RELOGIO_SEGUNDOS', '%1')")
                       .arg(seconds));
    }

    // A private temporary folder and a private common-data folder for this test.
    RunFolders folders;
    std::unique_ptr<TestDatabase> host;
    db::ConnectionHandle handle = 0;
    shell::ScriptedShell desktop;
    ui::ScriptedDialogs dialogs;
};

TEST_P(ReportWindowTest, APersonFillsInTheWindowAndGetsTheDocument) {
    TF_RAnteMortemV2* w = open();
    EXPECT_EQ(w->caption(), QStringLiteral("Relatório Ante Mortem"));
    // On show: the session's company, today, and the company's name.
    EXPECT_EQ(w->edEmpresa->value(), 1);
    EXPECT_EQ(w->cxDataAbate->date(), QDate::currentDate());
    EXPECT_EQ(w->lblEmpresa->caption(), QStringLiteral("PLANTA UM LTDA"));
    EXPECT_EQ(w->focusWidget(), w->edEmpresa.get());

    // Company 0 (every company), leaving the field refreshes the label.
    w->edEmpresa->selectAll();
    type(w, QStringLiteral("0"));
    key(w, Qt::Key_Tab);
    EXPECT_EQ(w->lblEmpresa->caption(), QStringLiteral("< Todas >"));
    ASSERT_TRUE(w->cxDataAbate->hasFocus()) << "the date follows the company";
    type(w, kDay.toString(QStringLiteral("ddMMyyyy")));
    EXPECT_EQ(w->cxDataAbate->date(), kDay);
    // The order and both options, with the keyboard alone: Tab reaches the chosen order, the
    // arrow picks the other, Tab and the space bar tick the two options.
    key(w, Qt::Key_Tab);
    ASSERT_EQ(w->focusWidget()->parentWidget(), w->cxOrdenacao.get());
    key(w, Qt::Key_Right);
    EXPECT_EQ(w->cxOrdenacao->itemIndex(), 1);
    key(w, Qt::Key_Tab);
    ASSERT_EQ(w->focusWidget(), w->cbTempoViagem.get());
    key(w, Qt::Key_Space);
    key(w, Qt::Key_Tab);
    ASSERT_EQ(w->focusWidget(), w->CHK_ImprimirResumo.get());
    key(w, Qt::Key_Space);
    EXPECT_TRUE(w->cbTempoViagem->isChecked() && w->CHK_ImprimirResumo->isChecked());

    QTest::mouseClick(w->B_Visualiza.get(), Qt::LeftButton);
    EXPECT_TRUE(dialogs.texts().isEmpty()) << dialogs.texts().join(u'|').toStdString();
    EXPECT_EQ(filesWritten(), (QStringList{"AnteMortem.pdf", "relatorio.pdf", "verso.pdf"}));
    const PdfProbe front(file(QStringLiteral("relatorio.pdf"))),
        document(file(QStringLiteral("AnteMortem.pdf")));
    ASSERT_EQ(front.pageCount(), 2);
    ASSERT_EQ(document.pageCount(), 3);
    for (int page = 0; page < 2; ++page)
        EXPECT_EQ(document.text(page), front.text(page)) << page;
    EXPECT_TRUE(document.find(2, QStringLiteral("Médico Veterinário Oficial"))) << "the verso last";
    EXPECT_TRUE(document.find(1, QStringLiteral("115"))) << "every company: plant 2's lot comes last";
    EXPECT_TRUE(document.find(1, QStringLiteral("Resumo")));
    EXPECT_TRUE(document.find(0, QStringLiteral("Tempo de viagem (3)")));
    EXPECT_FALSE(document.find(0, QStringLiteral("4,5"))) << "travel times hidden";
    // By slaughter sequence: lot 15 (sequence 101) leads, although its number is the highest.
    db::Query& lots = w->datasets().Q_Relatorio;
    lots.first();
    EXPECT_EQ(lots.fieldByName(QStringLiteral("SEQUENCIA")).asString(), QStringLiteral("101"));
    EXPECT_EQ(lots.fieldByName(QStringLiteral("NUMERO_LOTE")).asString(), QStringLiteral("15"));
    // The shell opens the run's own file of the document's bytes (see the run's tests).
    ASSERT_EQ(desktop.calls().size(), 1);
    ASSERT_EQ(desktop.calls().first().arguments.size(), 1);
    const QString opened = desktop.calls().first().arguments.first();
    EXPECT_EQ(QFileInfo(opened).absolutePath(), file(AnteMortemRun::kViewerFolder));
    EXPECT_TRUE(system::readWholeFile(opened) ==
                system::readWholeFile(file(QStringLiteral("AnteMortem.pdf"))));

    // "&Imprime" runs the same report again and rewrites all three files; the choices stayed.
    for (const QString& name : filesWritten())
        QFile::remove(file(name));
    QTest::mouseClick(w->B_Imprime.get(), Qt::LeftButton);
    EXPECT_EQ(filesWritten(), (QStringList{"AnteMortem.pdf", "relatorio.pdf", "verso.pdf"}));
    EXPECT_EQ(desktop.calls().size(), 2);
    EXPECT_TRUE(PdfProbe(file(QStringLiteral("AnteMortem.pdf"))).find(1, QStringLiteral("Resumo")));
}

TEST_P(ReportWindowTest, TheCompanyLookupOpensWithF3AndTheButton) {
    TF_RAnteMortemV2* w = open();
    // F3 in the company field: the shared lookup over the companies, the name column and
    // "Iniciado" preselected; cancelling leaves code and label as they were.
    QString dialogName, column, operation;
    test::LookupDriver::whenShown([&](ui::Form* dialog) {
        dialogName = dialog->objectName();
        column = dialog->component<QComboBox>(QStringLiteral("ComboBox1"))->currentText();
        operation = dialog->component<QComboBox>(QStringLiteral("ComboBox2"))->currentText();
        test::LookupDriver::key(Qt::Key_Escape);
    });
    key(w, Qt::Key_F3);
    EXPECT_EQ(dialogName, QStringLiteral("F_PesquisaGlobal5"));
    EXPECT_EQ(column, QStringLiteral("Razão Social"));
    EXPECT_EQ(operation, QStringLiteral("Iniciado"));
    EXPECT_EQ(w->edEmpresa->value(), 1);
    EXPECT_EQ(w->lblEmpresa->caption(), QStringLiteral("PLANTA UM LTDA"));

    // The button beside the field: a search that finds one company picks it at once.
    test::LookupDriver::whenShown([](ui::Form* dialog) {
        test::LookupDriver::type(dialog, "Word_Search", QStringLiteral("planta d"));
        test::LookupDriver::key(Qt::Key_Return);
    });
    QTest::mouseClick(w->b_empresa.get(), Qt::LeftButton);
    EXPECT_EQ(w->edEmpresa->value(), 2);
    EXPECT_EQ(w->lblEmpresa->caption(), QStringLiteral("PLANTA DOIS S/A"));
    EXPECT_EQ(w->focusWidget(), w->edEmpresa.get()) << "the field the pick went to keeps the focus";
}

TEST_P(ReportWindowTest, ADatabaseErrorDuringARunReachesTheErrorWindowAndOpensNothing) {
    TF_RAnteMortemV2* w = open();
    w->cxDataAbate->setDate(kDay);
    const QString raw = QStringLiteral("ORA-00942: table or view does not exist");
    db::Query::setFaultInjector([raw](const QString& sql) {
        if (sql.contains(QStringLiteral("RASTREABILIDADE"), Qt::CaseInsensitive))
            throw db::DatabaseError(raw);
    });
    QString shown;
    test::LookupDriver::whenShown([&](ui::Form* dialog) {
        shown = QString::fromLatin1(dialog->metaObject()->className());
        test::LookupDriver::key(Qt::Key_Return); // Enter in the message closes it like OK
    });
    QTest::mouseClick(w->B_Visualiza.get(), Qt::LeftButton);
    db::Query::setFaultInjector(nullptr);
    EXPECT_EQ(shown, QStringLiteral("kestu::errors::TF_Erro"));
    EXPECT_EQ(errors::F_Erro->sMensagemTecnica, raw);
    EXPECT_TRUE(filesWritten().isEmpty());
    EXPECT_TRUE(desktop.calls().isEmpty());
    EXPECT_TRUE(dialogs.texts().isEmpty());
    EXPECT_FALSE(w->buttonClicked()) << "the next click runs again";
}

TEST_P(ReportWindowTest, WarningsEndTheRunWithoutAFile) {
    TF_RAnteMortemV2* w = open();
    const struct {
        QString company;
        bool emptyDate;
        QString label;
        QString warning;
    } cases[] = {
        {QStringLiteral("999"), false, QString(),
         QStringLiteral("Não existem dados a serem exibidos para a data informada.")},
        {QStringLiteral("1"), true, QStringLiteral("PLANTA UM LTDA"),
         QStringLiteral("Por Favor, informe uma data!")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.company.toStdString());
        dialogs.clear();
        w->edEmpresa->setFocus();
        w->edEmpresa->selectAll();
        type(w, c.company);
        key(w, Qt::Key_Tab);
        EXPECT_EQ(w->lblEmpresa->caption(), c.label);
        if (c.emptyDate) {
            // The whole date selected, then Delete: the field shows its blank mask.
            w->cxDataAbate->selectAll();
            key(w, Qt::Key_Delete);
            EXPECT_EQ(w->cxDataAbate->text(), QStringLiteral("  /  /    "));
        }
        QTest::mouseClick(w->B_Visualiza.get(), Qt::LeftButton);
        EXPECT_EQ(dialogs.texts(), QStringList{c.warning});
        EXPECT_TRUE(filesWritten().isEmpty());
        EXPECT_TRUE(desktop.calls().isEmpty());
        // The queries were opened all the same, and stay open.
        EXPECT_TRUE(w->datasets().Q_Relatorio.isActive());
    }
}

// A dialog service that presses a report button again while the run shows its message.
class ClickingDialogs : public ui::DialogService {
public:
    std::function<void()> during;
    QStringList texts;
    ui::DialogButton message(const ui::DialogRequest& request) override {
        texts << request.text;
        if (during)
            during();
        return ui::DialogButton::Ok;
    }
    bool setUpPrinter(QPrinter&, bool) override { return false; }
};

TEST_P(ReportWindowTest, ASecondClickDuringARunIsDropped) {
    TF_RAnteMortemV2* w = open();
    ClickingDialogs clicking;
    ui::Application::instance().setDialogs(&clicking);
    int clicks = 0;
    clicking.during = [&] {
        if (++clicks < 3)
            QTest::mouseClick(w->B_Imprime.get(), Qt::LeftButton);
    };
    w->cxDataAbate->setDate(kDay.addDays(1)); // no lots: the run warns
    QTest::mouseClick(w->B_Visualiza.get(), Qt::LeftButton);
    ui::Application::instance().setDialogs(&dialogs);
    EXPECT_EQ(clicking.texts.size(), 1) << "the click during the warning ran nothing";
    EXPECT_FALSE(w->buttonClicked());
    // After the run, the next click runs again.
    dialogs.clear();
    QTest::mouseClick(w->B_Visualiza.get(), Qt::LeftButton);
    EXPECT_EQ(dialogs.texts().size(), 1);
}

TEST_P(ReportWindowTest, AFieldThatHoldsNoValueNeverStartsARun) {
    TF_RAnteMortemV2* w = open();
    // The company code is a plain whole number, never grouped.
    for (const double code : {1234.0, -2125.0, 2147483647.0}) {
        w->edEmpresa->setValue(code);
        EXPECT_EQ(w->edEmpresa->paintedText(), QString::number(qint64(code)));
    }
    const QString dateRefusal =
        QStringLiteral("\"31/02/2026\" não é uma data válida.\nInforme dia, mês e ano (dd/mm/aaaa).");
    const struct {
        const char* name;
        QString company;
        QString date;     // empty: kDay stays
        bool dateFocused; // typed into the date, which keeps the focus; else set while elsewhere
        QString message;
        QWidget* keepsFocus;
    } cases[] = {
        {"a code beyond the codes a company can have", QStringLiteral("99999999999"), QString(), false,
         QStringLiteral("Código de empresa inválido. Informe um número inteiro entre -2147483648 e "
                        "2147483647 (0 para todas as empresas)."),
         w->edEmpresa.get()},
        {"an impossible day, the click from the date", QStringLiteral("1"), QStringLiteral("31022026"), true,
         dateRefusal, w->cxDataAbate.get()},
        {"an impossible day, the click from elsewhere", QStringLiteral("1"), QStringLiteral("31022026"),
         false, dateRefusal, nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        w->cxDataAbate->setDate(kDay);
        w->edEmpresa->setFocus();
        w->edEmpresa->selectAll();
        type(w, c.company);
        if (!c.date.isEmpty() && c.dateFocused) {
            w->cxDataAbate->setFocus();
            w->cxDataAbate->selectAll();
            type(w, c.date);
        } else if (!c.date.isEmpty()) {
            w->cxDataAbate->setText(c.date);
        }
        dialogs.clear();
        QTest::mouseClick(w->B_Visualiza.get(), Qt::LeftButton);
        EXPECT_EQ(dialogs.texts(), QStringList{c.message}) << "one message, said once";
        EXPECT_TRUE(filesWritten().isEmpty());
        EXPECT_TRUE(desktop.calls().isEmpty());
        EXPECT_FALSE(w->datasets().Q_Relatorio.isActive()) << "no query was opened";
        if (c.keepsFocus) {
            EXPECT_EQ(w->focusWidget(), c.keepsFocus);
        }
        if (!c.date.isEmpty()) {
            EXPECT_EQ(w->cxDataAbate->text(), QStringLiteral("31/02/2026")) << "the text is kept";
        }
        EXPECT_FALSE(w->buttonClicked());
    }
}

// A day of the field's calendar that the form cannot print (its day before is no day of the year
// 1) is refused with the one line that says so; no query opens and nothing is written.
TEST_P(ReportWindowTest, ADayTheFormCannotPrintNeverStartsARun) {
    TF_RAnteMortemV2* w = open();
    w->cxDataAbate->setDate(QDate(1, 1, 1));
    dialogs.clear();
    QTest::mouseClick(w->B_Visualiza.get(), Qt::LeftButton);
    EXPECT_EQ(dialogs.texts(), QStringList{QStringLiteral("A data de abate 0001-01-01 está fora do período "
                                                          "aceito, de 0001-01-02 a 9999-12-31.")});
    EXPECT_TRUE(filesWritten().isEmpty());
    EXPECT_TRUE(desktop.calls().isEmpty());
    EXPECT_FALSE(w->datasets().Q_Relatorio.isActive()) << "no query was opened";
}

TEST_P(ReportWindowTest, ADocumentTheViewerCannotOpenIsNamedWithItsPath) {
    TF_RAnteMortemV2* w = open();
    w->cxDataAbate->setDate(kDay);
    const QString merged = QDir::toNativeSeparators(file(QStringLiteral("AnteMortem.pdf")));
    QGuiApplication::clipboard()->setText(QStringLiteral("before"));
    // No viewer to start: said at once; Yes copies the path.
    desktop.setOpenFileWorks(false);
    dialogs.answer(ui::DialogButton::Yes);
    QTest::mouseClick(w->B_Visualiza.get(), Qt::LeftButton);
    ASSERT_EQ(dialogs.texts().size(), 1);
    EXPECT_TRUE(dialogs.texts().first().contains(u'\n' + merged + u'\n'))
        << dialogs.texts().first().toStdString();
    EXPECT_EQ(dialogs.shown().first().request.kind, ui::DialogKind::Warning);
    EXPECT_EQ(QGuiApplication::clipboard()->text(), merged);
    EXPECT_TRUE(QFileInfo::exists(merged));
    // A viewer that fails once started: said when it fails; No leaves the clipboard alone.
    desktop.setOpenFileWorks(true);
    desktop.setOpenFileFailsLater(QStringLiteral("xdg-open ended with exit code 4"));
    QGuiApplication::clipboard()->setText(QStringLiteral("before"));
    dialogs.clear();
    dialogs.answer(ui::DialogButton::No);
    QTest::mouseClick(w->B_Visualiza.get(), Qt::LeftButton);
    EXPECT_TRUE(QTest::qWaitFor([&] { return !dialogs.texts().isEmpty(); }));
    ASSERT_EQ(dialogs.texts().size(), 1);
    EXPECT_TRUE(dialogs.texts().first().contains(merged));
    EXPECT_TRUE(dialogs.texts().first().contains(QStringLiteral("exit code 4")));
    EXPECT_EQ(QGuiApplication::clipboard()->text(), QStringLiteral("before"));
}

// The plant's signature set up in the installation settings, through the window: a password that
// does not open the certificate is one message in the session's language, no document, nothing
// opened and an audit line; the right one gives the signed document.
TEST_P(ReportWindowTest, ASignatureThatCannotBeMadeIsOneMessageInTheSessionsLanguage) {
    // A certificate with its key made here by the openssl command, as a plant's PKCS#12 file.
    QTemporaryDir keys;
    const QString key = keys.filePath(QStringLiteral("plant.key")),
                  crt = keys.filePath(QStringLiteral("plant.crt")),
                  p12 = keys.filePath(QStringLiteral("plant.p12"));
    const auto openssl = [](const QStringList& arguments) {
        QProcess p;
        p.setProcessChannelMode(QProcess::MergedChannels);
        p.start(QStringLiteral("openssl"), arguments);
        return p.waitForFinished(120000) && p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0;
    };
    ASSERT_TRUE(
        openssl({"req", "-x509", "-newkey", "rsa:2048", "-nodes", "-keyout", key, "-out", crt, "-days", "2",
                 "-subj", "/CN=Planta Teste", "-addext", "keyUsage=critical,digitalSignature"}));
    ASSERT_TRUE(openssl(
        {"pkcs12", "-export", "-inkey", key, "-in", crt, "-passout", "pass:senha certa", "-out", p12}));
    const QString password = keys.filePath(QStringLiteral("plant.pass"));
    const auto write = [](const QString& path, const QByteArray& bytes) {
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        ASSERT_EQ(file.write(bytes), bytes.size());
        ASSERT_TRUE(file.setPermissions(QFile::ReadOwner | QFile::WriteOwner));
    };
    write(password, "senha errada\n");
    ASSERT_TRUE(QFile::setPermissions(p12, QFile::ReadOwner | QFile::WriteOwner));
    const QString settings = keys.filePath(QStringLiteral("settings.ini"));
    write(settings,
          QStringLiteral("[signature]\ncertificate=%1\npassword_file=%2\n").arg(p12, password).toUtf8());
    qputenv("KESTU_SETTINGS", QFile::encodeName(settings));
    test::LogListener log(keys.filePath(QStringLiteral("log.sock")));
    ASSERT_TRUE(log.bound());
    qputenv("KESTU_SYSLOG_SOCKET", QFile::encodeName(keys.filePath(QStringLiteral("log.sock"))));

    const QString said[] = {
        QStringLiteral("A senha não abre o certificado digital. O relatório não foi gerado. Por favor, "
                       "contacte o Setor de T.I."),
        QStringLiteral("La contraseña no abre el certificado digital. El informe no fue generado. Por favor, "
                       "contacte al Sector de T.I."),
        QStringLiteral("The password does not open the digital certificate. The report was not made. Please "
                       "contact the IT department."),
    };
    for (int language = 1; language <= 3; ++language) {
        SCOPED_TRACE(language);
        session::DataModule_Library->siLangDispatcher_Main.setActiveLanguage(language);
        TF_RAnteMortemV2* w = open();
        w->cxDataAbate->setDate(kDay);
        QStringList shown;
        test::LookupDriver::whenShown([&](ui::Form* dialog) {
            shown << QString::fromLatin1(dialog->metaObject()->className());
            if (errors::F_Erro)
                shown << errors::F_Erro->Memo1->lines().join(u'\n');
            test::LookupDriver::key(Qt::Key_Return);
        });
        QTest::mouseClick(w->B_Visualiza.get(), Qt::LeftButton);
        EXPECT_EQ(shown, (QStringList{QStringLiteral("kestu::errors::TF_Erro"), said[language - 1]}));
        EXPECT_TRUE(errors::F_Erro->sMensagemTecnica.contains(QStringLiteral("the password does not open")))
            << errors::F_Erro->sMensagemTecnica.toStdString();
        EXPECT_TRUE(filesWritten().isEmpty()) << filesWritten().join(u' ').toStdString();
        EXPECT_TRUE(desktop.calls().isEmpty());
        EXPECT_TRUE(dialogs.texts().isEmpty());
        const QStringList lines = log.lines();
        EXPECT_TRUE(lines.size() == 1 && lines.first().contains(QStringLiteral("signing failed")))
            << lines.join(u'\n').toStdString();
    }
    session::DataModule_Library->siLangDispatcher_Main.setActiveLanguage(1);

    // The right password: the document handed over is signed (the archive check of TearDown reads it).
    write(password, "senha certa\n");
    TF_RAnteMortemV2* w = open();
    w->cxDataAbate->setDate(kDay);
    QTest::mouseClick(w->B_Visualiza.get(), Qt::LeftButton);
    qunsetenv("KESTU_SETTINGS");
    qunsetenv("KESTU_SYSLOG_SOCKET");
    EXPECT_EQ(desktop.calls().size(), 1);
    QFile merged(file(QStringLiteral("AnteMortem.pdf")));
    ASSERT_TRUE(merged.open(QIODevice::ReadOnly));
    EXPECT_TRUE(merged.readAll().contains("/SubFilter /ETSI.CAdES.detached"));
}

TEST_P(ReportWindowTest, ClicksThatArriveDuringARunAreDropped) {
    TF_RAnteMortemV2* w = open();
    w->cxDataAbate->setDate(kDay);
    // A double click: the second click is queued while the first one's run keeps the window busy.
    QWidget* button = w->B_Visualiza.get();
    const QPointF at(button->width() / 2.0, button->height() / 2.0);
    for (const QEvent::Type type : {QEvent::MouseButtonPress, QEvent::MouseButtonRelease})
        QCoreApplication::postEvent(
            button, new QMouseEvent(type, at, button->mapToGlobal(at), Qt::LeftButton,
                                    type == QEvent::MouseButtonPress ? Qt::LeftButton : Qt::NoButton,
                                    Qt::NoModifier));
    QTest::mouseClick(button, Qt::LeftButton);
    QCoreApplication::processEvents();
    QCoreApplication::processEvents();
    EXPECT_EQ(desktop.calls().size(), 1) << "one run, one document opened";
    // Input after the run starts the next run as usual.
    QTest::mouseClick(button, Qt::LeftButton);
    EXPECT_EQ(desktop.calls().size(), 2);
    // A double click is one click, however quickly the run it started ended.
    // (Its second press comes as a press, then as the double click, then the release.)
    QTest::mouseClick(button, Qt::LeftButton);
    QTest::mousePress(button, Qt::LeftButton);
    QTest::mouseDClick(button, Qt::LeftButton);
    QTest::mouseRelease(button, Qt::LeftButton);
    EXPECT_EQ(desktop.calls().size(), 3);
}

TEST_P(ReportWindowTest, TheModalWindowOpensOnlyWhenTheClocksAgree) {
    const struct {
        int seconds;
        bool shown;
    } cases[] = {
        {-(3 * 3600 + 60), false},  {-3 * 3600, true}, {-(2 * 3600 + 59 * 60), true},
        {2 * 3600 + 59 * 60, true}, {3 * 3600, true},  {3 * 3600 + 60, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.seconds);
        moveServerClock(c.seconds);
        dialogs.clear();
        bool shown = false;
        // Whoever is at the screen closes the modal window once it is up.
        QTimer closer;
        closer.setInterval(10);
        QObject::connect(&closer, &QTimer::timeout, [&] {
            if (F_RAnteMortemV2 && F_RAnteMortemV2->isVisible()) {
                shown = true;
                F_RAnteMortemV2->close();
            }
        });
        closer.start();
        reports::antemortem::Ex_F_RAnteMortemV2(true);
        closer.stop();
        EXPECT_EQ(shown, c.shown);
        EXPECT_TRUE(F_RAnteMortemV2.isNull()) << "freed either way";
        EXPECT_EQ(dialogs.texts(),
                  c.shown ? QStringList()
                          : QStringList{QStringLiteral(
                                "Data/hora do servidor é muito diferente do computador local.")});
    }
    // Modeless: no clock check at all, even a day apart.
    moveServerClock(86400);
    dialogs.clear();
    TF_RAnteMortemV2* first = open();
    TF_RAnteMortemV2* second = open();
    EXPECT_NE(first, second);
    EXPECT_EQ(F_RAnteMortemV2, second);
    EXPECT_TRUE(first->isVisible() && second->isVisible());
    EXPECT_TRUE(dialogs.texts().isEmpty());
}

TEST_P(ReportWindowTest, TheCaptionStaysInEveryLanguageWhileTheButtonsFollow) {
    const QStringList view{"&Visualiza", "&Ver", "&View"};
    for (int language = 1; language <= 3; ++language) {
        session::DataModule_Library->siLangDispatcher_Main.setActiveLanguage(language);
        TF_RAnteMortemV2* w = open();
        EXPECT_EQ(w->caption(), QStringLiteral("Relatório Ante Mortem"));
        EXPECT_EQ(w->B_Visualiza->caption(), view[language - 1]);
    }
    session::DataModule_Library->siLangDispatcher_Main.setActiveLanguage(1);
}

// Every text of the parameter area is drawn at the window's one size, the ordering choices too.
TEST_P(ReportWindowTest, EveryTextOfTheWindowHasTheWindowsSize) {
    TF_RAnteMortemV2* w = open();
    const int size = QFontInfo(w->font()).pixelSize();
    QStringList texts;
    for (QWidget* control : w->findChildren<QWidget*>()) {
        const auto* label = qobject_cast<QLabel*>(control);
        const auto* button = qobject_cast<QAbstractButton*>(control);
        const QString text = label ? label->text() : button ? button->text() : QString();
        if (text.isEmpty() || !control->isVisible() || control->parentWidget() == w->ToolBar1.get())
            continue;
        texts << text;
        EXPECT_EQ(QFontInfo(control->font()).pixelSize(), size) << text.toStdString();
    }
    EXPECT_TRUE(texts.contains(QStringLiteral("Número do Lote"))) << texts.join(u'|').toStdString();
    EXPECT_TRUE(texts.contains(QStringLiteral("Sequência de Abate")));
}

KESTU_ON_BOTH_BACKENDS(ReportWindowTest);

} // namespace
