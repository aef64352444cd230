#pragma once

namespace kestu::lookup {

// Registers the lookup dialogs with the window registry (for kestu-forms): TF_PesquisaGlobal,
// TF_PesquisaGlobal2 and TF_PesquisaGlobal5.
void registerLookupWindows();

} // namespace kestu::lookup
