#pragma once

namespace kestu::errors {

// Registers this module's window classes with the window registry (for kestu-forms):
// TF_Erro and TF_ProcessarContabilizacaoInconsistencia.
void registerErrorWindows();

} // namespace kestu::errors
