/*
 * Opens the shared window bases, and test windows built on them, and checks with simulated keys
 * and clicks how they treat Escape, Enter, focus, tool bars and minimizing. The fixture's open()
 * creates a form through ui::Application, shows it and gives it to the test, so a window lives
 * until its variable goes. Results are read from focus and visibility, from the log or counter a
 * test window keeps, and from reported, where a handler's exception ends up. Tool bar checks use
 * fixed pixel positions, so a new button width shifts the numbers of the buttons right of it.
 */
#include "TestWindows.h"

#include "platform/ui/GuiTest.h"

#include "platform/ui/controls/TNumEdit.h"

#include "platform/i18n/LanguageDispatcher.h"

#include <QTimer>

using namespace kestu;

namespace {

class BaseWindows : public test::GuiTest {
protected:
    // Takes ownership of the raw pointer createForm() returns. Showing the window active matters,
    // as Qt reports hasFocus() only for a widget of the active window.
    template <class T> std::unique_ptr<T> open() {
        std::unique_ptr<T> w(ui::Application::instance().createForm<T>());
        showActive(w.get());
        return w;
    }
};

TEST_F(BaseWindows, EscapeAnywhereClicksB_Sair) {
    auto single = open<test::TF_TestSingle>();
    single->Edit1->setFocus();
    QTest::keyClick(single->Edit1.get(), Qt::Key_Escape);
    EXPECT_FALSE(single->isVisible());

    auto consult = open<forms::TF_Consult_Form5>();
    QTest::keyClick(consult.get(), Qt::Key_Escape);
    EXPECT_FALSE(consult->isVisible());

    // Whatever handler the derived window binds to B_Sair is what Escape runs.
    auto rebound = open<test::TF_TestSairRebound>();
    rebound->Memo1->setFocus();
    QTest::keyClick(rebound->Memo1.get(), Qt::Key_Escape);
    // The rebound handler counts and leaves the window open, so a visible window with a count of
    // one shows that Escape has no close of its own.
    EXPECT_EQ(rebound->confirmations, 1);
    EXPECT_TRUE(rebound->isVisible());
    EXPECT_TRUE(rebound->Memo1->toPlainText().isEmpty());
    EXPECT_TRUE(reported.isEmpty());
}

TEST_F(BaseWindows, EnterMovesToTheNextFieldButStartsANewLineInAMultiLineBox) {
    auto single = open<test::TF_TestSingle>();
    single->Edit1->setFocus();
    QTest::keyClicks(single->Edit1.get(), QStringLiteral("ab"));
    QTest::keyClick(single->Edit1.get(), Qt::Key_Return);
    EXPECT_TRUE(single->Edit2->hasFocus());
    EXPECT_EQ(single->Edit1->text(), QStringLiteral("ab"));
    QTest::keyClick(single->Edit2.get(), Qt::Key_Enter); // the keypad's Enter alike
    EXPECT_TRUE(single->Memo1->hasFocus());
    QTest::keyClicks(single->Memo1.get(), QStringLiteral("a"));
    QTest::keyClick(single->Memo1.get(), Qt::Key_Return);
    QTest::keyClicks(single->Memo1.get(), QStringLiteral("b"));
    EXPECT_EQ(single->Memo1->toPlainText(), QStringLiteral("a\nb"));
    EXPECT_TRUE(single->Memo1->hasFocus());

    // The print window base repeats the same navigation.
    auto report = open<test::TF_TestReport>();
    report->Edit1->setFocus();
    QTest::keyClick(report->Edit1.get(), Qt::Key_Return);
    EXPECT_TRUE(report->Edit2->hasFocus());
}

TEST_F(BaseWindows, LocateRunsTheFocusedFieldsExitFirst) {
    auto w = open<test::TF_TestConsult>();
    w->Edit1->setFocus();
    QTest::mouseClick(w->B_Localiza.get(), Qt::LeftButton);
    EXPECT_EQ(w->log, (QStringList{QStringLiteral("Edit1Exit"), QStringLiteral("locate")}));
    EXPECT_FALSE(w->Edit1->hasFocus());

    // A failing exit stops the locate action.
    w->log.clear();
    w->Edit1->setFocus();
    // The exception leaves the exit handler, ends up in reported and keeps locate out of the log.
    w->onExit = [] {
        throw std::runtime_error("Valor inválido");
    };
    QTest::mouseClick(w->B_Localiza.get(), Qt::LeftButton);
    EXPECT_EQ(w->log, QStringList{QStringLiteral("Edit1Exit")});
    EXPECT_EQ(reported, QStringList{QStringLiteral("Valor inválido")});
    // Taken off again, or the next exit of Edit1 would throw once more.
    w->onExit = nullptr;

    // So does a field that refuses to let go (it has said why: a number out of its range beeps).
    auto* number = new forms::TNumEdit(w.get());
    number->setMinValue(1);
    number->setMaxValue(5);
    number->show();
    number->setFocus();
    number->setValue(9);
    // Emptied after the focus changes above, so that an Edit1Exit they may have logged does not
    // count.
    w->log.clear();
    QTest::mouseClick(w->B_Localiza.get(), Qt::LeftButton);
    EXPECT_TRUE(w->log.isEmpty()) << w->log.join(u' ').toStdString();
    EXPECT_TRUE(number->hasFocus());
}

TEST_F(BaseWindows, ToolBarsShowTheirButtonsInOrder) {
    auto consult = open<forms::TF_Consult_Form5>();
    EXPECT_EQ(consult->caption(), QStringLiteral("F_Consult_Form5"));
    EXPECT_EQ(consult->size(), QSize(398, 210));
    EXPECT_EQ(consult->B_Sair->toolTip(), QStringLiteral("Fechar a janela"));
    EXPECT_EQ(consult->Panel_ToolBar->geometry(), QRect(0, 0, 398, 37));
    EXPECT_EQ(consult->ToolBar1->geometry(), QRect(0, 5, 398, 30));
    // Lefts add up from the widths: a start at 1 and a button of 65 give 66, the 8 pixels of
    // ToolButton1 give 74, then 65 more each time lead to 139 and 204.
    const QList<std::pair<QWidget*, int>> lefts{{consult->B_Sair, 1},
                                                {consult->ToolButton1, 66},
                                                {consult->B_Localiza, 74},
                                                {consult->b_detalhe, 139},
                                                {consult->b_imprime, 204}};
    for (const auto& [button, left] : lefts) {
        EXPECT_EQ(button->x(), left) << button->objectName().toStdString();
        EXPECT_TRUE(button->isVisible());
    }
    EXPECT_EQ(consult->B_Sair->size(), QSize(65, 26));
    EXPECT_FALSE(consult->b_grafico->isVisible());
    // Showing the hidden button puts it in the next free place, 204 + 65 = 269.
    consult->b_grafico->show();
    EXPECT_EQ(consult->b_grafico->x(), 269);
    // Details and print do nothing until a derived window binds them.
    EXPECT_FALSE(consult->b_detalhe->handler("OnClick").isValid());
    EXPECT_FALSE(consult->b_imprime->handler("OnClick").isValid());

    auto single = open<forms::TF_Single_Form5>();
    EXPECT_EQ(single->caption(), QStringLiteral("<Inserir um Título>"));
    EXPECT_EQ(single->B_Sair->toolTip(), QStringLiteral("Fechar a tela"));
    EXPECT_EQ(single->B_Sair->x(), 1);
    EXPECT_TRUE(single->keyPreview());

    // The print window's hidden buttons leave no gap until a derived window shows them.
    auto print = open<forms::TF_Print_Form5>();
    EXPECT_EQ(print->size(), QSize(481, 199));
    EXPECT_EQ(print->B_Visualiza->x(), 0);
    EXPECT_EQ(print->B_Imprime->x(), 65);
    EXPECT_EQ(print->B_Sair->x(), 130);
    EXPECT_FALSE(print->B_Envia->isVisible());
    EXPECT_FALSE(print->B_Exportar->isVisible());
    // B_Envia takes the 130 where B_Sair stood and pushes it 65 further, to 195.
    print->B_Envia->show();
    EXPECT_EQ(print->B_Envia->x(), 130);
    EXPECT_EQ(print->B_Sair->x(), 195);
}

// The top row of a button's navy caption (-1 without one).
int captionTop(QWidget* button) {
    // grab() paints the button into an image, so no screen capture is needed. Rows are scanned
    // from the top, which makes the first hit the top row; a navy pixel in a glyph would count as
    // well.
    const QImage image = button->grab().toImage();
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) {
            const QColor c = image.pixelColor(x, y);
            // Dark blue passes, as (0, 0, 128) does; black fails on blue and mid grey on red. The
            // last condition drops faded edge pixels: (60, 60, 110) fails since 110 is not above
            // 60 + 50.
            if (c.blue() >= 90 && c.red() < 70 && c.green() < 70 && c.blue() > c.red() + 50)
                return y;
        }
    return -1;
}

// Every window's tool bar: B_Sair has its glyph, and the captions stand on one line, with a glyph
// above them or not.
TEST_F(BaseWindows, ToolBarCaptionsStandOnOneLineAndSairHasItsGlyph) {
    auto consult = open<forms::TF_Consult_Form5>();
    auto single = open<forms::TF_Single_Form5>();
    auto print = open<forms::TF_Print_Form5>();
    for (ui::SpeedButton* sair : {consult->B_Sair.get(), single->B_Sair.get(), print->B_Sair.get()})
        EXPECT_FALSE(sair->icon().isNull()) << sair->window()->objectName().toStdString();
    const int top = captionTop(consult->B_Sair);
    // Also rules out the -1 of a missing caption, so the comparisons below have a real row to
    // measure against.
    EXPECT_GT(top, 8) << "below the glyph";
    for (QWidget* button : {consult->B_Localiza.get(), consult->b_detalhe.get(), consult->b_imprime.get(),
                            single->B_Sair.get(), print->B_Visualiza.get(), print->B_Imprime.get()})
        EXPECT_NEAR(captionTop(button), top, 1) << button->objectName().toStdString();
}

// A window whose border icons are the system menu only does not stay minimized, whatever the
// window manager offers; one with the Minimize icon does.
TEST_F(BaseWindows, OnlyAWindowWithTheMinimizeIconStaysMinimized) {
    auto print = open<forms::TF_Print_Form5>();
    auto single = open<forms::TF_Single_Form5>();
    for (ui::Form* w : {static_cast<ui::Form*>(print.get()), static_cast<ui::Form*>(single.get())}) {
        EXPECT_EQ(bool(w->windowFlags() & Qt::WindowMinimizeButtonHint), w == single.get());
        w->setWindowState(w->windowState() | Qt::WindowMinimized);
    }
    // Window state changes arrive as events; the wait lets them run before the states are read.
    QTest::qWait(50);
    EXPECT_FALSE(print->windowState() & Qt::WindowMinimized);
    EXPECT_TRUE(print->isVisible());
    EXPECT_TRUE(single->windowState() & Qt::WindowMinimized);
}

TEST_F(BaseWindows, CreationLetsPendingEventsRun) {
    for (int kind = 0; kind < 2; ++kind) {
        bool ran = false;
        // A timer of zero fires only once events are processed. The test runs no event loop
        // itself, so ran can turn true only while createForm() works.
        QTimer::singleShot(0, [&] { ran = true; });
        std::unique_ptr<ui::Form> w(
            kind == 0
                ? static_cast<ui::Form*>(ui::Application::instance().createForm<forms::TF_Single_Form5>())
                : ui::Application::instance().createForm<forms::TF_Print_Form5>());
        EXPECT_TRUE(ran) << kind;
    }
}

} // namespace
