#include "Library.h"

#include "SharedObjects.h"

#include "errors/TF_Erro.h"
#include "integration/IntegrationUnits.h"

#include "platform/db/Database.h"
#include "platform/i18n/FormatSettings.h"
#include "platform/ui/Application.h"
#include "platform/ui/ComponentPack.h"
#include "session/DataModule_Library.h"
#include "session/U_KESTU.h"

#include <QPointer>
#include <vector>

namespace kestu::library {

namespace {

State g_state = State::Unloaded;
bool g_unitsStarted = false;              // the modules' start-up sections run once per load of the library
std::vector<QPointer<QObject>> g_objects; // in creation order

// The component pack's units the library uses; each registers its start-up and shutdown with
// the pack's unit loader instead of starting at load.
void registerComponentPackUnits() {
    ui::ComponentPack::registerUnit([] {}, [] { i18n::LanguageDispatcher::setMain(nullptr); });
}

} // namespace

State state() {
    return g_state;
}

void load() {
    if (g_state == State::Loaded || g_state == State::Synchronized)
        return;
    if (!g_unitsStarted) {
        integration::initializeUnits();
        g_unitsStarted = true;
    }
    registerComponentPackUnits();
    ui::Application& app = ui::Application::instance();
    app.ensureQtApplication();

    ui::ComponentPack::initializeForLibrary();
    g_objects.clear();
    for (const SharedObject& shared : sharedObjects()) {
        QObject* object = shared.create(&app);
        object->setObjectName(QString::fromLatin1(shared.name));
        shared.assign(object);
        g_objects.emplace_back(object);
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
    QString parameters;
    session::LerParametrosSessao(parameters);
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
    const std::vector<SharedObject>& table = sharedObjects();
    for (size_t i = 0; i < table.size(); ++i) {
        table[i].assign(nullptr);
        if (i < g_objects.size())
            delete g_objects[i].data();
    }
    g_objects.clear();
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
    // After LibExit nothing hangs off the application object; without it the shared objects still
    // do, and they stay (the host is unloading the library regardless). Its windows and event
    // filters go all the same: the host's Qt application would call into unloaded code.
    if (g_state == State::Loaded || g_state == State::Synchronized)
        ui::Application::instance().shutdown();
    if (!ui::ComponentPack::reportMissingFinalize() && g_state == State::Released)
        ui::Application::destroyInstance();
    g_state = State::Unloaded;
}

} // namespace kestu::library
