#pragma once

class QVariant;

namespace kestu::db {
class Query;
}
namespace kestu::ui {
class DataGrid;
}

namespace kestu::lookup {

// Registers the lookup dialogs with the window registry (for kestu-forms): TF_PesquisaGlobal,
// TF_PesquisaGlobal2 and TF_PesquisaGlobal5.
void registerLookupWindows();

// Registers the dialogs' window descriptions (a Qt resource) now. The add-on creates the dialogs
// while it loads, possibly before the static initialiser that registers the resource has run, so
// each dialog calls this as it is constructed.
void ensureLookupDescriptions();

// What the three dialogs share around their query and grid:
// opens the query and lets the grid show it afresh; when the database refuses the statement the
// grid is emptied and the error goes on to the caller.
void openIntoGrid(db::Query& query, ui::DataGrid& grid);
// Ends a call: the value of column (1-based) of the grid's current row when the dialog was
// accepted, Null otherwise; then the query is closed and the grid emptied, so no rows stay
// between calls.
QVariant endCall(bool accepted, int column, db::Query& query, ui::DataGrid& grid);

} // namespace kestu::lookup
