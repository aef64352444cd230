/*
 * Checks the two ways the program's messages get answered: from a script, without a screen, and in
 * a real message box. The first test sends messages through the free functions and reads back what
 * was recorded. The second calls the screen service directly while a queued callback reads the
 * open box and clicks it. Both depend on the dialog texts, which the whole process shares.
 */
#include "GuiTest.h"

#include "platform/ui/DialogTexts.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/ScreenDialogs.h"
#include "platform/ui/ScriptedDialogs.h"

#include <QAbstractButton>
#include <QMessageBox>
#include <QTimer>

using namespace kestu;
using ui::DialogButton;
using ui::DialogKind;

namespace {

class Dialogs : public test::GuiTest {
protected:
    void TearDown() override {
        // Texts set by one test would otherwise outlive it: the scripted test expects the caption
        // "Warning", which the screen test replaces.
        ui::DialogTexts::reset();
        GuiTest::TearDown();
    }
};

TEST_F(Dialogs, ScriptedDialogsAnswerFromTheScriptAndRecordEverything) {
    ui::ScriptedDialogs dialogs;
    // Constructing the object is enough to make it the application's dialog service; nothing else
    // installs it here.
    EXPECT_EQ(&ui::Application::instance().dialogs(), &dialogs);
    dialogs.answer(DialogButton::No);
    EXPECT_EQ(ui::messageDlg(QStringLiteral("Sobrescrever?"), DialogKind::Warning,
                             {DialogButton::Yes, DialogButton::No}),
              DialogButton::No);
    // A message with one button needs no scripted answer.
    EXPECT_EQ(ui::messageBox(QStringLiteral("Pronto"), QStringLiteral(".:: Fim ::."), DialogKind::Information,
                             {DialogButton::Ok}),
              DialogButton::Ok);
    ASSERT_EQ(dialogs.shown().size(), 2);
    // messageDlg is given no caption, so this one comes from the kind; messageBox below passes its
    // own.
    EXPECT_EQ(dialogs.shown()[0].request.caption, QStringLiteral("Warning"));
    EXPECT_EQ(dialogs.shown()[0].answer, DialogButton::No);
    EXPECT_EQ(dialogs.shown()[1].request.caption, QStringLiteral(".:: Fim ::."));
    EXPECT_EQ(dialogs.texts(), (QStringList{QStringLiteral("Sobrescrever?"), QStringLiteral("Pronto")}));

    // A question nobody scripted, or an answer it does not offer, is a fault of the test.
    EXPECT_THROW(
        ui::messageDlg(QStringLiteral("?"), DialogKind::Confirmation, {DialogButton::Yes, DialogButton::No}),
        std::logic_error);
    dialogs.answer(DialogButton::Cancel);
    EXPECT_THROW(
        ui::messageDlg(QStringLiteral("?"), DialogKind::Confirmation, {DialogButton::Yes, DialogButton::No}),
        std::logic_error);
}

TEST_F(Dialogs, ScreenDialogsShowTheCurrentTitlesAndButtonCaptions) {
    ui::DialogTexts::setText(QStringLiteral("Warning"), QStringLiteral("Advertencia"));
    ui::DialogTexts::setText(QStringLiteral("Yes"), QStringLiteral("&Sí"));
    QString title, text;
    QStringList buttons;
    // Queued before the call because message() blocks until a button is clicked; the box's own
    // event loop runs this.
    QTimer::singleShot(0, [&] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        if (!box)
            return;
        title = box->windowTitle();
        text = box->text();
        for (QAbstractButton* b : box->buttons())
            buttons.append(b->text());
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
    // The CR LF of the request reaches the box as a single line feed.
    EXPECT_EQ(text, QStringLiteral("Linha 1\nLinha 2"));
    // The platform's style decides the button order, so the captions are compared sorted.
    buttons.sort();
    EXPECT_EQ(buttons, (QStringList{QStringLiteral("&No"), QStringLiteral("&Sí")}));
}

} // namespace
