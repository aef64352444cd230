/*
 * Gives the lookup dialogs their common start and end of a call, and registers their window
 * classes and descriptions. A call runs openIntoGrid first and endCall last, both on the same
 * query and grid.
 */
#include "LookupWindows.h"

#include "platform/db/Query.h"
#include "platform/ui/grid/DataGrid.h"

#include <QVariant>

#include "TF_PesquisaGlobal.h"
#include "TF_PesquisaGlobal2.h"
#include "TF_PesquisaGlobal5.h"

#include "platform/ui/FormRegistry.h"

#include <QtGlobal>

// Q_INIT_RESOURCE names a function of the global namespace.
static void initLookupDescriptions() {
    Q_INIT_RESOURCE(kestu_lookup_windows);
}

namespace kestu::lookup {

void ensureLookupDescriptions() {
    // The static's initialiser runs on the first call only, so each dialog may call this freely.
    static const bool registered = (initLookupDescriptions(), true);
    (void)registered;
}

void registerLookupWindows() {
    ui::FormRegistry::add<TF_PesquisaGlobal>(QStringLiteral("TF_PesquisaGlobal"));
    ui::FormRegistry::add<TF_PesquisaGlobal2>(QStringLiteral("TF_PesquisaGlobal2"));
    ui::FormRegistry::add<TF_PesquisaGlobal5>(QStringLiteral("TF_PesquisaGlobal5"));
}

void openIntoGrid(db::Query& query, ui::DataGrid& grid) {
    try {
        query.open();
    } catch (...) {
        grid.reload();
        throw;
    }
    grid.reload();
}

QVariant endCall(bool accepted, int column, db::Query& query, ui::DataGrid& grid) {
    QVariant result;
    // Column 2 reads grid column 1; zero or a negative column gives a null result even when
    // accepted.
    if (accepted && column >= 1)
        result = grid.value(grid.currentRow(), column - 1);
    // Closing must wait until the value is read, since the grid then loses its rows.
    query.close();
    grid.reload();
    return result;
}

} // namespace kestu::lookup
