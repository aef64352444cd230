/*
 * Runs the preview window around the viewer, with the page box as its centre. Execute attaches the
 * report and opens the window; the first entry into the page box produces the pages, and Executed
 * remembers that until the next FormShow. Page changes in the viewer are written back to the box,
 * while leaving the box or pressing Enter in it sends the viewer to the page it holds. Most
 * scrolling keys are handled in the box too, so the zoom list returns the focus there.
 */
#include "TF_Preview.h"

#include "ConvertError.h"

#include "platform/ui/Cursors.h"
#include "platform/ui/Keys.h"

#include <QKeyEvent>
#include <QSignalBlocker>
#include <charconv>

namespace kestu::forms {

QPointer<TF_Preview> F_Preview;

namespace {

// What each item of the zoom list sets on the viewer, in the list's order.
struct ZoomItem {
    const char16_t* text;
    report::Viewer::ZoomSetting setting;
    int percentage;
};
// Items are found by their text, so each text must equal the list's entry exactly. The percentage
// is read only for Percentage items; the 0 of the first two is a filler.
constexpr ZoomItem zoomItems[] = {
    {u"Largura da Página", report::Viewer::ZoomSetting::PageWidth, 0},
    {u"Página Inteira", report::Viewer::ZoomSetting::WholePage, 0},
    {u"Tamanho Normal", report::Viewer::ZoomSetting::Percentage, 100},
    {u"10%", report::Viewer::ZoomSetting::Percentage, 10},
    {u"25%", report::Viewer::ZoomSetting::Percentage, 25},
    {u"50%", report::Viewer::ZoomSetting::Percentage, 50},
    {u"75%", report::Viewer::ZoomSetting::Percentage, 75},
    {u"100%", report::Viewer::ZoomSetting::Percentage, 100},
    {u"150%", report::Viewer::ZoomSetting::Percentage, 150},
};

// The shortest decimal text that reads back as the value ("3", "12345678901", "1e+20").
QString shortestText(long double value) {
    // The shortest form of a long double is far below 64 characters, so the conversion cannot run
    // out of room.
    char buffer[64];
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
    // to_chars writes no terminating null, so the length comes from the end pointer.
    return QString::fromLatin1(buffer, result.ptr - buffer);
}

} // namespace

TF_Preview::TF_Preview(QWidget* owner)
    : ui::Form(owner) {}

TF_Preview::~TF_Preview() = default;

void TF_Preview::showEvent(QShowEvent* event) {
    ui::Form::showEvent(event);
    // Qt keeps one installation per filter object, so showing the window again does not make the
    // filter run twice.
    NumEdit1->installEventFilter(this);
    AdrockComboBox1->installEventFilter(this);
}

bool TF_Preview::eventFilter(QObject* watched, QEvent* event) {
    // The menu's keys belong to the window: Ctrl+Z is the zoom list's, not the page box's undo.
    if (event->type() == QEvent::ShortcutOverride) {
        const QKeySequence pressed(static_cast<QKeyEvent*>(event)->keyCombination());
        for (const QAction* item : PopupMenu1->actions()) {
            if (item->isEnabled() && !item->shortcut().isEmpty() &&
                item->shortcut().matches(pressed) == QKeySequence::ExactMatch) {
                // An ignored override lets Qt go on to treat the key as a shortcut. Returning true
                // keeps the event from the box, which could otherwise accept it and use the key
                // for editing.
                event->ignore();
                return true;
            }
        }
    }
    return ui::Form::eventFilter(watched, event);
}

void TF_Preview::Execute(report::Report& report) {
    // The report must be attached first, because the pages are produced while the modal window is
    // running.
    ppViewer1->setReport(&report);
    showModal();
}

void TF_Preview::FormShow(QObject*) {
    Executed = false;
    // Set in code, so the viewer keeps its page-width setting.
    const QSignalBlocker quiet(AdrockComboBox1.get());
    AdrockComboBox1->setCurrentIndex(0);
}

void TF_Preview::NumEdit1Enter(QObject*) {
    if (Executed)
        return;
    const ui::ScreenCursor hourglass(Qt::WaitCursor);
    ppViewer1->produce();
    // Set only after success: if producing throws, the next entry into the box tries again.
    Executed = true;
}

void TF_Preview::NumEdit1Exit(QObject*) {
    // Going through text makes toInt reject whatever is not a whole 32-bit number: 3 gives "3" and
    // passes, while 3.5 and 12345678901 are refused before the viewer moves.
    const QString text = shortestText(NumEdit1->value());
    bool ok = false;
    const int page = text.toInt(&ok);
    if (!ok)
        throw ConvertError::notAnInteger(text);
    ppViewer1->gotoPage(page);
}

void TF_Preview::NumEdit1KeyDown(QObject* Sender, int& Key, Qt::KeyboardModifiers Shift) {
    report::ViewerScrollBar& vertical = ppViewer1->verticalBar();
    report::ViewerScrollBar& horizontal = ppViewer1->horizontalBar();
    // The scroll position that shows the end of the page: a range of 1200 in a client height of
    // 800 gives 400. It is a function because changing the page can change the range.
    const auto bottom = [&] {
        return vertical.range() - ppViewer1->clientHeight();
    };
    // Other modifier bits, such as the keypad's, are masked out. Ctrl+Shift+Home therefore counts
    // as plain Home.
    const bool ctrlOnly =
        (Shift & (Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier)) ==
        Qt::ControlModifier;
    // The key stays as it is: the page box handles it afterwards.
    switch (Key) {
    case ui::VirtualKey::Return:
        NumEdit1Exit(Sender);
        break;
    case ui::VirtualKey::Prior:
        // Scrolls up ten steps within the page: with an increment of 5, position 120 becomes 70.
        // From the top it goes to the end of the prior page, so reading backwards stays
        // continuous.
        if (vertical.position() != 0) {
            vertical.setPosition(vertical.position() - 10 * vertical.increment());
        } else {
            ppViewer1->priorPage();
            vertical.setPosition(bottom());
        }
        break;
    case ui::VirtualKey::Next:
        // The mirror of the case above: at the end of the page it continues at the top of the next
        // one.
        if (vertical.position() != bottom()) {
            vertical.setPosition(vertical.position() + 10 * vertical.increment());
        } else {
            ppViewer1->nextPage();
            vertical.setPosition(0);
        }
        break;
    case ui::VirtualKey::Home:
        if (ctrlOnly)
            ppViewer1->firstPage();
        else
            vertical.setPosition(0);
        break;
    case ui::VirtualKey::End:
        if (ctrlOnly)
            ppViewer1->lastPage();
        else
            vertical.setPosition(bottom());
        break;
    case ui::VirtualKey::Left:
        horizontal.setPosition(horizontal.position() - horizontal.increment());
        break;
    case ui::VirtualKey::Right:
        horizontal.setPosition(horizontal.position() + horizontal.increment());
        break;
    case ui::VirtualKey::Up:
        vertical.setPosition(vertical.position() - vertical.increment());
        break;
    case ui::VirtualKey::Down:
        vertical.setPosition(vertical.position() + vertical.increment());
        break;
    default:
        break;
    }
}

void TF_Preview::ppViewer1PageChange(QObject*) {
    // Without this, leaving the box after paging with the buttons would jump back to the number it
    // held before.
    NumEdit1->setValue(ppViewer1->absolutePageNo());
}

void TF_Preview::ppViewer1StatusChange(QObject*) {
    L_Status->setCaption(ppViewer1->status());
}

void TF_Preview::AdrockComboBox1Change(QObject*) {
    const QString chosen = AdrockComboBox1->currentText();
    for (const ZoomItem& item : zoomItems) {
        if (chosen != QStringView(item.text))
            continue;
        // Setting a percentage also switches the viewer to the Percentage setting, so no second
        // call is needed.
        if (item.setting == report::Viewer::ZoomSetting::Percentage)
            ppViewer1->setZoomPercentage(item.percentage);
        else
            ppViewer1->setZoomSetting(item.setting);
        break;
    }
    // The paging keys are handled by the page box, so they work again right after a zoom choice.
    setActiveControl(NumEdit1);
}

void TF_Preview::SpeedButton3Click(QObject*) {
    ppViewer1->firstPage();
}

void TF_Preview::SpeedButton4Click(QObject*) {
    ppViewer1->priorPage();
}

void TF_Preview::SpeedButton5Click(QObject*) {
    ppViewer1->nextPage();
}

void TF_Preview::SpeedButton6Click(QObject*) {
    ppViewer1->lastPage();
}

void TF_Preview::B_ImprimeClick(QObject*) {
    ppViewer1->print();
}

void TF_Preview::B_SairClick(QObject*) {
    close();
}

void TF_Preview::Imprime1Click(QObject*) {
    // Going through the button keeps the menu item and the button on one path.
    B_Imprime->performClick();
}

void TF_Preview::Irparapgina1Click(QObject*) {
    setActiveControl(NumEdit1, Qt::ShortcutFocusReason);
}

void TF_Preview::Zoom1Click(QObject*) {
    // When the page box had the focus, its exit step runs first and may move the viewer to the
    // typed page.
    setActiveControl(AdrockComboBox1, Qt::ShortcutFocusReason);
}

void TF_Preview::Sair1Click(QObject*) {
    B_Sair->performClick();
}

} // namespace kestu::forms
