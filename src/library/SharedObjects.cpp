/*
 * Holds the table that drives the creation and release of the library-wide objects. The load
 * sequence walks it from the top, calling create, naming the object and passing it to assign; the
 * release walks it again by index, calling assign with null before each delete. The four windows
 * ignore the owner argument and are made through the application object, while the session module
 * is constructed with that owner.
 */
#include "SharedObjects.h"

#include "errors/TF_Erro.h"
#include "lookup/TF_PesquisaGlobal.h"
#include "lookup/TF_PesquisaGlobal2.h"
#include "lookup/TF_PesquisaGlobal5.h"
#include "platform/ui/Application.h"
#include "session/DataModule_Library.h"

namespace kestu::library {

const std::vector<SharedObject>& sharedObjects() {
    // Built on the first call and kept, so load and release see the same entries at the same
    // positions.
    static const std::vector<SharedObject> objects{
        // The lookup dialogs are windows of the application object's hidden owner window.
        {"F_PesquisaGlobal",
         [](QObject*) { return ui::Application::instance().createForm<lookup::TF_PesquisaGlobal>(); },
         [](QObject* o) {
             // The cast is unchecked and relies on create in the same entry making exactly this
             // type; a null pointer passes through as null and clears the variable.
             lookup::F_PesquisaGlobal = static_cast<lookup::TF_PesquisaGlobal*>(o);
         }},
        {"F_PesquisaGlobal2",
         [](QObject*) { return ui::Application::instance().createForm<lookup::TF_PesquisaGlobal2>(); },
         [](QObject* o) {
             lookup::F_PesquisaGlobal2 = static_cast<lookup::TF_PesquisaGlobal2*>(o);
         }},
        {"F_PesquisaGlobal5",
         [](QObject*) { return ui::Application::instance().createForm<lookup::TF_PesquisaGlobal5>(); },
         [](QObject* o) {
             lookup::F_PesquisaGlobal5 = static_cast<lookup::TF_PesquisaGlobal5*>(o);
         }},
        {"F_Erro",
         [](QObject*) -> QObject* { return ui::Application::instance().createForm<errors::TF_Erro>(); },
         [](QObject* o) {
             errors::F_Erro = static_cast<errors::TF_Erro*>(o);
         }},
        {"DataModule_Library", [](QObject* owner) { return new session::TDataModule_Library(owner); },
         [](QObject* o) {
             session::DataModule_Library = static_cast<session::TDataModule_Library*>(o);
         }},
    };
    return objects;
}

} // namespace kestu::library
