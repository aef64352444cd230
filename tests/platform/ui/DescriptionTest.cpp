/*
 * Checks window descriptions from text to finished window. The first tests parse strings directly
 * and look at the resulting structure or at the message of the fault. The later ones create
 * windows through the application, whose descriptions are applied along the class hierarchy, and
 * check properties, docking, handler binding and faults. The expected values depend on the
 * descriptions that belong to the test windows, so a change there has to be matched here.
 */
#include "GuiTest.h"
#include "TestWindows.h"

#include "platform/ui/Description.h"
#include "platform/ui/DescriptionError.h"
#include "support/Refusals.h"

#include <functional>

using namespace kestu;
using test::TF_TestBase;
using test::TF_TestDerived;

namespace {

// ----------------------------------------------------------------------------------------------
// The text format

TEST(DescriptionText, ReadsSectionsValuesAndEscapes) {
    // The sample mixes \n and \r\n line ends and holds a comment and a blank line. Indented lines
    // are properties of the nearest header above them: Caption goes to the window, Items to B and
    // Visible to ToolBar1.
    const ui::Description d =
        ui::Description::parse(QStringLiteral("# comment\n"
                                              "window F_X : F_Base\r\n"
                                              "  Caption = \"Relatório, \\\"novo\\\"\"\n"
                                              "\n"
                                              "B: BarButton in ToolBar1\n"
                                              "  Items = Excel, \"P, D\\nF\", 3\n"
                                              "ToolBar1 in Panel2\n"
                                              "  Visible = false\n"),
                               QStringLiteral("F_X.window"));
    EXPECT_EQ(d.name, QStringLiteral("F_X"));
    EXPECT_EQ(d.base, QStringLiteral("F_Base"));
    ASSERT_EQ(d.window.size(), 1);
    // The comma inside the quotes does not split the value, and \" yields a plain quote.
    EXPECT_EQ(d.window[0].value.text(), QStringLiteral("Relatório, \"novo\""));
    ASSERT_EQ(d.components.size(), 2);
    EXPECT_EQ(d.components[0].kind, QStringLiteral("BarButton"));
    EXPECT_EQ(d.components[0].parent, QStringLiteral("ToolBar1"));
    // Only commas outside quotes separate items, so "P, D\nF" stays one item with a real line
    // break in it. The unquoted 3 is kept as text.
    EXPECT_EQ(d.components[0].properties[0].value.items,
              (QStringList{QStringLiteral("Excel"), QStringLiteral("P, D\nF"), QStringLiteral("3")}));
    // Comment and blank lines count too: comment 1, window 2, Caption 3, blank 4, B 5, Items 6.
    EXPECT_EQ(d.components[0].properties[0].value.line, 6);
    // A header without a kind refers to a component that exists already; here it names a new
    // parent for it.
    EXPECT_FALSE(d.components[1].createsComponent());
    EXPECT_EQ(d.components[1].parent, QStringLiteral("Panel2"));
}

TEST(DescriptionText, FaultsNameTheFileAndLine) {
    test::expectRefusals<ui::DescriptionError>(
        {
            {"", "F.window: empty description"},
            {"Panel1: Panel\n", "F.window:1: a description starts with 'window NAME [: BASE]'"},
            {"window F\n  Caption\n", "F.window:2: expected 'Property = value'"},
            {"window F\n  Caption = \n", "F.window:2: a property needs a value"},
            {"window F\n  Caption = \"open\n", "F.window:2: unterminated text"},
            {"window F\n  Caption = \"a\" \"b\"\n", "F.window:2: expected ',' after an item"},
            {"window F\n  Items = a,,b\n", "F.window:2: empty item in a list"},
            {"window F\n  Caption = \"bad \\q\"\n", "F.window:2: unknown escape \\q"},
            {"window F\nP: Panel\nP: Panel\n", "F.window:3: component 'P' is created twice"},
            {"window F\nP: Panel extra\n", "F.window:2: expected a component line"},
        },
        [](const char* text) {
            // The file name given here is the prefix of each expected message; nothing is read
            // from disk.
            ui::Description::parse(QString::fromUtf8(text), QStringLiteral("F.window"));
        });
}

// ----------------------------------------------------------------------------------------------
// Applying descriptions to windows

class WindowDescriptions : public test::GuiTest {};

TEST_F(WindowDescriptions, DerivedDescriptionChangesItsBasesComponentsOneByOne) {
    std::unique_ptr<TF_TestDerived> w(ui::Application::instance().createForm<TF_TestDerived>());
    // The base's description comes first, so that the derived one finds the components it changes.
    EXPECT_EQ(w->descriptionNames(),
              (QStringList{QStringLiteral("F_TestBase"), QStringLiteral("F_TestDerived")}));
    EXPECT_EQ(w->caption(), QStringLiteral("Derived"));
    EXPECT_EQ(w->size(), QSize(300, 200)); // from the base
    EXPECT_EQ(w->Button1->caption(), QStringLiteral("&Go"));
    EXPECT_EQ(w->Button1->width(), 60); // untouched properties stay
    EXPECT_TRUE(w->Memo1->isHidden());
    EXPECT_EQ(w->Edit2->parentWidget(), w->Top.get());
    // The position is relative to the parent, which is Top here and not the window.
    EXPECT_EQ(w->Edit2->pos(), QPoint(100, 4));
    EXPECT_EQ(w->Label1->parentWidget(), w->Client.get());
    EXPECT_EQ(w->Label1->caption(), QStringLiteral("Nome"));
    // Names are kept and found in any letter case.
    EXPECT_EQ(w->findComponent(QStringLiteral("EDIT1")), w->Edit1.get());
    // Two descriptions were applied, yet the create handler ran once.
    EXPECT_EQ(w->log, QStringList{QStringLiteral("FormCreate")});

    // Docking follows the descriptions: top and bottom strips, the client panel between them.
    EXPECT_EQ(w->Top->geometry(), QRect(0, 0, 300, 30));
    // The window is 300 x 200: Top takes 30 and Bottom 20, so Bottom starts at 180 and the client
    // panel keeps 200 - 30 - 20 = 150.
    EXPECT_EQ(w->Bottom->geometry(), QRect(0, 180, 300, 20));
    EXPECT_EQ(w->Client->geometry(), QRect(0, 30, 300, 150));
    // Qt holds back the resize event of a hidden widget until it is shown, so the window must be
    // visible before docking can react to resize at once.
    showActive(w.get());
    w->resize(400, 260);
    // The strip keeps its height and follows the lower edge: 260 - 20 = 240, over the new width of
    // 400.
    EXPECT_EQ(w->Bottom->geometry(), QRect(0, 240, 400, 20));
}

TEST_F(WindowDescriptions, HandlerNamesBindToTheMostDerivedClass) {
    std::unique_ptr<TF_TestBase> base(ui::Application::instance().createForm<TF_TestBase>());
    std::unique_ptr<TF_TestDerived> derived(ui::Application::instance().createForm<TF_TestDerived>());
    QTest::mouseClick(base->Button1.get(), Qt::LeftButton);
    QTest::mouseClick(derived->Button1.get(), Qt::LeftButton);
    // trigger() fires the menu item's action without opening a menu.
    base->Item1->trigger();
    derived->Item1->trigger();
    EXPECT_TRUE(base->log.contains(QStringLiteral("base Button1Click")));
    EXPECT_TRUE(base->log.contains(QStringLiteral("Item1Click")));
    EXPECT_TRUE(derived->log.contains(QStringLiteral("derived Button1Click")));
    // The derived handler replaces the base's; it does not run in addition to it.
    EXPECT_FALSE(derived->log.contains(QStringLiteral("base Button1Click")));
    EXPECT_TRUE(derived->log.contains(QStringLiteral("OtherClick")));
    // In the derived window Item1 ends up on another handler, so OtherClick is logged instead.
    EXPECT_FALSE(derived->log.contains(QStringLiteral("Item1Click")));
}

// Each case creates a window whose description or published members are at fault. The whole
// message is compared, including the description name and, where there is one, the line.
TEST_F(WindowDescriptions, FaultsStopCreationAndFreeTheWindow) {
    using Create = std::function<void()>;
    auto& app = ui::Application::instance();
    const struct {
        Create create;
        const char* message;
    } cases[] = {
        {[&] { app.createForm<test::TF_TestNoHandler>(); },
         "F_TestNoHandler.window:3: TF_TestNoHandler has no handler 'Missing'"},
        {[&] { app.createForm<test::TF_TestWrongShape>(); },
         "F_TestWrongShape.window:2: handler 'Clicked' does not take the parameters of OnKeyPress"},
        {[&] { app.createForm<test::TF_TestBadProperty>(); },
         "F_TestBadProperty.window:3: unknown property 'Captoin' of a Panel"},
        {[&] { app.createForm<test::TF_TestBadKind>(); },
         "F_TestBadKind.window:2: unknown kind of component 'Gizmo'"},
        {[&] { app.createForm<test::TF_TestBadBase>(); },
         "F_TestBadBase.window:1: base description 'F_Nowhere' not found"},
        {[&] { app.createForm<test::TF_TestChangeMissing>(); },
         "F_TestChangeMissing.window:2: no component 'Nope' to change"},
        {[&] { app.createForm<test::TF_TestPublishesMissing>(); },
         "F_TestPlain: TF_TestPublishesMissing publishes 'Absent', which no description creates"},
        {[&] { app.createForm<test::TF_TestPublishesWrongClass>(); },
         "F_TestPlain: 'P' is a kestu::ui::Panel, not a kestu::ui::Edit"},
        {[&] { app.createForm<test::TestWithoutDescription>(); },
         "TestWithoutDescription: no window description for this class or its bases"},
    };
    QWidget* owner = app.ownerWindow();
    // The forms under the owner window are counted before and after all cases. The test itself
    // sends no deferred deletes in between, so a window left behind by a failed creation shows up
    // as a higher count.
    const auto before = owner->findChildren<ui::Form*>().size();
    for (const auto& c : cases) {
        try {
            c.create();
            // Records the failure without leaving the loop, so the remaining cases still run. An
            // exception of another type is not caught here and ends the test.
            ADD_FAILURE() << "created despite: " << c.message;
        } catch (const ui::DescriptionError& e) {
            EXPECT_EQ(std::string(e.what()), c.message);
        }
    }
    EXPECT_EQ(owner->findChildren<ui::Form*>().size(), before);
}

} // namespace
