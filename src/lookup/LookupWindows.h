#pragma once

namespace kestu::lookup {

// Registers the lookup dialogs with the window registry (for kestu-forms): TF_PesquisaGlobal,
// TF_PesquisaGlobal2 and TF_PesquisaGlobal5.
void registerLookupWindows();

// Registers the dialogs' window descriptions (a Qt resource) now. The add-on creates the dialogs
// while it loads, possibly before the static initialiser that registers the resource has run, so
// each dialog calls this as it is constructed.
void ensureLookupDescriptions();

} // namespace kestu::lookup
