/*
 * Offers a plain text editor's content as a list of lines and fires OnChange when the text
 * changes, also through setLines.
 */
#include "Memo.h"

namespace kestu::ui {

Memo::Memo(QWidget* parent)
    : QPlainTextEdit(parent)
    , Control(this) {
    setClickOnMouseRelease(true);
    resize(185, 89);
    connect(this, &QPlainTextEdit::textChanged, this, [this] { fireGuarded("OnChange"); });
}

QStringList Memo::lines() const {
    // Empty text gives one empty line, not an empty list.
    return toPlainText().split(u'\n');
}

void Memo::setLines(const QStringList& lines) {
    setPlainText(lines.join(u'\n'));
}

} // namespace kestu::ui
