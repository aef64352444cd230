#include "platform/ui/GuiTest.h"
#include "platform/ui/TestWindows.h"

#include "platform/ui/ScriptedDialogs.h"
#include "platform/ui/controls/DateEdit.h"

#include <QCalendarWidget>

using namespace kestu;

namespace {

class DateEditTest : public test::GuiTest {
protected:
    void SetUp() override {
        GuiTest::SetUp();
        w.reset(ui::Application::instance().createForm<test::TF_TestControls>());
        showActive(w.get());
        date = w->component<ui::DateEdit>(QStringLiteral("Date1"));
        date->setAllowsEmpty(true);
    }

    // Clicks the field where the character at a text position is drawn.
    void clickAt(int position) {
        for (int x = 0; x < date->width(); ++x) {
            const QPoint at(x, date->height() / 2);
            if (date->cursorPositionAt(at) == position) {
                QTest::mouseClick(date, Qt::LeftButton, Qt::NoModifier, at);
                return;
            }
        }
        FAIL() << "no point of the field puts the caret at " << position;
    }

    // A person's steps: "*" selects the whole text (as Tab into the field does), "@n" clicks
    // where the caret lands at position n, a key's name presses it, anything else is typed.
    void perform(const QStringList& steps) {
        static const QHash<QString, Qt::Key> keys{
            {QStringLiteral("Delete"), Qt::Key_Delete}, {QStringLiteral("Backspace"), Qt::Key_Backspace},
            {QStringLiteral("Up"), Qt::Key_Up},         {QStringLiteral("Down"), Qt::Key_Down},
            {QStringLiteral("End"), Qt::Key_End},       {QStringLiteral("Home"), Qt::Key_Home},
            {QStringLiteral("Right"), Qt::Key_Right}};
        for (const QString& step : steps) {
            if (step == u'*')
                date->selectAll();
            else if (step.startsWith(u'@'))
                clickAt(step.mid(1).toInt());
            else if (keys.contains(step))
                QTest::keyClick(date, keys.value(step));
            else
                QTest::keyClicks(date, step);
        }
    }

    std::unique_ptr<test::TF_TestControls> w;
    ui::DateEdit* date = nullptr;
    ui::ScriptedDialogs dialogs;
};

TEST_F(DateEditTest, TypedDigitsFillTheMaskFromTheCaret) {
    const QDate today = QDate::currentDate();
    const struct {
        QDate start;
        QStringList steps;
        QString shown;
        QDate value; // null: the text is no date
    } cases[] = {
        // An emptied field takes a new date by typing, with or without the separators.
        {QDate(2025, 4, 3), {"*", "Delete", "15122026"}, "15/12/2026", QDate(2026, 12, 15)},
        {QDate(2025, 4, 3), {"*", "Delete", "@0", "15122026"}, "15/12/2026", QDate(2026, 12, 15)},
        {QDate(2025, 4, 3), {"*", "15/12/2026"}, "15/12/2026", QDate(2026, 12, 15)},
        // A day or month of one digit, then its separator: the digit with a leading zero.
        {QDate(2025, 4, 3), {"*", "1/1/2026"}, "01/01/2026", QDate(2026, 1, 1)},
        {QDate(2025, 4, 3), {"*", "15/1/2026"}, "15/01/2026", QDate(2026, 1, 15)},
        {QDate(2025, 4, 3), {"*", "Delete", "@0", "9/3/2026"}, "09/03/2026", QDate(2026, 3, 9)},
        // A click puts the caret where it lands: the day, then the month, is typed over.
        {QDate(2026, 12, 15), {"@0", "14"}, "14/12/2026", QDate(2026, 12, 14)},
        {QDate(2026, 12, 15), {"@3", "01"}, "15/01/2026", QDate(2026, 1, 15)},
        // Backspace over the year blanks it; typed again, it is the new year.
        {QDate(2026, 12, 15), {"End", "Backspace", "Backspace"}, "15/12/20  ", QDate()},
        {QDate(2026, 12, 15),
         {"End", "Backspace", "Backspace", "Backspace", "Backspace", "2027"},
         "15/12/2027",
         QDate(2027, 12, 15)},
        // A day the calendar does not have, or a date left incomplete, stays as typed.
        {QDate(2026, 12, 15), {"*", "31022026"}, "31/02/2026", QDate()},
        {QDate(2026, 12, 15), {"*", "13132026"}, "13/13/2026", QDate()},
        {QDate(2026, 12, 15), {"*", "1512"}, "15/12/    ", QDate()},
        // Up and Down step the section under the caret.
        {QDate(2026, 12, 15), {"@0", "Up"}, "16/12/2026", QDate(2026, 12, 16)},
        {QDate(2026, 3, 1), {"@1", "Down"}, "28/02/2026", QDate(2026, 2, 28)},
        {QDate(2026, 12, 15), {"@4", "Up"}, "15/01/2027", QDate(2027, 1, 15)},
        {QDate(2026, 12, 15), {"@8", "Down"}, "15/12/2025", QDate(2025, 12, 15)},
        // An empty field steps to today.
        {QDate(2026, 12, 15), {"*", "Delete", "Up"}, today.toString("dd/MM/yyyy"), today},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.steps.join(u' ').toStdString());
        date->setDate(c.start);
        date->setFocus(Qt::OtherFocusReason);
        date->setCursorPosition(0);
        perform(c.steps);
        EXPECT_EQ(date->text(), c.shown);
        EXPECT_EQ(date->date(), c.value);
        EXPECT_EQ(date->state(),
                  c.value.isValid() ? ui::DateEdit::State::Valid : ui::DateEdit::State::Invalid);
    }
    // Emptied, the field shows the blank mask and holds the empty value.
    perform({"*", "Delete"});
    EXPECT_EQ(date->text(), QStringLiteral("  /  /    "));
    EXPECT_TRUE(date->isEmpty());
    EXPECT_EQ(date->date(), ui::DateEdit::emptyDate());
}

TEST_F(DateEditTest, ASectionTypingLeftHalfWrittenIsSaid) {
    const QString yearHalfTyped = QStringLiteral("Em \"%1\", o ano foi digitado só em parte.\n"
                                                 "Informe dia, mês e ano (dd/mm/aaaa).");
    const struct {
        QStringList steps;
        QString shown;
        QString refusal;
    } cases[] = {
        // A click between the month's digits, "11" typed: the second digit runs into the year.
        {{"@4", "11"}, "18/11/1026", yearHalfTyped.arg("18/11/1026")},
        // The year begun from its start and left.
        {{"@6", "11"}, "18/12/1126", yearHalfTyped.arg("18/12/1126")},
        {{"End", "Backspace", "Backspace", "Backspace", "Backspace", "20"}, "18/12/20  ", QString()},
        // Written whole, or mended one digit inside, the date is taken as it is.
        {{"@4", "11", "@6", "2026"}, "18/11/2026", QString()},
        {{"@4", "11", "Up"}, "18/11/1027", QString()},
        {{"@8", "3"}, "18/12/2036", QString()},
        {{"@3", "11"}, "18/11/2026", QString()},
        {{"*", "18112026"}, "18/11/2026", QString()},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.steps.join(u' ').toStdString());
        date->setDate(QDate(2026, 12, 18));
        date->setFocus(Qt::OtherFocusReason);
        perform(c.steps);
        EXPECT_EQ(date->text(), c.shown);
        if (c.shown.contains(u' '))
            EXPECT_EQ(date->state(), ui::DateEdit::State::Invalid);
        else
            EXPECT_EQ(date->refusal(), c.refusal);
    }
    // Leaving says so once and keeps the focus in the field.
    date->setDate(QDate(2026, 12, 18));
    date->setFocus(Qt::TabFocusReason);
    perform({"@4", "11"});
    dialogs.clear();
    w->component<QWidget>(QStringLiteral("Check1"))->setFocus(Qt::TabFocusReason);
    QCoreApplication::processEvents();
    EXPECT_EQ(dialogs.texts(), QStringList{yearHalfTyped.arg("18/11/1026")});
    EXPECT_TRUE(date->hasFocus());
}

TEST_F(DateEditTest, LeavingKeepsATextThatIsNoDateAndSaysWhy) {
    auto* check = w->component<QWidget>(QStringLiteral("Check1"));
    date->setFocus(Qt::TabFocusReason);
    perform({"*", "31022026"});
    w->log.clear();
    check->setFocus(Qt::TabFocusReason);
    QCoreApplication::processEvents();
    EXPECT_EQ(dialogs.texts(),
              QStringList{QStringLiteral(
                  "\"31/02/2026\" não é uma data válida.\nInforme dia, mês e ano (dd/mm/aaaa).")});
    EXPECT_TRUE(date->hasFocus()) << "the focus stays in the field";
    EXPECT_EQ(date->text(), QStringLiteral("31/02/2026"));
    EXPECT_FALSE(w->log.contains(QStringLiteral("exit Date1")));

    // Mended, one Tab leaves the field, and its exit handler runs.
    dialogs.clear();
    perform({"@0", "28"});
    QTest::keyClick(date, Qt::Key_Tab);
    EXPECT_FALSE(date->hasFocus());
    EXPECT_TRUE(dialogs.texts().isEmpty());
    EXPECT_TRUE(w->log.contains(QStringLiteral("exit Date1")));
    EXPECT_EQ(date->date(), QDate(2026, 2, 28));

    // The empty field may be left: it is the window's to say what an empty date means.
    date->setFocus(Qt::TabFocusReason);
    perform({"*", "Delete"});
    QTest::keyClick(date, Qt::Key_Tab);
    EXPECT_FALSE(date->hasFocus());
    EXPECT_TRUE(dialogs.texts().isEmpty());
}

TEST_F(DateEditTest, TheCalendarOpensOnTheFieldsDateOrToday) {
    const QDate today = QDate::currentDate();
    const struct {
        QDate start; // null: the field is emptied
        QDate shown;
    } cases[] = {{QDate(2026, 12, 15), QDate(2026, 12, 15)}, {QDate(), today}};
    for (const auto& c : cases) {
        date->setFocus(Qt::OtherFocusReason);
        date->setDate(c.start.isValid() ? c.start : ui::DateEdit::emptyDate());
        QTest::keyClick(date, Qt::Key_Down, Qt::AltModifier);
        QCalendarWidget* calendar = date->calendar();
        ASSERT_NE(calendar, nullptr);
        ASSERT_TRUE(calendar->isVisible());
        EXPECT_EQ(calendar->selectedDate(), c.shown);
        EXPECT_EQ(calendar->monthShown(), c.shown.month());
        EXPECT_EQ(calendar->yearShown(), c.shown.year());
        // A day picked in the calendar becomes the field's date.
        QTest::keyClick(calendar->focusWidget() ? calendar->focusWidget() : calendar, Qt::Key_Right);
        QTest::keyClick(calendar->focusWidget() ? calendar->focusWidget() : calendar, Qt::Key_Return);
        EXPECT_FALSE(calendar->isVisible());
        EXPECT_EQ(date->date(), c.shown.addDays(1));
    }
}

} // namespace
