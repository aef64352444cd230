#pragma once

#include <QObject>
#include <functional>
#include <vector>

namespace kestu::library {

// One library-wide object created at load and freed by LibExit. Created in table order, freed in
// the same order; the variable is cleared before its object is freed.
struct SharedObject {
    const char* name;
    std::function<QObject*(QObject* owner)> create;
    std::function<void(QObject*)> assign; // sets (or, with null, clears) the library-wide variable
};

// The lookup dialogs (F_PesquisaGlobal, F_PesquisaGlobal2, F_PesquisaGlobal5) and the error
// window (F_Erro) take their places before the session module as they are built.
const std::vector<SharedObject>& sharedObjects();

} // namespace kestu::library
