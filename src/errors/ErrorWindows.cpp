/*
 * Enters the module's two window classes in the form registry, each under a name equal to its
 * class name.
 */
#include "ErrorWindows.h"

#include "TF_Erro.h"
#include "TF_ProcessarContabilizacaoInconsistencia.h"

#include "platform/ui/FormRegistry.h"

namespace kestu::errors {

void registerErrorWindows() {
    ui::FormRegistry::add<TF_Erro>(QStringLiteral("TF_Erro"));
    ui::FormRegistry::add<TF_ProcessarContabilizacaoInconsistencia>(
        QStringLiteral("TF_ProcessarContabilizacaoInconsistencia"));
}

} // namespace kestu::errors
