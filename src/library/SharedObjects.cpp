#include "SharedObjects.h"

#include "session/DataModule_Library.h"

namespace kestu::library {

const std::vector<SharedObject>& sharedObjects() {
    static const std::vector<SharedObject> objects{
        {"DataModule_Library", [](QObject* owner) { return new session::TDataModule_Library(owner); },
         [](QObject* o) {
             session::DataModule_Library = static_cast<session::TDataModule_Library*>(o);
         }},
    };
    return objects;
}

} // namespace kestu::library
