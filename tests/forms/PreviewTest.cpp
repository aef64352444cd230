// The preview window as a person uses it, offscreen: the report is produced as the window opens,
// the page box's keys page and scroll, the zoom list, printing, the menu's shortcuts, and the
// window's release after Preview.

#include "PagedReport.h"

#include "lookup/LookupDriver.h"
#include "platform/ui/GuiTest.h"

#include "forms/TF_Preview.h"
#include "forms/TF_Print_Form5.h"
#include "platform/report/Engine.h"
#include "platform/ui/Beep.h"
#include "platform/ui/ScriptedDialogs.h"

#include <QPrinter>
#include <QProcess>
#include <QRegularExpression>
#include <QStyleOption>
#include <QTemporaryDir>

using namespace kestu;
using forms::F_Preview;
using forms::TF_Preview;
using report::Viewer;
using test::LookupDriver;

namespace {

// What poppler's tools read of a PDF file: its page count and its text.
QString pdfTool(const QString& tool, const QStringList& arguments) {
    QProcess process;
    process.start(tool, arguments);
    process.waitForFinished();
    return QString::fromUtf8(process.readAllStandardOutput());
}
int pdfPages(const QString& path) {
    static const QRegularExpression pages(QStringLiteral("Pages:\\s+(\\d+)"));
    return pages.match(pdfTool(QStringLiteral("pdfinfo"), {path})).captured(1).toInt();
}

class Preview : public test::GuiTest {
protected:
    void SetUp() override {
        GuiTest::SetUp();
        printWindow.reset(ui::Application::instance().createForm<forms::TF_Print_Form5>());
    }
    void TearDown() override {
        printWindow.reset();
        GuiTest::TearDown();
    }

    // Opens the report in the preview through the print window base and runs the steps in it;
    // Escape closes it afterwards when the steps leave it open.
    void preview(const std::function<void(TF_Preview*)>& steps) {
        bool ran = false;
        LookupDriver::whenShown([&](ui::Form* shown) {
            auto* w = qobject_cast<TF_Preview*>(shown);
            ASSERT_TRUE(w);
            ran = true;
            steps(w);
            if (w->isVisible())
                key(w, Qt::Key_Escape);
        });
        printWindow->Preview(nullptr, paged.report);
        EXPECT_TRUE(ran);
    }
    // A key as the window system delivers it to the window with the focus.
    static void key(QWidget* w, Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
        QTest::keyClick(w->windowHandle(), key, modifiers);
    }
    static void type(QWidget* w, const QString& text) {
        for (const QChar c : text)
            QTest::keyClick(w->windowHandle(), c.toLatin1());
    }

    test::PagedReport paged{5};
    std::unique_ptr<forms::TF_Print_Form5> printWindow;
};

// Whether a control draws its focus mark: it has the focus, and its window was last driven from
// the keyboard.
bool showsFocusMark(QWidget* control) {
    QStyleOption option;
    option.initFrom(control);
    return (option.state & QStyle::State_HasFocus) && (option.state & QStyle::State_KeyboardFocusChange);
}

TEST_F(Preview, OpeningProducesTheReportOnceAndShowsItsFirstPage) {
    preview([&](TF_Preview* w) {
        EXPECT_EQ(w->caption(), QStringLiteral("Visualização"));
        EXPECT_TRUE(w->windowState() & Qt::WindowMaximized);
        EXPECT_TRUE(w->executed());
        EXPECT_EQ(paged.renderings, 1);
        EXPECT_EQ(w->focusWidget(), w->NumEdit1.get());
        EXPECT_EQ(w->ppViewer1->pageCount(), 5);
        EXPECT_EQ(w->ppViewer1->absolutePageNo(), 1);
        EXPECT_EQ(w->NumEdit1->value(), 1);
        EXPECT_EQ(w->L_Status->caption(), QStringLiteral("Página 1 de 5"));
        EXPECT_EQ(w->AdrockComboBox1->currentText(), QStringLiteral("Largura da Página"));
        EXPECT_EQ(w->ppViewer1->zoomSetting(), Viewer::ZoomSetting::PageWidth);

        // Focus to the zoom list and back to the page box: nothing is produced again. Moved there
        // from the keyboard, each shows its focus mark.
        key(w, Qt::Key_Z, Qt::ControlModifier);
        EXPECT_EQ(w->focusWidget(), w->AdrockComboBox1.get());
        EXPECT_TRUE(showsFocusMark(w->AdrockComboBox1));
        key(w, Qt::Key_G, Qt::ControlModifier);
        EXPECT_EQ(w->focusWidget(), w->NumEdit1.get());
        EXPECT_TRUE(showsFocusMark(w->NumEdit1));
        key(w, Qt::Key_Tab);
        key(w, Qt::Key_Tab);
        EXPECT_EQ(w->focusWidget(), w->NumEdit1.get())
            << "only the page box and the zoom list take the focus";
        EXPECT_EQ(paged.renderings, 1);

        // The glyph buttons page.
        QTest::mouseClick(w->SpeedButton6, Qt::LeftButton);
        EXPECT_EQ(w->ppViewer1->absolutePageNo(), 5);
        QTest::mouseClick(w->SpeedButton4, Qt::LeftButton);
        EXPECT_EQ(w->ppViewer1->absolutePageNo(), 4);
        QTest::mouseClick(w->SpeedButton3, Qt::LeftButton);
        EXPECT_EQ(w->ppViewer1->absolutePageNo(), 1);
        QTest::mouseClick(w->SpeedButton5, Qt::LeftButton);
        EXPECT_EQ(w->ppViewer1->absolutePageNo(), 2);
        EXPECT_EQ(w->NumEdit1->value(), 2);
        EXPECT_EQ(w->L_Status->caption(), QStringLiteral("Página 2 de 5"));
    });
    // Escape closed it; the window goes once control is back in the event loop.
    EXPECT_TRUE(F_Preview);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_FALSE(F_Preview);
    EXPECT_TRUE(reported.isEmpty()) << reported.join(u'\n').toStdString();
}

TEST_F(Preview, AReportThatFailsReachesTheApplicationAndTheWindowStaysUsable) {
    paged.report.setBeforePrint([](report::Report&) { throw report::RenderError("Report paged: no data"); });
    preview([&](TF_Preview* w) {
        EXPECT_EQ(reported, QStringList{QStringLiteral("Report paged: no data")});
        EXPECT_FALSE(w->executed());
        EXPECT_EQ(w->ppViewer1->pageCount(), 0);
        key(w, Qt::Key_End, Qt::ControlModifier);
        key(w, Qt::Key_PageDown);
        EXPECT_EQ(w->ppViewer1->absolutePageNo(), 0);
        // Not produced yet: the next time the page box takes the focus it tries again.
        key(w, Qt::Key_Z, Qt::ControlModifier);
        key(w, Qt::Key_G, Qt::ControlModifier);
        EXPECT_EQ(reported.size(), 2);
        EXPECT_TRUE(w->isVisible());
    });
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_FALSE(F_Preview);
}

TEST_F(Preview, PageBoxGoesToTheTypedPageAndItsEnterIsRefused) {
    preview([&](TF_Preview* w) {
        type(w, QStringLiteral("3"));
        const int beeps = ui::beepCount();
        key(w, Qt::Key_Return);
        EXPECT_EQ(w->ppViewer1->absolutePageNo(), 3);
        EXPECT_EQ(w->NumEdit1->value(), 3);
        EXPECT_EQ(ui::beepCount() - beeps, 1) << "the page box's key filter refuses Enter";
        EXPECT_TRUE(w->isVisible());

        // A number beyond the pages shows the last one, and the box follows.
        w->NumEdit1->selectAll();
        type(w, QStringLiteral("77"));
        key(w, Qt::Key_Return);
        EXPECT_EQ(w->ppViewer1->absolutePageNo(), 5);
        EXPECT_EQ(w->NumEdit1->value(), 5);

        // Too large for 32 bits (pasted: the box is too narrow to type it): the conversion error
        // reaches the application's handler and the window stays.
        w->NumEdit1->setText(QStringLiteral("99999999999"));
        key(w, Qt::Key_Return);
        EXPECT_EQ(reported, QStringList{QStringLiteral("'99999999999' não é um valor inteiro válido")});
        EXPECT_TRUE(w->isVisible());
        EXPECT_EQ(w->ppViewer1->absolutePageNo(), 5);
        reported.clear();
        // Leaving the box raises it too.
        key(w, Qt::Key_Tab);
        EXPECT_EQ(reported.size(), 1);
        EXPECT_TRUE(w->isVisible());
    });
}

TEST_F(Preview, KeysPageAndScroll) {
    preview([&](TF_Preview* w) {
        Viewer& viewer = *w->ppViewer1;
        report::ViewerScrollBar& vertical = viewer.verticalBar();
        report::ViewerScrollBar& horizontal = viewer.horizontalBar();
        const int bottom = vertical.range() - viewer.clientHeight();
        ASSERT_GT(bottom, 10 * vertical.increment()) << "at page width an A4 page is taller than the viewer";

        key(w, Qt::Key_End, Qt::ControlModifier);
        EXPECT_EQ(viewer.absolutePageNo(), 5);
        key(w, Qt::Key_Home, Qt::ControlModifier);
        EXPECT_EQ(viewer.absolutePageNo(), 1);

        // Arrows step by the increment.
        key(w, Qt::Key_Down);
        key(w, Qt::Key_Down);
        EXPECT_EQ(vertical.position(), 2 * vertical.increment());
        key(w, Qt::Key_Up);
        EXPECT_EQ(vertical.position(), vertical.increment());

        // Page Down inside a page scrolls ten steps; at the bottom it shows the top of the next page.
        key(w, Qt::Key_PageDown);
        EXPECT_EQ(vertical.position(), 11 * vertical.increment());
        key(w, Qt::Key_End);
        EXPECT_EQ(vertical.position(), bottom);
        EXPECT_EQ(viewer.absolutePageNo(), 1);
        key(w, Qt::Key_PageDown);
        EXPECT_EQ(viewer.absolutePageNo(), 2);
        EXPECT_EQ(vertical.position(), 0);
        // Page Up at the top shows the bottom of the prior page; inside a page it scrolls.
        key(w, Qt::Key_PageUp);
        EXPECT_EQ(viewer.absolutePageNo(), 1);
        EXPECT_EQ(vertical.position(), bottom);
        key(w, Qt::Key_PageUp);
        EXPECT_EQ(vertical.position(), bottom - 10 * vertical.increment());
        EXPECT_EQ(viewer.absolutePageNo(), 1);

        // Home without exactly Ctrl only scrolls to the top.
        key(w, Qt::Key_End, Qt::ControlModifier);
        key(w, Qt::Key_Down);
        key(w, Qt::Key_Home, Qt::ShiftModifier | Qt::ControlModifier);
        EXPECT_EQ(viewer.absolutePageNo(), 5);
        EXPECT_EQ(vertical.position(), 0);
        key(w, Qt::Key_End, Qt::ShiftModifier | Qt::ControlModifier);
        EXPECT_EQ(viewer.absolutePageNo(), 5);
        EXPECT_EQ(vertical.position(), bottom);
        // Page Down on the last page's bottom stays there.
        key(w, Qt::Key_PageDown);
        EXPECT_EQ(viewer.absolutePageNo(), 5);
        EXPECT_EQ(vertical.position(), 0);

        // At page width nothing scrolls sideways; at 150 % the arrows do.
        key(w, Qt::Key_Right);
        EXPECT_EQ(horizontal.position(), 0);
        w->AdrockComboBox1->setCurrentIndex(8);
        key(w, Qt::Key_Right);
        key(w, Qt::Key_Right);
        EXPECT_EQ(horizontal.position(), 2 * horizontal.increment());
        key(w, Qt::Key_Left);
        EXPECT_EQ(horizontal.position(), horizontal.increment());
    });
}

TEST_F(Preview, ZoomListSetsTheViewer) {
    preview([&](TF_Preview* w) {
        Viewer& viewer = *w->ppViewer1;
        const double width = viewer.pixelsPerMm();
        EXPECT_NEAR(210 * width, viewer.clientWidth() - 2 * viewer.deadSpace(), 1);

        const auto choose = [&](int index) {
            key(w, Qt::Key_Z, Qt::ControlModifier);
            w->AdrockComboBox1->setCurrentIndex(index);
            // Choosing gives the focus back to the page box.
            EXPECT_EQ(w->focusWidget(), w->NumEdit1.get());
            return viewer.pixelsPerMm();
        };
        const double normal = choose(2);
        EXPECT_EQ(viewer.zoomSetting(), Viewer::ZoomSetting::Percentage);
        EXPECT_EQ(choose(7), normal) << "\"Tamanho Normal\" and \"100%\" are one zoom";
        EXPECT_NEAR(normal, viewer.logicalDpiX() / 25.4, 1e-9);
        EXPECT_NEAR(choose(8), 1.5 * normal, 1e-9);
        EXPECT_NEAR(choose(3), 0.1 * normal, 1e-9);
        const double whole = choose(1);
        EXPECT_EQ(viewer.zoomSetting(), Viewer::ZoomSetting::WholePage);
        EXPECT_LE(297 * whole + 2 * viewer.deadSpace(), viewer.clientHeight() + 1);
        // A whole page has nothing to scroll: Page Down goes on to the next page.
        key(w, Qt::Key_PageDown);
        EXPECT_EQ(viewer.absolutePageNo(), 2);
        EXPECT_EQ(choose(0), width);
        EXPECT_EQ(paged.renderings, 1);
    });
}

TEST_F(Preview, MenuShortcutsPrintAndClose) {
    QTemporaryDir dir;
    const QString printed = dir.filePath(QStringLiteral("printed.pdf"));
    ui::ScriptedDialogs dialogs;
    dialogs.confirmPrinter([&](QPrinter& printer) {
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(printed);
    });
    preview([&](TF_Preview* w) {
        key(w, Qt::Key_P, Qt::ControlModifier);
        EXPECT_EQ(paged.renderings, 2) << "printing renders the report again";
        EXPECT_TRUE(w->isVisible());
        key(w, Qt::Key_Escape);
        EXPECT_FALSE(w->isVisible());
    });
    ASSERT_EQ(dialogs.shown().size(), 1);
    EXPECT_EQ(dialogs.shown()[0].printer, &ui::Application::instance().printer());
    ASSERT_EQ(pdfPages(printed), 5);
    EXPECT_TRUE(pdfTool(QStringLiteral("pdftotext"),
                        {QStringLiteral("-f"), QStringLiteral("5"), printed, QStringLiteral("-")})
                    .contains(QStringLiteral("Linha 125")));

    // A cancelled printer dialog prints nothing.
    QFile::remove(printed);
    dialogs.cancelPrinter();
    preview([&](TF_Preview* w) { QTest::mouseClick(w->B_Imprime, Qt::LeftButton); });
    EXPECT_FALSE(QFile::exists(printed));
    EXPECT_TRUE(reported.isEmpty()) << reported.join(u'\n').toStdString();
}

} // namespace
