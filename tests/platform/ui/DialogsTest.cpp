/*
 * Checks message dialogs at three levels: answers from a script, real message boxes on the
 * offscreen screen, and the texts of Qt's own dialogs. The scripted test goes through the free
 * functions and reads back what was recorded. The screen test calls its dialog object directly and
 * answers the box from a timer. The last test switches the main dispatcher through its languages
 * and reads Qt's widgets after each switch. Dialog texts and the main dispatcher are shared state,
 * so they are put back afterwards.
 */
#include "GuiTest.h"

#include "platform/i18n/LanguageDispatcher.h"
#include "platform/ui/DialogTexts.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/ScreenDialogs.h"
#include "platform/ui/ScriptedDialogs.h"

#include <QAbstractButton>
#include <QCalendarWidget>
#include <QComboBox>
#include <QMessageBox>
#include <QPrintDialog>
#include <QPrinter>
#include <QPushButton>
#include <QTimer>

using namespace kestu;
using ui::DialogButton;
using ui::DialogKind;

namespace {

class Dialogs : public test::GuiTest {
protected:
    void TearDown() override {
        // Texts set by one test would otherwise show up in the dialogs of the next.
        ui::DialogTexts::reset();
        GuiTest::TearDown();
    }
};

TEST_F(Dialogs, ScriptedDialogsAnswerFromTheScriptAndRecordEverything) {
    ui::ScriptedDialogs dialogs;
    // Constructing the object is enough to make it the application's dialogs; there is no separate
    // call to install it.
    EXPECT_EQ(&ui::Application::instance().dialogs(), &dialogs);
    // The answer has to be scripted before the question, because messageDlg returns it at once.
    dialogs.answer(DialogButton::No);
    EXPECT_EQ(ui::messageDlg(QStringLiteral("Sobrescrever?"), DialogKind::Warning,
                             {DialogButton::Yes, DialogButton::No}),
              DialogButton::No);
    // A message with one button needs no scripted answer.
    EXPECT_EQ(ui::messageBox(QStringLiteral("Pronto"), QStringLiteral(".:: Fim ::."), DialogKind::Information,
                             {DialogButton::Ok}),
              DialogButton::Ok);
    ASSERT_EQ(dialogs.shown().size(), 2);
    // messageDlg takes no caption, so the title comes from the dialog kind; messageBox passes its
    // own.
    EXPECT_EQ(dialogs.shown()[0].request.caption, QStringLiteral("Warning"));
    EXPECT_EQ(dialogs.shown()[0].answer, DialogButton::No);
    EXPECT_EQ(dialogs.shown()[1].request.caption, QStringLiteral(".:: Fim ::."));
    EXPECT_EQ(dialogs.texts(), (QStringList{QStringLiteral("Sobrescrever?"), QStringLiteral("Pronto")}));

    // A question nobody scripted, or an answer it does not offer, is a fault of the test.
    EXPECT_THROW(
        ui::messageDlg(QStringLiteral("?"), DialogKind::Confirmation, {DialogButton::Yes, DialogButton::No}),
        std::logic_error);
    // Cancel is not among the buttons offered below, so having an answer ready is not enough.
    dialogs.answer(DialogButton::Cancel);
    EXPECT_THROW(
        ui::messageDlg(QStringLiteral("?"), DialogKind::Confirmation, {DialogButton::Yes, DialogButton::No}),
        std::logic_error);
}

TEST_F(Dialogs, ScreenDialogsShowTheCurrentTitlesAndButtonCaptions) {
    // Only the title and Yes get new texts. No keeps its default, which shows that untouched
    // captions survive.
    ui::DialogTexts::setText(QStringLiteral("Warning"), QStringLiteral("Advertencia"));
    ui::DialogTexts::setText(QStringLiteral("Yes"), QStringLiteral("&Sí"));
    QString title, text;
    QStringList buttons;
    // message() blocks until the box is answered, so the click must be queued beforehand; the
    // timer then fires inside the box's own event loop. The texts are copied out because the box
    // is inspected only while it is open.
    QTimer::singleShot(0, [&] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        if (!box)
            return;
        title = box->windowTitle();
        text = box->text();
        for (QAbstractButton* b : box->buttons())
            buttons.append(b->text());
        // The click closes the box, so it comes after all captions have been collected.
        for (QAbstractButton* b : box->buttons())
            if (b->text() == QLatin1String("&No"))
                b->click();
    });
    ui::ScreenDialogs screen;
    const DialogButton answer = screen.message({DialogKind::Warning,
                                                ui::DialogTexts::title(DialogKind::Warning),
                                                QStringLiteral("Linha 1\r\nLinha 2"),
                                                {DialogButton::Yes, DialogButton::No}});
    EXPECT_EQ(answer, DialogButton::No);
    EXPECT_EQ(title, QStringLiteral("Advertencia"));
    // The \r\n in the request reaches the box as a single line break.
    EXPECT_EQ(text, QStringLiteral("Linha 1\nLinha 2"));
    // Button order depends on the platform's layout, so the captions are sorted before comparing.
    buttons.sort();
    EXPECT_EQ(buttons, (QStringList{QStringLiteral("&No"), QStringLiteral("&Sí")}));
}

// What Qt's own dialogs show: the print dialog's title and its PDF printer, a message box's
// standard button, and the day names of a calendar that was made before the language changed.
struct QtTexts {
    QString printTitle;
    bool pdfPrinterListed = false;
    QString cancel;
    QString monday;
};

// The calendar is passed in rather than made here, since the point is that an existing one follows
// a language change. The print dialog and message box are made anew on each call and so pick up
// the current language.
QtTexts qtTexts(const QCalendarWidget& calendar, const QString& pdfPrinter) {
    QtTexts texts;
    QPrinter printer;
    QPrintDialog print(&printer);
    texts.printTitle = print.windowTitle();
    print.show(); // the printer list is filled when the dialog shows
    // It is enough that one of the dialog's combo boxes lists the printer, so the results are
    // joined with "or".
    for (const QComboBox* list : print.findChildren<QComboBox*>())
        texts.pdfPrinterListed = texts.pdfPrinterListed || list->findText(pdfPrinter) >= 0;
    print.hide();
    QMessageBox box;
    // The box is never shown; the button has its caption as soon as it is added.
    texts.cancel = box.addButton(QMessageBox::Cancel)->text();
    // QLocale counts days from Monday as 1.
    texts.monday = calendar.locale().dayName(1);
    return texts;
}

// Qt's own dialogs and the calendar follow the main dispatcher's language, not the desktop's,
// and go back to the desktop's when the dispatcher goes.
TEST_F(Dialogs, QtsOwnDialogsAndTheCalendarSpeakTheSessionsLanguage) {
    QCalendarWidget calendar; // made before any language was chosen
    // Taken before a main dispatcher is set, as the value to expect once it is gone again.
    const QString desktopMonday = calendar.locale().dayName(1);
    const struct {
        int language;
        QtTexts expected;
        const char* pdfPrinter;
    } cases[] = {
        {i18n::LanguageDispatcher::Portuguese,
         {"Imprimir", true, "Cancelar", "segunda-feira"},
         "Imprimir para arquivo (PDF)"},
        {i18n::LanguageDispatcher::Spanish,
         {"Imprimir", true, "Cancelar", "lunes"},
         "Imprimir a archivo (PDF)"},
        {i18n::LanguageDispatcher::English, {"Print", true, "Cancel", "Monday"}, "Print to File (PDF)"},
    };
    i18n::LanguageDispatcher dispatcher;
    i18n::LanguageDispatcher::setMain(&dispatcher);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.language);
        dispatcher.setActiveLanguage(c.language);
        const QtTexts shown = qtTexts(calendar, QString::fromUtf8(c.pdfPrinter));
        EXPECT_EQ(shown.printTitle, c.expected.printTitle);
        EXPECT_TRUE(shown.pdfPrinterListed) << c.pdfPrinter;
        EXPECT_EQ(shown.cancel, c.expected.cancel);
        EXPECT_EQ(shown.monday, c.expected.monday);
        // A system error's text is technical detail: it stays in English.
        EXPECT_EQ(QCoreApplication::translate("QIODevice", "No space left on device"),
                  QStringLiteral("No space left on device"));
    }
    // The loop ends on English, where the button already reads "Cancel". Switching to Portuguese
    // first makes the last check prove that clearing the dispatcher changed the text back.
    dispatcher.setActiveLanguage(i18n::LanguageDispatcher::Portuguese);
    // Cleared while the local dispatcher is still alive, so that no pointer to it outlasts the
    // test.
    i18n::LanguageDispatcher::setMain(nullptr);
    EXPECT_EQ(calendar.locale().dayName(1), desktopMonday);
    EXPECT_EQ(QMessageBox().addButton(QMessageBox::Cancel)->text(), QStringLiteral("Cancel"));
}

} // namespace
