#include "platform/ui/GuiTest.h"
#include "platform/ui/TestWindows.h"

#include "platform/ui/ComponentKinds.h"
#include "platform/ui/PopupMenu.h"
#include "platform/ui/controls/CheckBox.h"
#include "platform/ui/controls/ComboBox.h"
#include "platform/ui/controls/DateEdit.h"
#include "platform/ui/controls/Label.h"
#include "platform/ui/controls/RadioButton.h"
#include "platform/ui/controls/RadioGroup.h"
#include "platform/ui/controls/SpeedButton.h"

#include <QImage>
#include <QPointer>
#include <QRadioButton>
#include <vector>

using namespace kestu;

namespace {

class Controls : public test::GuiTest {};

// Every kind a description may name is made where the description puts it and belongs to the
// window, so that the window takes it along when it goes.
TEST_F(Controls, EveryKindIsMadeInItsContainerAndGoesWithTheWindow) {
    std::unique_ptr<test::TF_TestBase> w(ui::Application::instance().createForm<test::TF_TestBase>());
    auto* menu = qobject_cast<ui::PopupMenu*>(
        ui::ComponentKinds::create(QStringLiteral("PopupMenu"), *w, w.get(), QStringLiteral("test"), 1));
    ASSERT_NE(menu, nullptr);
    std::vector<QPointer<QObject>> made;
    for (const QString& kind : ui::ComponentKinds::kinds()) {
        SCOPED_TRACE(kind.toStdString());
        QObject* container = kind == QLatin1String("MenuItem") ? static_cast<QObject*>(menu) : w.get();
        QObject* component = nullptr;
        ASSERT_NO_THROW(component =
                            ui::ComponentKinds::create(kind, *w, container, QStringLiteral("test"), 1));
        ASSERT_NE(component, nullptr);
        bool inWindow = false;
        for (QObject* o = component; o && !inWindow; o = o->parent())
            inWindow = o == w.get();
        EXPECT_TRUE(inWindow);
        made.emplace_back(component);
    }
    // The tool-bar button is the speed button in the tool bar's look: bold, navy captions.
    auto* bar = static_cast<ui::SpeedButton*>(
        ui::ComponentKinds::create(QStringLiteral("BarButton"), *w, w.get(), QStringLiteral("test"), 1));
    auto* plain = static_cast<ui::SpeedButton*>(
        ui::ComponentKinds::create(QStringLiteral("SpeedButton"), *w, w.get(), QStringLiteral("test"), 1));
    EXPECT_TRUE(bar->font().bold());
    EXPECT_FALSE(plain->font().bold());
    w.reset();
    for (const QPointer<QObject>& component : made)
        EXPECT_TRUE(component.isNull()) << component->metaObject()->className();
}

// A label of a fixed width shows a text too long for its room (its width, cut by its window's
// edge) with an ellipsis at its end and the whole text as its tip; a label that grows with its text
// or has room shows it as it is.
TEST_F(Controls, AFixedWidthLabelEndsATextTooLongForItsRoomWithAnEllipsis) {
    QWidget window;
    window.resize(400, 60);
    const QString name =
        QStringLiteral("COMPANHIA FRIGORÍFICA DE CARNES E DERIVADOS DO VALE DO RIO GRANDE LTDA");
    const struct {
        const char* what;
        bool autoSize;
        int left;
        int width;
        QString caption;
        bool elided;
    } cases[] = {
        {"too long for its width", false, 10, 150, name, true},
        {"as wide as its text, cut by the window's edge", false, 250, 1000, name, true},
        {"room enough", false, 10, 380, QStringLiteral("< Todas >"), false},
        {"growing with its text", true, 10, 50, name, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        ui::Label label(&window);
        label.move(c.left, 10);
        label.setAutoSize(c.autoSize);
        label.resize(c.width, 13);
        label.setCaption(c.caption);
        QImage painted(label.size(), QImage::Format_ARGB32);
        painted.fill(Qt::white);
        label.render(&painted);
        EXPECT_EQ(label.toolTip(), c.elided ? c.caption : QString());
        EXPECT_EQ(label.caption(), c.caption);
    }
}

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
    QTest::mouseDClick(label, Qt::LeftButton);
    EXPECT_EQ(w->log, (QStringList{QStringLiteral("click Label1"), QStringLiteral("double click Label1")}));

    w->log.clear();
    combo->setFocus();
    QTest::keyClick(combo, Qt::Key_Down);
    EXPECT_EQ(combo->currentText(), QStringLiteral("PDF"));
    EXPECT_EQ(w->log, (QStringList{QStringLiteral("change Combo1"), QStringLiteral("click Combo1")}));

    w->log.clear();
    QTest::mouseClick(check, Qt::LeftButton);
    QTest::mouseClick(radio, Qt::LeftButton);
    QTest::mouseClick(group->findChildren<QRadioButton*>().at(1), Qt::LeftButton);
    EXPECT_TRUE(check->isChecked());
    EXPECT_TRUE(radio->isChecked());
    EXPECT_EQ(group->itemIndex(), 1);
    EXPECT_EQ(w->log, (QStringList{QStringLiteral("click Check1"), QStringLiteral("click Radio1"),
                                   QStringLiteral("click Group1")}));

    w->log.clear();
    date->setFocus();
    date->setDate(QDate(2027, 1, 31));
    check->setFocus();
    EXPECT_EQ(w->log, (QStringList{QStringLiteral("enter Date1"), QStringLiteral("change Date1"),
                                   QStringLiteral("exit Date1")}));
    EXPECT_EQ(date->text(), QStringLiteral("31/01/2027"));
}

} // namespace
