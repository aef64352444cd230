#include "TextRecorder.h"

#include "platform/ui/GuiTest.h"

#include "platform/ui/controls/TNumEdit.h"

#include "platform/i18n/FormatSettings.h"
#include "platform/ui/Beep.h"

#include <QLineEdit>
#include <QMenu>
#include <QVBoxLayout>

using namespace kestu;
using forms::TNumEdit;

namespace {

// Receives the control's exit and out-of-range events.
class Probe : public QObject {
    Q_OBJECT
public:
    int exits = 0;
    int outOfRange = 0;
public slots:
    void Exited(QObject*) { ++exits; }
    void OutOfRange(QObject*) { ++outOfRange; }
};

// The examples use a comma decimal separator and a point thousands separator.
class NumEdit : public test::GuiTest {
protected:
    void SetUp() override {
        GuiTest::SetUp();
        saved = i18n::FormatSettings::current();
        i18n::FormatSettings::current().decimalSeparator = u',';
        i18n::FormatSettings::current().thousandSeparator = u'.';
        window = std::make_unique<QWidget>();
        auto* layout = new QVBoxLayout(window.get());
        edit = new TNumEdit(window.get());
        edit->setObjectName(QStringLiteral("NumEdit1"));
        other = new QLineEdit(window.get());
        layout->addWidget(edit);
        layout->addWidget(other);
        window->resize(240, 80);
        showActive(window.get());
        edit->setHandler("OnExit", ui::Handler::find(&probe, "Exited", ui::EventShape::Notify));
    }
    void TearDown() override {
        window.reset();
        i18n::FormatSettings::current() = saved;
        GuiTest::TearDown();
    }

    // Types keys: '\b' is backspace, '\r' Enter, '^' Ctrl+C; a capital letter is that letter with
    // Ctrl, '@' followed by a character is Alt and that character; anything else its character.
    void type(const QString& keys) {
        bool alt = false;
        for (const QChar c : keys) {
            if (alt) {
                QTest::keyClick(edit, c.toLatin1(), Qt::AltModifier);
                alt = false;
            } else if (c == u'@')
                alt = true;
            else if (c >= u'A' && c <= u'Z')
                QTest::keyClick(edit, Qt::Key(Qt::Key_A + (c.unicode() - u'A')), Qt::ControlModifier);
            else if (c == u'\b')
                QTest::keyClick(edit, Qt::Key_Backspace);
            else if (c == u'\r')
                QTest::keyClick(edit, Qt::Key_Return);
            else if (c == u'^')
                QTest::keyClick(edit, Qt::Key_C, Qt::ControlModifier);
            else
                QTest::keyClick(edit, c.toLatin1());
        }
    }

    i18n::FormatSettings saved;
    std::unique_ptr<QWidget> window;
    TNumEdit* edit = nullptr;
    QLineEdit* other = nullptr;
    Probe probe;
};

TEST_F(NumEdit, KeyFilterKeepsAWellFormedNumber) {
    const struct {
        const char* name;
        const char* text;
        int decimals;
        int caret;
        bool selectAll;
        const char* keys;
        const char* result;
        int resultCaret; // -1: not checked
        int beeps;
    } cases[] = {
        {"digits then a full decimal part", "", 2, 0, false, "123,456", "123,45", 6, 1},
        {"a digit inside a full decimal part replaces the last", "123,45", 2, 5, false, "7", "123,47", 6, 0},
        {"a separator cuts the digits behind it to the decimals", "12345", 2, 2, false, ",", "12,34", 3, 0},
        {"a second separator jumps behind the first", "12,34", 2, 1, false, ".", "12,34", 3, 0},
        {"a point types the decimal separator", "12", 2, 2, false, ".", "12,", 3, 0},
        {"minus puts the sign in front, caret on the same digit", "5", 2, 0, false, "-", "-5", 1, 0},
        {"minus again takes it away", "-5", 2, 1, false, "-", "5", 0, 0},
        {"minus on zero does nothing", "0", 2, 1, false, "-", "0", 1, 0},
        {"minus over the whole text is typed", "12", 2, 0, true, "-", "-", 1, 0},
        {"nothing in front of the minus sign", "-5", 2, 0, false, "1", "-5", 0, 1},
        {"nothing in front of a minus sign alone", "-", 2, 0, false, "1,", "-", 0, 2},
        {"no separator without decimals", "12", 0, 2, false, ",.", "12", 2, 2},
        {"backspace in a full decimal part", "1,23", 2, 3, false, "\b", "1,3", 2, 0},
        {"Enter and letters are refused", "1", 2, 1, false, "\ra", "1", 1, 2},
        {"copy leaves a full decimal part alone", "1,23", 2, 3, false, "^", "1,23", 3, 0},
        // Of the control characters only copy, paste, cut and backspace pass: undo, select-all,
        // the other Ctrl letters and Alt characters are refused and leave the text as it was.
        {"Ctrl+Z does not undo", "1,2", 2, 3, false, "5Z", "1,25", 4, 1},
        {"Ctrl+A, Ctrl+Y, Ctrl+K, Ctrl+E are refused", "12", 2, 1, false, "AYKE", "12", 1, 4},
        {"Ctrl+H is a backspace", "12", 2, 2, false, "H", "1", 1, 0},
        {"Alt with a digit types nothing", "12", 2, 2, false, "@3", "12", 2, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        edit->setFocus();
        edit->setDecimals(quint8(c.decimals));
        edit->setText(QString::fromUtf8(c.text));
        if (c.selectAll)
            edit->selectAll();
        else
            edit->setCursorPosition(c.caret);
        const int beeps = ui::beepCount();
        type(QString::fromUtf8(c.keys));
        EXPECT_EQ(edit->text(), QString::fromUtf8(c.result));
        if (c.resultCaret >= 0) {
            EXPECT_EQ(edit->cursorPosition(), c.resultCaret);
        }
        EXPECT_EQ(ui::beepCount() - beeps, c.beeps);
    }
}

// The edit box's menu names a key beside an entry only where the key filter lets the key through:
// Ctrl+A (select all) and Ctrl+Z (undo) are refused above, so their entries are for the mouse.
TEST_F(NumEdit, TheContextMenuOffersOnlyTheKeysTheFieldTakes) {
    edit->setText(QStringLiteral("12"));
    const std::unique_ptr<QMenu> menu(edit->contextMenu());
    QStringList keys;
    for (const QAction* action : menu->actions())
        if (action->text().contains(u'\t'))
            keys << action->text().section(u'\t', 1);
    EXPECT_EQ(keys, (QStringList{QKeySequence(QKeySequence::Cut).toString(QKeySequence::NativeText),
                                 QKeySequence(QKeySequence::Copy).toString(QKeySequence::NativeText),
                                 QKeySequence(QKeySequence::Paste).toString(QKeySequence::NativeText)}));
    // The entries are all there.
    EXPECT_EQ(menu->actions().size(),
              std::unique_ptr<QMenu>(edit->createStandardContextMenu())->actions().size());
}

// A separator typed over a selected minus sign replaces it; the cut to the decimals never puts the
// separator in front of the sign (",-1" once came out of "-122").
TEST_F(NumEdit, ASeparatorTypesOverASelection) {
    edit->setFocus();
    edit->setDecimals(2);
    edit->setText(QStringLiteral("-122"));
    edit->setSelection(0, 1);
    type(QStringLiteral(","));
    EXPECT_EQ(edit->text(), QStringLiteral(",12"));
}

TEST_F(NumEdit, ValueIsReadFromTheTextEachTime) {
    const struct {
        const char* text;
        double value;
    } cases[] = {
        {"1.234,50", 1234.5}, {"-0,5", -0.5}, {"", 0},   {"-", 0},    {"1,2,3", 1.23},
        {"abc", 0},           {"--5", -5},    {"5-", 5}, {"12,", 12}, {"NumEdit1", 0},
    };
    for (const auto& c : cases) {
        edit->setText(QString::fromUtf8(c.text));
        EXPECT_DOUBLE_EQ(edit->value(), c.value) << c.text;
    }
}

// Values are extended precision: 18 significant digits read, format and paint exactly; a value
// with more integer digits than that is written in scientific form.
TEST_F(NumEdit, EighteenSignificantDigitsSurviveReadingFormattingAndPainting) {
    const struct {
        const char* typed;
        int decimals;
        long double value;
        const char* fixed;
        const char* painted;
    } cases[] = {
        {"123456789012345678", 0, 123456789012345678.0L, "123456789012345678", "123.456.789.012.345.678"},
        {"-999999999999999999", 0, -999999999999999999.0L, "-999999999999999999", "-999.999.999.999.999.999"},
        {"1234567890123456,78", 2, 1234567890123456.78L, "1234567890123456,78", "1.234.567.890.123.456,78"},
        {"0,123456789012345678", 18, 0.123456789012345678L, "0,123456789012345678", "0,123456789012345678"},
        {"0,005", 2, 0.005L, "0,01", "0,01"},
        {"-0,001", 2, -0.001L, "0,00", "0,00"},
    };
    other->setFocus();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.typed);
        edit->setDecimals(quint8(c.decimals));
        edit->setText(QString::fromUtf8(c.typed));
        EXPECT_EQ(edit->value(), c.value);
        EXPECT_EQ(edit->fixedText(edit->value()), QString::fromUtf8(c.fixed));
        test::TextRecorder recorder(edit->size());
        edit->render(&recorder);
        ASSERT_EQ(recorder.texts().size(), 1);
        EXPECT_EQ(recorder.texts()[0].text, QString::fromUtf8(c.painted));
    }
    // Beyond 18 integer digits: scientific form, never a run of made-up digits.
    edit->setDecimals(2);
    edit->setValue(1e20L);
    EXPECT_EQ(edit->text(), QStringLiteral("1E20"));
    edit->setValue(-1.5e21L);
    EXPECT_EQ(edit->text(), QStringLiteral("-1,5E21"));
    edit->setValue(999999999999999999.0L);
    EXPECT_EQ(edit->text(), QStringLiteral("999999999999999999,00"));
}

TEST_F(NumEdit, WritingValueAndDecimalsRewritesTheText) {
    edit->setValue(1234567.891);
    EXPECT_EQ(edit->text(), QStringLiteral("1234567,89"));
    edit->setDecimals(3);
    edit->setText(QStringLiteral("1,234"));
    edit->setDecimals(1);
    EXPECT_EQ(edit->text(), QStringLiteral("1,2"));
    EXPECT_DOUBLE_EQ(edit->value(), 1.2);

    // A pasted text keeps its full value until the control is entered again.
    edit->setDecimals(2);
    other->setFocus();
    edit->setText(QStringLiteral("3,14159"));
    EXPECT_DOUBLE_EQ(edit->value(), 3.14159);
    edit->setFocus();
    EXPECT_EQ(edit->text(), QStringLiteral("3,14"));
    EXPECT_EQ(edit->selectedText(), QStringLiteral("3,14"));
}

TEST_F(NumEdit, UnfocusedControlPaintsTheFormattedNumberAligned) {
    other->setFocus();
    edit->setValue(1234567.891);
    auto painted = [&] {
        test::TextRecorder recorder(edit->size());
        edit->render(&recorder);
        return recorder.texts();
    };
    const QFontMetrics metrics = edit->fontMetrics();
    const int textWidth = metrics.horizontalAdvance(QStringLiteral("1.234.567,89"));

    auto right = painted();
    ASSERT_EQ(right.size(), 1);
    EXPECT_EQ(right[0].text, QStringLiteral("1.234.567,89"));
    // Flush with the right edge of the text area (the frame, then Qt's 2-pixel margin).
    EXPECT_NEAR(right[0].at.x() + textWidth, edit->width() - 6, 3);

    edit->setAlignment(TNumEdit::Alignment::Left);
    auto left = painted();
    EXPECT_LE(left[0].at.x(), 6);
    edit->setAlignment(TNumEdit::Alignment::Center);
    auto centre = painted();
    EXPECT_NEAR(centre[0].at.x() + textWidth / 2.0, edit->width() / 2.0, 2);

    edit->setShowSeparator(false);
    EXPECT_EQ(painted()[0].text, QStringLiteral("1234567,89"));

    // Focused, it shows its plain text as any edit box does.
    edit->setFocus();
    edit->setShowSeparator(true);
    const auto focused = painted();
    ASSERT_FALSE(focused.isEmpty());
    EXPECT_EQ(focused[0].text, QStringLiteral("1234567,89"));
}

TEST_F(NumEdit, LeavingOutOfRangeKeepsTheFocusWithoutTheExitEvent) {
    edit->setMinValue(1);
    edit->setMaxValue(10);
    edit->setFocus();
    edit->setText(QStringLiteral("11"));
    int beeps = ui::beepCount();
    other->setFocus();
    EXPECT_TRUE(edit->hasFocus());
    EXPECT_EQ(edit->selectedText(), QStringLiteral("11"));
    EXPECT_EQ(ui::beepCount() - beeps, 1);
    EXPECT_EQ(probe.exits, 0);

    // With a handler set, the handler runs instead of the beep.
    edit->setHandler("OnOutOfRange", ui::Handler::find(&probe, "OutOfRange", ui::EventShape::Notify));
    beeps = ui::beepCount();
    other->setFocus();
    EXPECT_EQ(probe.outOfRange, 1);
    EXPECT_EQ(ui::beepCount(), beeps);
    EXPECT_TRUE(edit->hasFocus());

    edit->setText(QStringLiteral("10"));
    other->setFocus();
    EXPECT_TRUE(other->hasFocus());
    EXPECT_EQ(probe.exits, 1);

    // Both bounds 0: no check at all.
    edit->setMinValue(0);
    edit->setMaxValue(0);
    edit->setFocus();
    edit->setText(QStringLiteral("-99"));
    other->setFocus();
    EXPECT_EQ(probe.exits, 2);
}

TEST_F(NumEdit, TheClickThatBringsTheFocusSelectsTheWholeNumber) {
    edit->setValue(42);
    other->setFocus();
    QTest::mouseClick(edit, Qt::LeftButton, {}, QPoint(5, edit->height() / 2));
    EXPECT_TRUE(edit->hasFocus());
    EXPECT_EQ(edit->selectedText(), QStringLiteral("42,00"));
    // A further click only places the caret.
    QTest::mouseClick(edit, Qt::LeftButton, {}, QPoint(5, edit->height() / 2));
    EXPECT_TRUE(edit->selectedText().isEmpty());
}

} // namespace

#include "NumEditTest.moc"
