/*
 * Presents a plain text editor as a list of lines and passes its text changes on to OnChange,
 * whether they come from typing or from setLines().
 */
#include "Memo.h"

#include "platform/ui/Description.h"

namespace kestu::ui {

Memo::Memo(QWidget* parent)
    : QPlainTextEdit(parent)
    , Control(this) {
    setClickOnMouseRelease(true);
    resize(185, 89);
    connect(this, &QPlainTextEdit::textChanged, this, [this] { fireGuarded("OnChange"); });
}

QStringList Memo::lines() const {
    // An empty text gives a list with one empty line, not an empty list.
    return toPlainText().split(u'\n');
}

void Memo::setLines(const QStringList& lines) {
    // setPlainText() also discards the undo history, so the user cannot step back to the former
    // text.
    setPlainText(lines.join(u'\n'));
}

bool Memo::setDescribed(Form&, QObject* component, const QByteArray& property,
                        const DescriptionValue& value) {
    auto* memo = static_cast<Memo*>(component);
    if (property == "Lines")
        memo->setLines(value.items);
    else if (property == "ReadOnly")
        memo->setReadOnly(value.toBool());
    else if (property == "WordWrap")
        memo->setLineWrapMode(value.toBool() ? QPlainTextEdit::WidgetWidth : QPlainTextEdit::NoWrap);
    else
        return false;
    return true;
}

} // namespace kestu::ui
