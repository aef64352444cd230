#pragma once

namespace kestu::forms {

// Registers the framework's window classes with the window registry (for kestu-forms):
// TF_Global_Form5, TF_Single_Form5, TF_Consult_Form5, TF_Print_Form5, TF_Preview and
// TF_RelatorioExportar.
void registerFrameworkWindows();

} // namespace kestu::forms
