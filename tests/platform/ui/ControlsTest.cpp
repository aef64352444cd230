/*
 * Drives one window with simulated mouse, keyboard and focus input and compares its log with the
 * exact list of events expected. The single test runs in phases that share the window: label,
 * combo box, buttons, date. The log is cleared before each phase, so a comparison covers that
 * phase alone, in order.
 */
#include "GuiTest.h"
#include "TestWindows.h"

#include "platform/ui/controls/CheckBox.h"
#include "platform/ui/controls/ComboBox.h"
#include "platform/ui/controls/DateEdit.h"
#include "platform/ui/controls/RadioButton.h"
#include "platform/ui/controls/RadioGroup.h"

#include <QRadioButton>

using namespace kestu;

namespace {

class Controls : public test::GuiTest {};

// What the user does to each control reaches the handler its description bound.
TEST_F(Controls, UserActionsFireTheBoundEvents) {
    std::unique_ptr<test::TF_TestControls> w(ui::Application::instance().createForm<test::TF_TestControls>());
    showActive(w.get());
    auto* label = w->component<ui::Label>(QStringLiteral("Label1"));
    auto* combo = w->component<ui::ComboBox>(QStringLiteral("Combo1"));
    auto* check = w->component<ui::CheckBox>(QStringLiteral("Check1"));
    auto* radio = w->component<ui::RadioButton>(QStringLiteral("Radio1"));
    auto* group = w->component<ui::RadioGroup>(QStringLiteral("Group1"));
    auto* date = w->component<ui::DateEdit>(QStringLiteral("Date1"));
    EXPECT_EQ(combo->currentText(), QStringLiteral("Excel"));
    EXPECT_EQ(group->itemIndex(), 0);
    w->log.clear();

    QTest::mouseClick(label, Qt::LeftButton);
    // The double click must add its own entry without a second "click Label1".
    QTest::mouseDClick(label, Qt::LeftButton);
    EXPECT_EQ(w->log, (QStringList{QStringLiteral("click Label1"), QStringLiteral("double click Label1")}));

    w->log.clear();
    combo->setFocus();
    // One step down moves from Excel, checked above, to PDF, and logs the change before the click.
    QTest::keyClick(combo, Qt::Key_Down);
    EXPECT_EQ(combo->currentText(), QStringLiteral("PDF"));
    EXPECT_EQ(w->log, (QStringList{QStringLiteral("change Combo1"), QStringLiteral("click Combo1")}));

    w->log.clear();
    QTest::mouseClick(check, Qt::LeftButton);
    QTest::mouseClick(radio, Qt::LeftButton);
    // Index 1 is the second button of the group, so itemIndex goes from 0 to 1.
    QTest::mouseClick(group->findChildren<QRadioButton*>().at(1), Qt::LeftButton);
    EXPECT_TRUE(check->isChecked());
    EXPECT_TRUE(radio->isChecked());
    EXPECT_EQ(group->itemIndex(), 1);
    EXPECT_EQ(w->log, (QStringList{QStringLiteral("click Check1"), QStringLiteral("click Radio1"),
                                   QStringLiteral("click Group1")}));

    w->log.clear();
    date->setFocus();
    date->setDate(QDate(2027, 1, 31));
    // Taking the focus away is what makes Date1 log its exit; the date set from code still counts
    // as a change.
    check->setFocus();
    EXPECT_EQ(w->log, (QStringList{QStringLiteral("enter Date1"), QStringLiteral("change Date1"),
                                   QStringLiteral("exit Date1")}));
    EXPECT_EQ(date->text(), QStringLiteral("31/01/2027"));
}

} // namespace
