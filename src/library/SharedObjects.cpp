#include "SharedObjects.h"

#include "errors/TF_Erro.h"
#include "platform/ui/Application.h"
#include "session/DataModule_Library.h"

namespace kestu::library {

const std::vector<SharedObject>& sharedObjects() {
    static const std::vector<SharedObject> objects{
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
