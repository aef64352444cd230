// The error window as the exception handler of the loaded add-on, on both backends: the host's
// translation, the technical information on the clipboard, closing, the accounting branch with
// its listing and reset, and failures of each step.

#include "ErrorsFixture.h"

#include "errors/TF_Erro.h"
#include "errors/TF_ProcessarContabilizacaoInconsistencia.h"
#include "forms/TF_Consult_Form5.h"
#include "forms/TF_Print_Form5.h"
#include "forms/TF_Single_Form5.h"
#include "platform/db/DatabaseError.h"
#include "platform/ui/Handler.h"
#include "platform/ui/SilentAbort.h"
#include "platform/ui/UserError.h"
#include "support/PdfProbe.h"

#include <QClipboard>
#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QHeaderView>
#include <QPointer>
#include <QPrinter>
#include <QTableView>
#include <QTemporaryDir>
#include <QTest>

using namespace kestu;
using errors::F_Erro;
using errors::TF_ProcessarContabilizacaoInconsistencia;
using test::ErrorsFixture;
using test::ModalDriver;
using test::raiseInHandler;

namespace {

// Raises exceptions through the application's guard and checks which window answers: TF_Erro with
// a translated or raw message, or the accounting listing when the text holds CTB_ONLINE. A test
// scripts a ModalDriver first and raises afterwards; the steps run from the driver's timer while
// the window is still modal, so what concerns the open window is checked in the step or copied out
// of it. Database effects are counted afterwards through the host's connection. The fault injector
// of db::Query makes chosen statements fail. The listing is released by a deferred delete, which
// has to be delivered before its pointer can read null.
const QString kTranslated = QStringLiteral("Este registro possui dependentes.\nExclua-os antes.");

// The add-on is loaded once for the suite, but each test gets a new database and a new DBSync, so
// rows left by one test do not reach the next.
class ErrorWindowTest : public ErrorsFixture {
protected:
    // The base comes first: it creates the host database that the insert needs.
    void SetUp() override {
        ErrorsFixture::SetUp();
        // Two keys are known to the translation: a text holding ORA-02292 becomes a message of two
        // lines, one holding ORA-00001 a message of one line. A code without a row here, such as
        // ORA-06550, shows as it was raised.
        host->exec(
            QStringLiteral("insert into kestu.erro_mensagem (id_erro_mensagem, chave, mensagem) values "
                           "(1, 'ORA-02292', '%1'), (2, 'ORA-00001', 'Registro duplicado.')")
                .arg(kTranslated));
    }

    // Accounting inconsistencies the host's integration found; the recording block records them.
    void addPending(int n, const QString& description = QStringLiteral("Conta contábil inexistente")) {
        // The number goes into the date as its last digit: n = 2 gives 2026-12-11 and 2026-12-12
        // with the keys CTB-1 and CTB-2. Keep n at 9 or below, since 10 would produce the invalid
        // date 2026-12-110. The first arg() fills each %1 at once and leaves %2 for the
        // description.
        for (int i = 1; i <= n; ++i)
            host->exec(
                QStringLiteral("insert into kestu_fis.inconsistencia_contabil_pendente (codigo_empresa, "
                               "data, chave, especie, documento, descricao_erro) values "
                               "(1, '2026-12-1%1', 'CTB-%1', 'NFE', 'DOC-%1', '%2')")
                    .arg(i)
                    .arg(description));
    }
    // Writes straight to the table the listing reads, past the recording block. The row belongs to
    // company 2 while the session runs with company 1, so a test that sees it listed or deleted
    // also shows that neither is limited to the session's company.
    void addRecorded() {
        host->exec(
            QStringLiteral("insert into kestu_fis.inconsistencia_contabilizacao (codigo_empresa, data, "
                           "chave, especie, documento, descricao_erro) values "
                           "(2, '2026-11-30', 'OLD', 'NFS', 'OLD-1', 'de uma falha anterior')"));
    }
};

TEST_P(ErrorWindowTest, OrdinaryErrorShowsTheTranslationAndKeepsTheRawText) {
    ModalDriver modal;
    QStringList memo;
    bool okClosed = false;
    modal.then([&](ui::Form& window) {
        memo = F_Erro->Memo1->lines();
        EXPECT_TRUE(F_Erro->Memo1->isReadOnly());
        // Focus arrives through events after the window shows, so it is waited for instead of read
        // once.
        EXPECT_TRUE(QTest::qWaitFor([] { return QApplication::focusWidget() == F_Erro->Memo1.get(); }));
        QTest::mouseClick(F_Erro->SpeedButton1, Qt::LeftButton);
        // Read inside the step, right after the click: the driver closes a window that a step
        // leaves open, so a later look could not tell who closed it.
        okClosed = !window.isVisible();
    });
    // Returns after the error window has closed; what the step stored is complete from here on.
    raiseInHandler(
        QStringLiteral("ORA-02292: integrity constraint (KESTU.FK_LOTE) violated - child record found"));
    EXPECT_EQ(modal.shown(), QStringList{"TF_Erro"});
    // The line break in the stored message has to become two memo lines, not one line with a break
    // in it.
    EXPECT_EQ(memo, kTranslated.split(u'\n'));
    // The raw text outlives the closing of the window, which is hidden and not destroyed.
    EXPECT_EQ(
        F_Erro->sMensagemTecnica,
        QStringLiteral("ORA-02292: integrity constraint (KESTU.FK_LOTE) violated - child record found"));
    EXPECT_TRUE(okClosed);
    EXPECT_FALSE(F_Erro->isVisible());
    EXPECT_EQ(F_Erro->size(), QSize(479, 208));
}

TEST_P(ErrorWindowTest, TechnicalInformationOnTheClipboardAndEnterClosing) {
    ModalDriver modal;
    bool enterClosed = false;
    modal.then([&](ui::Form& window) {
        // Emptied first, so that the text compared below can come from this trigger and nothing
        // else.
        QGuiApplication::clipboard()->clear();
        F_Erro->Copiarinformaestcnicas1->trigger();
        // Enter in the message area is the "Fechar" item's shortcut.
        EXPECT_TRUE(QTest::qWaitFor([] { return QApplication::focusWidget() == F_Erro->Memo1.get(); }));
        // The key goes to the memo itself, the widget that has the focus and could take Enter as
        // typed text.
        QTest::keyClick(F_Erro->Memo1, Qt::Key_Return);
        enterClosed = !window.isVisible();
    });
    raiseInHandler(QStringLiteral("ORA-00001: unique constraint (KESTU.PK_LOTE) violated"));
    EXPECT_EQ(modal.shown(), QStringList{"TF_Erro"});
    // Compared as UTF-8 bytes, line ends included: each line ends in CR LF and two blank lines
    // part the sections. The literal is broken after \xa9 because a hex escape takes as many hex
    // digits as follow, and the "c" of "cnica" would be read as one more.
    EXPECT_EQ(QGuiApplication::clipboard()->text().toUtf8(),
              QByteArray("****** Mensagem Exibida ******\r\n"
                         "Registro duplicado.\r\n"
                         "\r\n"
                         "\r\n"
                         "****** Mensagem T\xc3\xa9"
                         "cnica ******\r\n"
                         "ORA-00001: unique constraint (KESTU.PK_LOTE) violated\r\n"));
    EXPECT_TRUE(enterClosed);
    EXPECT_EQ(F_Erro->Memo1->lines(), QStringList{"Registro duplicado."}) << "Enter typed nothing";
}

// A failure the library words itself shows its Portuguese message, untranslated; its English detail
// is only the technical information.
TEST_P(ErrorWindowTest, TheLibrarysOwnFailureShowsItsMessageAndKeepsTheDetailForCopying) {
    ModalDriver modal;
    QStringList memo;
    modal.then([&](ui::Form&) {
        memo = F_Erro->Memo1->lines();
        QGuiApplication::clipboard()->clear();
        F_Erro->Copiarinformaestcnicas1->trigger();
        QTest::mouseClick(F_Erro->SpeedButton1, Qt::LeftButton);
    });
    // The detail holds a key the host translates: the library's own wording still wins.
    const QString detail =
        QStringLiteral("Cannot write /tmp/x/relatorio.pdf: ORA-00001 No space left on device");
    // Thrown directly, since raiseInHandler() wraps its text in a std::runtime_error, which has no
    // place for a separate detail.
    ui::Application::instance().guard([&] {
        throw ui::UserError(QStringLiteral("Não foi possível gravar o arquivo relatorio.pdf."), detail);
    });
    EXPECT_EQ(modal.shown(), QStringList{"TF_Erro"});
    EXPECT_EQ(memo, QStringList{"Não foi possível gravar o arquivo relatorio.pdf."});
    EXPECT_EQ(F_Erro->sMensagemTecnica, detail);
    EXPECT_TRUE(QGuiApplication::clipboard()->text().endsWith(
        QStringLiteral("****** Mensagem Técnica ******\r\n") + detail + QStringLiteral("\r\n")));
}

// The translation itself fails: the raw message shows and nothing escapes the handler.
TEST_P(ErrorWindowTest, FailingTranslationShowsTheRawMessage) {
    // SQLite's DROP TABLE knows no cascade clause, so it gets a statement of its own.
    const QString drop = GetParam() == test::Backend::Sqlite
                             ? QStringLiteral("drop table kestu.erro_mensagem")
                             : QStringLiteral("drop table kestu.erro_mensagem cascade");
    // The failures add up: the second round runs with the table already dropped and closes the
    // connection on top of that. Their order matters, and the fixture's TearDown closes Database1
    // once more.
    const std::vector<std::pair<const char*, std::function<void()>>> failures{
        {"missing table behind the function",
         [&] {
             host->exec(drop);
         }},
        {"no connection",
         [] {
             session::DataModule_Library->Database1.close();
         }},
    };
    for (const auto& [name, fail] : failures) {
        SCOPED_TRACE(name);
        fail();
        // A driver for this round alone: shown() starts empty, and the previous driver's timer is
        // gone before this window opens.
        ModalDriver modal;
        QStringList memo;
        modal.then([&](ui::Form& window) {
            memo = F_Erro->Memo1->lines();
            window.setModalResult(ui::Form::mrOk);
        });
        raiseInHandler(QStringLiteral("ORA-02292: child record found"));
        EXPECT_EQ(modal.shown(), QStringList{"TF_Erro"});
        // ORA-02292 has a translation in the seeded table, so getting the raw text back shows that
        // the lookup did fail.
        EXPECT_EQ(memo, QStringList{"ORA-02292: child record found"});
        EXPECT_EQ(F_Erro->sMensagemTecnica, QStringLiteral("ORA-02292: child record found"));
    }
}

// The recording block copies the two pending rows beside the one left over, the listing shows
// them, and the reset after closing empties both tables. The marker stands in the middle of the
// text here and alone in other tests; both forms lead to this branch.
TEST_P(ErrorWindowTest, AccountingFailureListsTheRecordedRowsAndEmptiesTheTable) {
    addPending(2);
    addRecorded(); // left over: the unconditional delete takes it too
    ModalDriver modal;
    int rows = -1;
    QString footer;
    modal.then([&](ui::Form& window) {
        // The cast decides whether the rest of the step can run. When the assertion fails it
        // leaves just the step, and the driver then closes the window and reports it.
        auto* listing = qobject_cast<TF_ProcessarContabilizacaoInconsistencia*>(&window);
        ASSERT_TRUE(listing);
        EXPECT_EQ(listing, errors::F_ProcessarContabilizacaoInconsistencia.data());
        // Row count and footer are copied while the listing is open, because the window is on its
        // way to deletion once the handler returns.
        rows = listing->cxGrid1->rowCount();
        footer = listing->cxGrid1->footerText();
        EXPECT_FALSE(F_Erro->isVisible());
        QTest::mouseClick(listing->B_Sair, Qt::LeftButton);
    });
    // Kept before raising: the accounting branch must leave the error window's technical text as
    // the last ordinary error set it.
    const QString previous = F_Erro->sMensagemTecnica;
    raiseInHandler(QStringLiteral("ORA-20001: CTB_ONLINE - lançamento rejeitado"));
    EXPECT_EQ(modal.shown(), QStringList{"TF_ProcessarContabilizacaoInconsistencia"});
    // Two rows from the pending table plus the old one of company 2.
    EXPECT_EQ(rows, 3);
    EXPECT_EQ(footer, QStringLiteral("Total:3"));
    EXPECT_EQ(F_Erro->sMensagemTecnica, previous);
    EXPECT_EQ(count(QStringLiteral("kestu_fis.inconsistencia_contabilizacao")), 0);
    EXPECT_EQ(count(QStringLiteral("kestu_fis.inconsistencia_contabil_pendente")), 0);
    // The listing is released with a deferred delete, which waits for an event loop. Delivering
    // those events by hand destroys the window now; without this line the pointer below would
    // still be set.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(errors::F_ProcessarContabilizacaoInconsistencia.isNull()) << "released";
}

TEST_P(ErrorWindowTest, AccountingFailureWithoutRowsShowsNothingAndStillEmptiesTheTable) {
    ModalDriver modal;
    // Nothing is pending and nothing is recorded, so the recording block leaves no row and no
    // listing opens.
    raiseInHandler(QStringLiteral("CTB_ONLINE"));
    EXPECT_TRUE(modal.shown().isEmpty()) << modal.shown().join(u',').toStdString();
    addRecorded();
    raiseInHandler(QStringLiteral("ORA-20001: CTB_ONLINE"));
    // The driver is the same as for the first error, so its single entry belongs to the second. No
    // step is scripted, and the driver closes the listing itself, which is enough to let the reset
    // run.
    EXPECT_EQ(modal.shown(), QStringList{"TF_ProcessarContabilizacaoInconsistencia"}) << "the old row";
    EXPECT_EQ(count(QStringLiteral("kestu_fis.inconsistencia_contabilizacao")), 0);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(errors::F_ProcessarContabilizacaoInconsistencia.isNull());
}

// The marker is matched by case. With ctb_online the text is an ordinary error and is translated
// by its ORA-02292 key; the two pending rows stay and none is recorded, which shows that the
// recording block did not run either.
TEST_P(ErrorWindowTest, LowerCaseMarkerTakesTheOrdinaryBranch) {
    addPending(2);
    ModalDriver modal;
    QStringList memo;
    modal.then([&](ui::Form& window) {
        memo = F_Erro->Memo1->lines();
        window.setModalResult(ui::Form::mrOk);
    });
    raiseInHandler(QStringLiteral("ORA-02292: ctb_online"));
    EXPECT_EQ(modal.shown(), QStringList{"TF_Erro"});
    EXPECT_EQ(memo, kTranslated.split(u'\n'));
    EXPECT_EQ(count(QStringLiteral("kestu_fis.inconsistencia_contabilizacao")), 0);
    EXPECT_EQ(count(QStringLiteral("kestu_fis.inconsistencia_contabil_pendente")), 2);
}

TEST_P(ErrorWindowTest, FailingRecordingBlockLeavesBeforeTheListing) {
    addPending(2);
    addRecorded();
    // Matches the recording statement by a name in its text and lets other SQL through, so the
    // lookup of the translation still works. TearDown removes the injector.
    db::Query::setFaultInjector([](const QString& sql) {
        if (sql.contains(QLatin1String("grava_inconsistencia")))
            throw db::DatabaseError(QStringLiteral("ORA-06550: grava_inconsistencia falhou"), sql);
    });
    ModalDriver modal;
    QStringList memo;
    modal.then([&](ui::Form& window) {
        memo = F_Erro->Memo1->lines();
        window.setModalResult(ui::Form::mrOk);
    });
    raiseInHandler(QStringLiteral("CTB_ONLINE"));
    // No listing and no reset; the failure itself shows in the error window.
    EXPECT_EQ(modal.shown(), QStringList{"TF_Erro"});
    EXPECT_EQ(memo, QStringList{"ORA-06550: grava_inconsistencia falhou"});
    // One recorded row is the old one and two pending rows are the ones added: neither the
    // recording nor the reset has changed a table.
    EXPECT_EQ(count(QStringLiteral("kestu_fis.inconsistencia_contabilizacao")), 1);
    EXPECT_EQ(count(QStringLiteral("kestu_fis.inconsistencia_contabil_pendente")), 2);
}

TEST_P(ErrorWindowTest, FailingListingStillReleasesTheWindowAndResets) {
    addPending(2);
    // The listing's query fails after the window was created (its reopening); then, on a second
    // error, while the window is being built.
    for (int failAt : {2, 1}) {
        SCOPED_TRACE(failAt);
        // Counts the listing's queries in this round. The injector holds this counter and failAt
        // by reference, and both end with the round, so it has to be removed before the round is
        // over.
        int listings = 0;
        db::Query::setFaultInjector([&](const QString& sql) {
            // The trailing " i" is the table's alias in the listing's select; it keeps other
            // statements on the same table from matching. The count goes up only on a match: with
            // failAt 2 the first query passes and the reopening throws, with failAt 1 the first
            // one throws.
            if (sql.contains(QLatin1String("inconsistencia_contabilizacao i")) && ++listings == failAt)
                throw db::DatabaseError(QStringLiteral("ORA-00942: table or view does not exist"), sql);
        });
        ModalDriver modal;
        QStringList memo;
        modal.then([&](ui::Form& window) {
            memo = F_Erro->Memo1->lines();
            window.setModalResult(ui::Form::mrOk);
        });
        raiseInHandler(QStringLiteral("CTB_ONLINE"));
        db::Query::setFaultInjector(nullptr);
        EXPECT_EQ(modal.shown(), QStringList{"TF_Erro"});
        EXPECT_EQ(memo, QStringList{"ORA-00942: table or view does not exist"});
        // The listing failed, yet both tables are empty: the reset does not depend on the window
        // having been shown.
        EXPECT_EQ(count(QStringLiteral("kestu_fis.inconsistencia_contabilizacao")), 0);
        EXPECT_EQ(count(QStringLiteral("kestu_fis.inconsistencia_contabil_pendente")), 0);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        // Looks among the owner's children instead of at the global pointer, so a window that the
        // pointer does not refer to would be found as well.
        EXPECT_TRUE(ui::Application::instance()
                        .ownerWindow()
                        ->findChildren<TF_ProcessarContabilizacaoInconsistencia*>()
                        .isEmpty());
        // The reset of the first round emptied the tables, and without a row the second round
        // would open no listing and have no failure to show.
        addPending(1);
    }
}

// The reset block is all or nothing: when its delete fails, the host's reset before it does not
// stay either, and the failure shows in the error window.
TEST_P(ErrorWindowTest, FailingResetBlockChangesNothing) {
    addPending(2);
    // The capital letters matter, because contains() compares by case: the delete of the reset
    // block matches, while the recording block and the listing run undisturbed before it.
    db::Query::setFaultInjector([](const QString& sql) {
        if (sql.contains(QLatin1String("DELETE FROM")) &&
            sql.contains(QLatin1String("inconsistencia_contabilizacao")))
            throw db::DatabaseError(QStringLiteral("ORA-02292: child record found"), sql);
    });
    ModalDriver modal;
    QStringList memo;
    // Two windows come up one after the other, so two steps are needed: this one closes the
    // listing and starts the reset, the next reads the error window that reports the failing
    // delete.
    modal.then([](ui::Form& window) { window.setModalResult(ui::Form::mrOk); });
    modal.then([&](ui::Form& window) {
        memo = F_Erro->Memo1->lines();
        window.setModalResult(ui::Form::mrOk);
    });
    raiseInHandler(QStringLiteral("CTB_ONLINE"));
    db::Query::setFaultInjector(nullptr);
    EXPECT_EQ(modal.shown(), (QStringList{"TF_ProcessarContabilizacaoInconsistencia", "TF_Erro"}));
    // The injected failure carries ORA-02292 and is translated like an error from a handler.
    EXPECT_EQ(memo, kTranslated.split(u'\n'));
    // The pending rows survive although their reset came before the failing delete. The two
    // recorded rows below stay too, as the recording block had finished before the listing opened.
    EXPECT_EQ(count(QStringLiteral("kestu_fis.inconsistencia_contabil_pendente")), 2);
    EXPECT_EQ(count(QStringLiteral("kestu_fis.inconsistencia_contabilizacao")), 2);
}

// Throws what it is given from an event handler bound to it.
class Thrower : public QObject {
    Q_OBJECT
public:
    // Can be exchanged between two events without binding the handler again. It must be set before
    // an event fires, since calling an empty std::function throws std::bad_function_call.
    std::function<void()> action;
public slots:
    // Has to be a slot of a Q_OBJECT class: Handler::find() gets it by its name as a string. The
    // parameter is the sender that the Notify shape passes along.
    void Boom(QObject*) { action(); }
};

TEST_P(ErrorWindowTest, HandlersOfEveryWindowKindReachTranslateButTheSilentAbortDoesNot) {
    addRecorded(); // the listing needs a row to be created with
    Thrower thrower;
    const ui::Handler boom = ui::Handler::find(&thrower, "Boom", ui::EventShape::Notify);
    // Stops here if the name or the shape does not match; the quiet half of the loop would
    // otherwise pass without the handler ever having run.
    ASSERT_TRUE(boom.isValid());
    std::vector<std::function<ui::Form*()>> kinds{
        [] { return ui::Application::instance().createForm<forms::TF_Global_Form5>(); },
        [] { return ui::Application::instance().createForm<forms::TF_Single_Form5>(); },
        [] { return ui::Application::instance().createForm<forms::TF_Consult_Form5>(); },
        [] { return ui::Application::instance().createForm<forms::TF_Print_Form5>(); },
        [] { return ui::Application::instance().createForm<TF_ProcessarContabilizacaoInconsistencia>(); },
    };
    for (const auto& make : kinds) {
        // Destroyed at the end of its round, before the next kind is made. Thrower is declared
        // outside the loop and so outlives the windows bound to it.
        std::unique_ptr<ui::Form> window(make());
        SCOPED_TRACE(window->metaObject()->className());
        window->setHandler("OnShow", boom);

        thrower.action = [] {
            throw ui::SilentAbort();
        };
        {
            // The inner block ends this driver before the second one starts; two at once would
            // both react to the same modal window.
            ModalDriver quiet;
            window->show();
            // Gives the driver's timer the chance to notice a window. Without it shown() would be
            // empty whatever the handler had caused.
            QCoreApplication::processEvents();
            EXPECT_TRUE(quiet.shown().isEmpty());
            // Hidden so that the next show() is a real one and fires OnShow again.
            window->hide();
        }

        thrower.action = [] {
            throw db::DatabaseError(QStringLiteral("ORA-00001: duplicado"));
        };
        ModalDriver modal;
        QStringList memo;
        modal.then([&](ui::Form& w) {
            memo = F_Erro->Memo1->lines();
            w.setModalResult(ui::Form::mrOk);
        });
        // OnShow runs within show(), and the error window is opened and closed before it returns,
        // so no events need to be processed here.
        window->show();
        EXPECT_EQ(modal.shown(), QStringList{"TF_Erro"});
        EXPECT_EQ(memo, QStringList{"Registro duplicado."});
    }
}

// The error path as it is demonstrated: after DBSync, the close button of a library window whose
// click handler fails with a database error is clicked. The ordinary text reaches the error
// window; the accounting marker the listing, which empties the recording table again.
TEST_P(ErrorWindowTest, ClickHandlerOfALibraryWindowFailingReachesTheErrorWindows) {
    // Stays pending through the first, ordinary error and is recorded by the second, which gives
    // the listing its row.
    addPending(1);
    Thrower thrower;
    const auto clickFailing = [&thrower](const QString& text) {
        // The text is copied into the action, because the action remains in thrower after this
        // call has returned.
        thrower.action = [text] {
            throw db::DatabaseError(text);
        };
        std::unique_ptr<forms::TF_Single_Form5> window(
            ui::Application::instance().createForm<forms::TF_Single_Form5>());
        window->setCaption(QStringLiteral("Kestu"));
        window->B_Sair->setHandler("OnClick", ui::Handler::find(&thrower, "Boom", ui::EventShape::Notify));
        window->show();
        // Comes back after the error path has finished, so the window that was clicked is still
        // alive while the modal one is open.
        window->B_Sair->click();
    };
    {
        ModalDriver modal;
        QSize size;
        modal.then([&](ui::Form& w) {
            size = w.size();
            w.setModalResult(ui::Form::mrOk);
        });
        clickFailing(QStringLiteral("ORA-02292: child record found"));
        EXPECT_EQ(modal.shown(), QStringList{"TF_Erro"});
        EXPECT_EQ(size, QSize(479, 208));
    }
    {
        ModalDriver modal;
        QString caption;
        modal.then([&](ui::Form& w) {
            caption = w.windowTitle();
            w.setModalResult(ui::Form::mrOk);
        });
        clickFailing(QStringLiteral("ORA-20001: CTB_ONLINE"));
        EXPECT_EQ(modal.shown(), QStringList{"TF_ProcessarContabilizacaoInconsistencia"});
        EXPECT_EQ(caption, QStringLiteral("Inconsistências Contábeis"));
    }
    EXPECT_EQ(count(QStringLiteral("kestu_fis.inconsistencia_contabilizacao")), 0);
}

// The listing on its own: the grid's columns and the cut description, the header texts from
// FormCreate, and the printed report with the full description.
class InconsistencyListingTest : public ErrorsFixture {
protected:
    // Runs the session with company 0. The rows inserted below belong to company 3 and are listed
    // all the same, with "<Todas>" as the company text.
    int company() const override { return 0; }
};

TEST_P(InconsistencyListingTest, GridCutsTheDescriptionThatThePrintShowsInFull) {
    QStringList words;
    // Builds "termo01" to "termo60", padded to two digits so that each word has 7 characters. With
    // the 59 blanks between them that makes 60 * 7 + 59 = 479 characters, well over the 250 the
    // grid shows, and the first and last word can be looked up in the print.
    for (int i = 1; i <= 60; ++i)
        words << QStringLiteral("termo%1").arg(i, 2, 10, QChar(u'0'));
    const QString longText = words.join(u' ');
    ASSERT_GT(longText.size(), 250);
    // The later date goes in first, so insertion order alone would not give the order by date
    // expected below.
    host->exec(
        QStringLiteral("insert into kestu_fis.inconsistencia_contabilizacao (codigo_empresa, data, chave, "
                       "especie, documento, descricao_erro) values "
                       "(3, '2026-12-14', 'K1', 'NF ENTRADA', 'DOC-1', '%1'), "
                       "(3, '2026-12-13', 'K2', 'NF SAIDA', 'DOC-2', 'curta')")
            .arg(longText));

    // Created directly and not by an error, so nothing is recorded before and nothing reset after;
    // the two inserted rows are the listing's whole content.
    std::unique_ptr<TF_ProcessarContabilizacaoInconsistencia> listing(
        ui::Application::instance().createForm<TF_ProcessarContabilizacaoInconsistencia>());
    EXPECT_EQ(listing->caption(), QStringLiteral("Inconsistências Contábeis"));
    EXPECT_EQ(listing->size(), QSize(885, 560));
    EXPECT_EQ(listing->sEmpresaContabil, QStringLiteral("<Todas>"));
    const QString today = QDate::currentDate().toString(QStringLiteral("dd/MM/yyyy"));
    EXPECT_EQ(listing->sPeriodoContabil, today + QStringLiteral(" a ") + today);

    errors::ColumnGrid& grid = *listing->cxGrid1;
    listing->show();
    QCoreApplication::processEvents();
    ASSERT_EQ(grid.rowCount(), 2);
    QStringList titles;
    for (int c = 0; c < 6; ++c)
        titles << grid.view()->model()->headerData(c, Qt::Horizontal).toString();
    EXPECT_EQ(titles, (QStringList{"Empresa", "Data", "Chave", "Espécie", "Documento", "Descrição"}));
    EXPECT_EQ(grid.view()->horizontalHeader()->defaultAlignment(), Qt::AlignCenter);
    // Five widths for six columns: the description's own width is not compared.
    const QList<int> widths{76, 74, 69, 126, 146};
    for (int c = 0; c < widths.size(); ++c)
        EXPECT_EQ(grid.view()->columnWidth(c), widths[c]) << c;
    // By date: the short one first.
    EXPECT_EQ(grid.cellText(0, 4), QStringLiteral("DOC-2"));
    EXPECT_EQ(grid.cellText(0, 1), QStringLiteral("13/12/2026"));
    // Each word with its blank takes 8 characters, so the cut at 250 falls after 31 words and the
    // "te" of "termo32".
    EXPECT_EQ(grid.cellText(1, 5), longText.left(250));
    EXPECT_EQ(grid.footerText(), QStringLiteral("Total:2"));

    // Printing goes to the application's printer; here a PDF file stands in for it.
    QTemporaryDir dir;
    const QString pdfPath = dir.filePath(QStringLiteral("impresso.pdf"));
    // This is the application's shared printer, not a copy: what is set here also holds for the
    // listing's print button.
    QPrinter& printer = ui::Application::instance().printer();
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(pdfPath);
    QTest::mouseClick(listing->B_Imprime, Qt::LeftButton);
    // The printer outlives this test, so it must not keep pointing into the temporary folder.
    printer.setOutputFileName(QString());
    // Set KESTU_KEEP_PDF to a folder to look at the printed listing.
    if (const QString keep = qEnvironmentVariable("KESTU_KEEP_PDF"); !keep.isEmpty()) {
        // The backend's number in the name keeps the two runs from replacing each other's file.
        const QString target =
            QDir(keep).filePath(QStringLiteral("listagem-impressa-%1.pdf").arg(int(GetParam())));
        // QFile::copy() does not overwrite, so the file of an earlier run has to go first.
        QFile::remove(target);
        QFile::copy(pdfPath, target);
    }
    const test::PdfProbe pdf(pdfPath);
    ASSERT_EQ(pdf.pageCount(), 1);
    EXPECT_TRUE(pdf.find(0, QStringLiteral("<Todas>")));
    // The printer draws the layout where the PDF device does: the right-aligned title ends at
    // its box's right edge, inside the page.
    const auto title = pdf.find(0, QStringLiteral("Contabilização"));
    ASSERT_TRUE(title);
    // The sum is 203.2, so a right edge between 202.7 and 203.7 passes.
    EXPECT_NEAR(title->right(), 6.35 + 99.748 + 97.102, 0.5);
    EXPECT_TRUE(pdf.find(0, today + QStringLiteral(" a ") + today));
    const auto first = pdf.find(0, QStringLiteral("termo01"));
    const auto last = pdf.find(0, QStringLiteral("termo60"));
    ASSERT_TRUE(first && last) << "the whole description prints";
    // 25.4 / 72 turns points into millimetres: three lines of 8 points are about 8.5 mm. The last
    // word has to stand lower than that, which a description cut to a few lines could not reach.
    EXPECT_GT(last->top(), first->top() + 3 * 8 * 25.4 / 72) << "the band grew";
}

// The error path right before LibExit: the listing's release is still pending and the error
// window goes while its last texts are still in it. Nothing of either may be touched afterwards
// (the sanitizer build checks that), and an error after LibExit reaches no window.
class ErrorPathThenLibExitTest : public ::testing::TestWithParam<test::Backend> {};

// Does not use ErrorsFixture, which calls LibExit after the suite's last test: here load, DBSync,
// LibExit and unload are steps of the test itself, and checks stand between them.
TEST_P(ErrorPathThenLibExitTest, LeavesNothingBehind) {
    test::TestDatabase host(GetParam());
    // One pending row, so that the accounting error has something to list.
    host.exec(
        QStringLiteral("insert into kestu_fis.inconsistencia_contabil_pendente (codigo_empresa, data, chave, "
                       "especie, documento, descricao_erro) values (1, '2026-12-14', 'K', 'NFE', 'D', 'x')"));
    const db::ConnectionHandle handle = db::SessionRegistry::instance().open({host.url(), {}, {}, false});
    library::load();
    library::DBSync(handle);
    {
        ModalDriver modal;
        // The ordinary error comes first, so the error window still holds its texts when the
        // listing follows. Without steps the driver just closes both.
        raiseInHandler(QStringLiteral("ORA-00001: duplicado"));
        raiseInHandler(QStringLiteral("CTB_ONLINE"));
        EXPECT_EQ(modal.shown(), (QStringList{"TF_Erro", "TF_ProcessarContabilizacaoInconsistencia"}));
    }
    // Guarded pointers taken before LibExit: they turn null when the objects are destroyed,
    // whatever happens to the globals.
    QPointer<QObject> errorWindow = F_Erro;
    QPointer<QObject> listing = errors::F_ProcessarContabilizacaoInconsistencia.data();
    // No deferred delete has been delivered since the listing closed. Were it gone already, the
    // checks after LibExit would say nothing about a pending release.
    ASSERT_TRUE(listing) << "its release is still pending";
    library::LibExit();
    EXPECT_EQ(F_Erro, nullptr);
    EXPECT_TRUE(errorWindow.isNull());
    EXPECT_TRUE(listing.isNull());
    {
        ModalDriver modal;
        // The guard still has to take the exception when there is no window left to show it.
        raiseInHandler(QStringLiteral("ORA-00001: depois do LibExit"));
        // Delivers what might still be waiting and lets the driver's timer run, so that an empty
        // shown() means something.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QCoreApplication::processEvents();
        EXPECT_TRUE(modal.shown().isEmpty());
    }
    // The add-on goes before the connection: the handle was opened by the test and is closed by it
    // last.
    library::unload();
    db::SessionRegistry::instance().close(handle);
}

// A TEST_P suite runs once it is instantiated with its parameters, so a new suite needs a line of
// its own here.
KESTU_ON_BOTH_BACKENDS(ErrorWindowTest);
KESTU_ON_BOTH_BACKENDS(ErrorPathThenLibExitTest);
KESTU_ON_BOTH_BACKENDS(InconsistencyListingTest);

} // namespace

#include "ErrorWindowTest.moc"
