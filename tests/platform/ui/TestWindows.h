/*
 * Declares forms whose slots append one line per call to a string log, so that a test can compare
 * which handlers ran and in what order. In TF_TestBase several slots then call an optional
 * std::function, through which a test adds behaviour without a new class. Several of the later
 * forms add nothing but inherited constructors, so only their class name and base set them apart.
 */
#pragma once

// The window classes of the framework tests, described by the files in windows/.

#include "platform/ui/Form.h"
#include "platform/ui/MenuItem.h"
#include "platform/ui/controls/Edit.h"
#include "platform/ui/controls/Label.h"
#include "platform/ui/controls/Memo.h"
#include "platform/ui/controls/Panel.h"
#include "platform/ui/controls/SpeedButton.h"

#include <QStringList>
#include <functional>

namespace kestu::test {

// Logs every handler it runs; what a handler does besides can be set per test.
class TF_TestBase : public ui::Form {
    Q_OBJECT
public:
    using ui::Form::Form;

    // The string repeats the member's name and the compiler does not check that they agree, so a
    // rename has to change both.
    ui::Published<ui::Panel> Top{this, "Top"};
    ui::Published<ui::Panel> Client{this, "Client"};
    ui::Published<ui::Panel> Bottom{this, "Bottom"};
    ui::Published<ui::Edit> Edit1{this, "Edit1"};
    ui::Published<ui::Edit> Edit2{this, "Edit2"};
    ui::Published<ui::Memo> Memo1{this, "Memo1"};
    ui::Published<ui::SpeedButton> Button1{this, "Button1"};
    ui::Published<ui::MenuItem> Item1{this, "Item1"};

    // Lines stand in call order and no slot clears them; a test that cares only about later events
    // clears the list first.
    QStringList log;
    // An unset function is skipped. The key arrives by reference, so assigning to it changes the
    // caller's variable, but the log already holds the old value.
    std::function<void(int& key)> onFormKeyDown;
    std::function<void(QChar& key)> onFormKeyPress;
    std::function<void(QChar& key)> onEditKeyPress;
    std::function<void()> onButton;
    std::function<void()> onExit;
    std::function<void()> onDestroy;

public slots:
    void FormCreate(QObject*) { log << QStringLiteral("FormCreate"); }
    // The line is logged before onDestroy runs, so whatever that function logs comes after it.
    void FormDestroy(QObject*) {
        log << QStringLiteral("FormDestroy");
        if (onDestroy)
            onDestroy();
    }
    void FormShow(QObject*) { log << QStringLiteral("FormShow"); }
    void FormKeyDown(QObject*, int& key, Qt::KeyboardModifiers shift) {
        // Key 65 with Shift gives "FormKeyDown 65 shift", without it "FormKeyDown 65"; other
        // modifiers leave no trace.
        log << QStringLiteral("FormKeyDown %1%2").arg(key).arg(shift & Qt::ShiftModifier ? " shift" : "");
        if (onFormKeyDown)
            onFormKeyDown(key);
    }
    void FormKeyPress(QObject*, QChar& key) {
        log << QStringLiteral("FormKeyPress %1").arg(key);
        if (onFormKeyPress)
            onFormKeyPress(key);
    }
    // The sender's object name starts the line, so one slot can serve several edits. The sender is
    // dereferenced unchecked and must not be null.
    void EditKeyDown(QObject* sender, int& key, Qt::KeyboardModifiers) {
        log << QStringLiteral("%1 KeyDown %2").arg(sender->objectName()).arg(key);
    }
    void EditKeyPress(QObject* sender, QChar& key) {
        log << QStringLiteral("%1 KeyPress %2").arg(sender->objectName()).arg(key);
        if (onEditKeyPress)
            onEditKeyPress(key);
    }
    void EditExit(QObject* sender) {
        log << QStringLiteral("%1 Exit").arg(sender->objectName());
        if (onExit)
            onExit();
    }
    void Button1Click(QObject*) {
        log << QStringLiteral("base Button1Click");
        if (onButton)
            onButton();
    }
    void Item1Click(QObject*) { log << QStringLiteral("Item1Click"); }
};

// Binds Button1 to its own Button1Click, though only the base's description names it.
class TF_TestDerived : public TF_TestBase {
    Q_OBJECT
public:
    using TF_TestBase::TF_TestBase;

    ui::Published<ui::Label> Label1{this, "Label1"};

public slots:
    // Not virtual: it hides the base's slot, and a lookup by name in Qt's meta-object starts at
    // the most derived class. The prefix in the log tells which of the two ran.
    void Button1Click(QObject*) { log << QStringLiteral("derived Button1Click"); }
    void OtherClick(QObject*) { log << QStringLiteral("OtherClick"); }
};

// Logs the events of one control of each kind.
class TF_TestControls : public ui::Form {
    Q_OBJECT
public:
    using ui::Form::Form;
    QStringList log;
public slots:
    void Clicked(QObject* sender) { log << QStringLiteral("click ") + sender->objectName(); }
    void DoubleClicked(QObject* sender) { log << QStringLiteral("double click ") + sender->objectName(); }
    void Changed(QObject* sender) { log << QStringLiteral("change ") + sender->objectName(); }
    void Entered(QObject* sender) { log << QStringLiteral("enter ") + sender->objectName(); }
    void Exited(QObject* sender) { log << QStringLiteral("exit ") + sender->objectName(); }
};

// Adds no slot and no published member; the two Publishes classes below derive from it and add one
// member each.
class TF_TestPlain : public ui::Form {
    Q_OBJECT
public:
    using ui::Form::Form;
};

class TF_TestNoHandler : public ui::Form {
    Q_OBJECT
public:
    using ui::Form::Form;
};

class TF_TestWrongShape : public ui::Form {
    Q_OBJECT
public:
    using ui::Form::Form;
public slots:
    // Takes the sender alone, so it has no parameter for the key that handlers such as FormKeyDown
    // receive.
    void Clicked(QObject*) {}
};

class TF_TestBadProperty : public ui::Form {
    Q_OBJECT
public:
    using ui::Form::Form;
};

class TF_TestBadKind : public ui::Form {
    Q_OBJECT
public:
    using ui::Form::Form;
};

class TF_TestBadBase : public ui::Form {
    Q_OBJECT
public:
    using ui::Form::Form;
};

class TF_TestChangeMissing : public ui::Form {
    Q_OBJECT
public:
    using ui::Form::Form;
};

class TF_TestPublishesMissing : public TF_TestPlain {
    Q_OBJECT
public:
    using TF_TestPlain::TF_TestPlain;
    ui::Published<ui::Edit> Absent{this, "Absent"};
};

class TF_TestPublishesWrongClass : public TF_TestPlain {
    Q_OBJECT
public:
    using TF_TestPlain::TF_TestPlain;
    ui::Published<ui::Edit> P{this, "P"};
};

class TestWithoutDescription : public ui::Form {
    Q_OBJECT
public:
    using ui::Form::Form;
};

} // namespace kestu::test
