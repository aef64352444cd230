/*
 * Sends keys and clicks to a window and checks who sees them, in what order, and what is left of
 * them. A key goes to the window's handlers first and then to the focused control's, as a key down
 * and, if it types something, as a key press. Handlers take the key by reference, so each step can
 * change it or stop it for the next. Exceptions that leave a handler end up in the fixture's
 * reported list.
 */
#include "GuiTest.h"
#include "TestWindows.h"

#include "platform/ui/SilentAbort.h"

using namespace kestu;
using test::TF_TestBase;

namespace {

class KeyRouting : public test::GuiTest {
protected:
    void SetUp() override {
        GuiTest::SetUp();
        w.reset(ui::Application::instance().createForm<TF_TestBase>());
        showActive(w.get());
        // Focus is set before the log is cleared, so showing and entering leave no entries and
        // each test starts from an empty log with the caret in Edit1.
        w->Edit1->setFocus();
        w->log.clear();
    }
    // Destroyed with the fixture, after TearDown has removed the exception handler.
    std::unique_ptr<TF_TestBase> w;
};

TEST_F(KeyRouting, WindowSeesEachKeyBeforeTheFocusedControl) {
    // The modifier produces a key event of its own, so two key downs are expected but only one key
    // press. The key down carries the code 65, the key press the character A.
    QTest::keyClick(w->Edit1.get(), 'A', Qt::ShiftModifier);
    // The shift key itself arrives as a key down too.
    EXPECT_EQ(w->log, (QStringList{QStringLiteral("FormKeyDown 16 shift"), QStringLiteral("Edit1 KeyDown 16"),
                                   QStringLiteral("FormKeyDown 65 shift"), QStringLiteral("Edit1 KeyDown 65"),
                                   QStringLiteral("FormKeyPress A"), QStringLiteral("Edit1 KeyPress A")}));
    EXPECT_EQ(w->Edit1->text(), QStringLiteral("A"));

    w->log.clear();
    QTest::keyClick(w->Edit1.get(), Qt::Key_F5);
    // A key that types nothing has no key press.
    EXPECT_EQ(w->log, (QStringList{QStringLiteral("FormKeyDown 116"), QStringLiteral("Edit1 KeyDown 116")}));
}

// Each case sets up a handler, types "a" and compares the edit's text and the log. The log shows
// how far the key got before it was stopped.
TEST_F(KeyRouting, HandlersChangeOrSwallowTheKey) {
    const struct {
        const char* name;
        std::function<void(TF_TestBase&)> arrange;
        QString typed; // what reaches the edit when "a" is typed
        QStringList seen;
    } cases[] = {
        {"window swallows the key down",
         [](TF_TestBase& f) {
             // Setting the key to 0 ends it at the window: the edit gets no key down, and no key
             // press follows at all.
             f.onFormKeyDown = [](int& k) {
                 k = 0;
             };
         },
         QString(),
         {QStringLiteral("FormKeyDown 65")}},
        {"window swallows the character",
         [](TF_TestBase& f) {
             // A null character stops only the key press; the key down has already reached the
             // edit.
             f.onFormKeyPress = [](QChar& k) {
                 k = QChar();
             };
         },
         QString(),
         {QStringLiteral("FormKeyDown 65"), QStringLiteral("Edit1 KeyDown 65"),
          QStringLiteral("FormKeyPress a")}},
        {"window changes the character",
         [](TF_TestBase& f) {
             // The edit's own handler already receives the replaced character, hence "Edit1
             // KeyPress b".
             f.onFormKeyPress = [](QChar& k) {
                 k = u'b';
             };
         },
         QStringLiteral("b"),
         {QStringLiteral("FormKeyDown 65"), QStringLiteral("Edit1 KeyDown 65"),
          QStringLiteral("FormKeyPress a"), QStringLiteral("Edit1 KeyPress b")}},
        {"control changes the character",
         [](TF_TestBase& f) {
             // The log still shows "a" because the entry holds the character as it arrived; the
             // edit then receives 7.
             f.onEditKeyPress = [](QChar& k) {
                 k = u'7';
             };
         },
         QStringLiteral("7"),
         {QStringLiteral("FormKeyDown 65"), QStringLiteral("Edit1 KeyDown 65"),
          QStringLiteral("FormKeyPress a"), QStringLiteral("Edit1 KeyPress a")}},
        {"a failing handler ends the key",
         [](TF_TestBase& f) {
             // The exception acts like swallowing the character: the edit sees no key press and
             // its text stays empty.
             f.onFormKeyPress = [](QChar&) {
                 throw std::runtime_error("key failed");
             };
         },
         QString(),
         {QStringLiteral("FormKeyDown 65"), QStringLiteral("Edit1 KeyDown 65"),
          QStringLiteral("FormKeyPress a")}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The cases share one window, so handlers left from the previous case must go before the
        // next is arranged.
        w->onFormKeyDown = nullptr;
        w->onFormKeyPress = nullptr;
        w->onEditKeyPress = nullptr;
        c.arrange(*w);
        w->Edit1->clear();
        w->log.clear();
        QTest::keyClick(w->Edit1.get(), Qt::Key_A);
        EXPECT_EQ(w->Edit1->text(), c.typed);
        EXPECT_EQ(w->log, c.seen);
    }
    // One entry over the whole loop: only the last case throws, and its exception is reported
    // once.
    EXPECT_EQ(reported, QStringList{QStringLiteral("key failed")});
}

TEST_F(KeyRouting, MenuShortcutsWorkWhereverTheFocusIsInTheWindow) {
    QTest::keyClick(w->Edit1.get(), Qt::Key_K, Qt::ControlModifier);
    w->Memo1->setFocus();
    QTest::keyClick(w->Memo1.get(), Qt::Key_K, Qt::ControlModifier);
    // The third press goes to the window itself, with none of its controls focused.
    w->setFocus();
    QTest::keyClick(w.get(), Qt::Key_K, Qt::ControlModifier);
    EXPECT_EQ(w->log.count(QStringLiteral("Item1Click")), 3);
}

TEST_F(KeyRouting, TabFollowsTabOrderAcrossContainers) {
    QTest::keyClick(w->Edit1.get(), Qt::Key_Tab);
    EXPECT_TRUE(w->Edit2->hasFocus());
    QTest::keyClick(w->Edit2.get(), Qt::Key_Tab);
    EXPECT_TRUE(w->Memo1->hasFocus());
    EXPECT_TRUE(w->log.contains(QStringLiteral("Edit1 Exit")));
    EXPECT_TRUE(w->log.contains(QStringLiteral("Edit2 Exit")));
}

// Every exception that leaves an event handler reaches the application's handler, except the
// silent abort, which ends the action without a word.
TEST_F(KeyRouting, EscapingExceptionsReachTheApplicationHandler) {
    w->onButton = [] {
        throw std::runtime_error("button failed");
    };
    QTest::mouseClick(w->Button1.get(), Qt::LeftButton);
    w->onButton = [] {
        throw ui::SilentAbort();
    };
    QTest::mouseClick(w->Button1.get(), Qt::LeftButton);
    // Set only now, so that the button clicks above cannot run into it.
    w->onExit = [] {
        throw std::runtime_error("exit failed");
    };
    QTest::keyClick(w->Edit1.get(), Qt::Key_Tab);
    EXPECT_EQ(reported, (QStringList{QStringLiteral("button failed"), QStringLiteral("exit failed")}));
    // Both clicks reached the handler, so the missing report of the second is due to SilentAbort
    // and not to a lost click.
    EXPECT_EQ(w->log.count(QStringLiteral("base Button1Click")), 2);
}

} // namespace
