/*
 * Makes the framework's windows known to the registry under their class names. The global and
 * single levels have no include of their own; they arrive through the headers of the windows built
 * on them.
 */
#include "FrameworkWindows.h"

#include "TF_Consult_Form5.h"
#include "TF_Preview.h"
#include "TF_Print_Form5.h"
#include "TF_RelatorioExportar.h"

#include "platform/ui/FormRegistry.h"

namespace kestu::forms {

void registerFrameworkWindows() {
    ui::FormRegistry::add<TF_Global_Form5>(QStringLiteral("TF_Global_Form5"));
    ui::FormRegistry::add<TF_Single_Form5>(QStringLiteral("TF_Single_Form5"));
    ui::FormRegistry::add<TF_Consult_Form5>(QStringLiteral("TF_Consult_Form5"));
    ui::FormRegistry::add<TF_Print_Form5>(QStringLiteral("TF_Print_Form5"));
    ui::FormRegistry::add<TF_Preview>(QStringLiteral("TF_Preview"));
    ui::FormRegistry::add<TF_RelatorioExportar>(QStringLiteral("TF_RelatorioExportar"));
}

} // namespace kestu::forms
