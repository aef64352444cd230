/*
 * Keeps one static table of operation declarations and returns it as a list that a contract can
 * extend with its own. Nothing is registered here; the rows are plain data.
 */
#include "integration/DataProviderOperations.h"

namespace kestu::integration {

namespace {

constexpr auto Var = soap::PassingMode::Var;
constexpr auto Out = soap::PassingMode::Out;

// AS_Execute leaves out the result, which keeps its default nullptr; the other six operations
// return a variant.
const OperationDecl ProviderOperations[] = {
    {"AS_ApplyUpdates",
     {{"ProviderName", "string"},
      {"Delta", "variant"},
      {"MaxErrors", "int"},
      {"OwnerData", "variant", Var},
      {"ErrorCount", "int", Out}},
     "variant"},
    {"AS_GetRecords",
     {{"ProviderName", "string"},
      {"Count", "int"},
      {"Options", "int"},
      {"CommandText", "string"},
      {"Params", "variant", Var},
      {"OwnerData", "variant", Var},
      {"RecsOut", "int", Out}},
     "variant"},
    {"AS_DataRequest", {{"ProviderName", "string"}, {"Data", "variant"}}, "variant"},
    {"AS_GetProviderNames", {}, "variant"},
    {"AS_GetParams", {{"ProviderName", "string"}, {"OwnerData", "variant", Var}}, "variant"},
    {"AS_RowRequest",
     {{"ProviderName", "string"}, {"Row", "variant"}, {"RequestType", "int"}, {"OwnerData", "variant", Var}},
     "variant"},
    {"AS_Execute",
     {{"ProviderName", "string"},
      {"CommandText", "string"},
      {"Params", "variant", Var},
      {"OwnerData", "variant", Var}}},
};

} // namespace

// The copy is shallow: names and argument lists still point into the static table, so a caller may
// keep or extend the list while the library is loaded.
QList<OperationDecl> dataProviderOperations() {
    return QList<OperationDecl>(std::begin(ProviderOperations), std::end(ProviderOperations));
}

} // namespace kestu::integration
