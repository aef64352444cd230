#pragma once

#include <QString>

#include "Dialogs.h"

namespace kestu::ui {

// The titles and button captions of message dialogs, by key: Warning, Error, Information, Confirm,
// Yes, No, OK, Cancel, Abort, Retry, Ignore, All, NoToAll, YesToAll, Help. They start as the
// platform's own texts; a window's translation component replaces them for its language.
namespace DialogTexts {
QString text(const QString& key);
// False for an unknown key.
bool setText(const QString& key, const QString& text);
// Back to the built-in texts.
void reset();
QString title(DialogKind kind);
QString button(DialogButton button);
} // namespace DialogTexts

} // namespace kestu::ui
