#pragma once

#include <QString>

namespace kestu::errors {

// Registers this module's window classes with the window registry (for kestu-forms):
// TF_Erro and TF_ProcessarContabilizacaoInconsistencia.
void registerErrorWindows();

// Provokes the error path from outside, for demonstrations: opens a library window whose close
// button's click handler throws a database error with this text, clicks the button, and frees the
// window again. The error travels as any other does, to the application object's exception
// handler (the error window's Translate once DBSync ran); "CTB_ONLINE" in the text takes the
// accounting branch.
void raiseFromWindow(const QString& text);

} // namespace kestu::errors
