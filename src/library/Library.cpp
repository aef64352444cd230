#include "Library.h"
#include "platform/ui/NeverDestroyed.h"

#include "SharedObjects.h"

#include "errors/TF_Erro.h"
#include "integration/ContractNamespaces.h"
#include "integration/IntegrationUnits.h"

#include "platform/db/Database.h"
#include "platform/i18n/FormatSettings.h"
#include "platform/shell/Shell.h"
#include "platform/ui/Application.h"
#include "platform/ui/ComponentPack.h"
#include "platform/ui/Form.h"
#include "platform/ui/controls/StandardKinds.h"
#include "session/DataModule_Library.h"
#include "session/InstallationSettings.h"
#include "session/ProductName.h"
#include "session/SessionHandOver.h"

#include <QCoreApplication>
#include <QPointer>
#include <vector>

namespace kestu::library {

namespace {

State g_state = State::Unloaded;
bool g_unitsStarted = false; // the modules' start-up sections run once per load of the library
// The shared objects in creation order. Made on first use (the load runs among the static
// constructors) and never destroyed (the unload runs among the static destructors).
std::vector<QPointer<QObject>>& sharedInstances() {
    return ui::neverDestroyed<std::vector<QPointer<QObject>>>();
}

// The component pack's units the library uses; each registers its start-up and shutdown with
// the pack's unit loader instead of starting at load.
void registerComponentPackUnits() {
    ui::ComponentPack::registerUnit([] {}, [] { i18n::LanguageDispatcher::setMain(nullptr); });
}

// Clears each shared object's variable and frees the object, in the table's order.
void freeSharedObjects() {
    const std::vector<SharedObject>& table = sharedObjects();
    for (size_t i = 0; i < table.size(); ++i) {
        table[i].assign(nullptr);
        if (i < sharedInstances().size())
            delete sharedInstances()[i].data();
    }
    sharedInstances().clear();
    sharedInstances().shrink_to_fit(); // nothing of the list is left behind after an unload
}

} // namespace

State state() {
    return g_state;
}

void load() {
    if (g_state == State::Loaded || g_state == State::Synchronized)
        return;
    ui::Application::instance().setProgramName(session::productName());
    // Contracts whose settings are wrong keep the default namespaces; the failure is told once
    // there is an application to tell it. A settings file that cannot be read at all is told by
    // the session module, which reads it next.
    std::exception_ptr contractSettingsError;
    if (!g_unitsStarted) {
        QHash<QString, QString> contractSettings;
        try {
            contractSettings = session::InstallationSettings::load().contracts;
        } catch (const std::exception&) {
        }
        try {
            integration::setContractNamespaces(
                integration::ContractNamespaces::fromSettings(contractSettings));
        } catch (...) {
            contractSettingsError = std::current_exception();
        }
        integration::initializeUnits();
        g_unitsStarted = true;
    }
    registerComponentPackUnits();
    ui::registerStandardKinds();
    ui::Application& app = ui::Application::instance();
    app.ensureQtApplication();
    if (contractSettingsError)
        app.handleException(contractSettingsError);

    ui::ComponentPack::initializeForLibrary();
    sharedInstances().clear();
    for (const SharedObject& shared : sharedObjects()) {
        QObject* object = shared.create(&app);
        object->setObjectName(QString::fromLatin1(shared.name));
        shared.assign(object);
        sharedInstances().emplace_back(object);
    }
    i18n::FormatSettings::current().setShortDateFormat(QStringLiteral("dd/mm/yyyy"));
    g_state = State::Loaded;
}

void DBSync(db::ConnectionHandle handle) {
    ui::Application& app = ui::Application::instance();
    app.ownerWindow();
    // The handler goes through the variable, which LibExit clears before it frees the window.
    app.setExceptionHandler([](const std::exception& error) {
        if (errors::F_Erro)
            errors::F_Erro->Translate(nullptr, error);
    });
    session::TDataModule_Library* module = session::DataModule_Library;
    if (!module)
        throw std::logic_error("DBSync called outside load … LibExit");
    db::Database& database = module->Database1;
    database.close();
    database.attach(handle);
    const QString parameters = session::takeHandOverParameters();
    database.detach();
    database.setParamsText(parameters);
    database.attach(handle);

    bool ok = false;
    int language = database.paramValue(QStringLiteral("LANGUAGE")).toInt(&ok);
    if (!ok)
        language = 1;
    module->siLangDispatcher_Main.setActiveLanguage(language);
    g_state = State::Synchronized;
}

void LibExit() {
    // Windows opened by the exports (report windows, modeless ones still open) use the session
    // module's connection: they are freed first, before the shared objects.
    ui::Application::instance().freeWindows([](const ui::Form* form) {
        for (const QPointer<QObject>& shared : sharedInstances())
            if (shared == form)
                return true;
        return false;
    });
    freeSharedObjects();
    ui::ComponentPack::finalize();
    // Nothing may be called after LibExit: the handler and the owner window go with it.
    ui::Application::instance().shutdown();
    g_state = State::Released;
}

void unload() {
    if (g_unitsStarted) {
        integration::finalizeUnits();
        g_unitsStarted = false;
    }
    // Without LibExit the shared objects and any window still open hang off the application
    // object; the host unloads the library regardless, so they go now: nothing whose code goes
    // with the library may outlive it (a window left behind would be called into by the host's Qt
    // application after the unload).
    // (At the process's exit the host's Qt application may be gone already; then nothing is freed.)
    ui::ComponentPack::reportMissingFinalize();
    if (QCoreApplication::instance()) {
        // Viewers started by the library go on; the library's watch over them ends here.
        shell::stopWatchingOpenedFiles();
        if (g_state != State::Released) {
            ui::Application::instance().freeWindows(nullptr);
            freeSharedObjects();
        }
        ui::Application::destroyInstance();
    }
    g_state = State::Unloaded;
}

} // namespace kestu::library
