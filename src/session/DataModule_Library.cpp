/*
 * Prepares the library's session as the module is constructed: the language dispatcher, the stored
 * connection, the grid sheet and the translation. Failures in reading the settings or the
 * translation are reported through the application object and construction continues. Connecting
 * happens later and runs afterLibraryConnect.
 */
#include "DataModule_Library.h"

#include "InstallationSettings.h"
#include "LibraryConnection.h"
#include "MainStyleRepository.h"
#include "SessionSql.h"

#include "platform/db/Query.h"
#include "platform/system/Folders.h"
#include "platform/ui/Application.h"

#include <QFileInfo>

namespace kestu::session {

TDataModule_Library* DataModule_Library = nullptr;

namespace {

// A static inside a function is made on the first call, so the folder can be set or read while
// other statics are still being constructed.
QString& translationFolder() {
    static QString folder;
    return folder;
}

} // namespace

TDataModule_Library::TDataModule_Library(QObject* owner)
    : QObject(owner)
    , Main_StyleRepository(mainStyleRepository()) {
    setObjectName(QStringLiteral("DataModule_Library"));
    siLangDispatcher_Main.setObjectName(QStringLiteral("siLangDispatcher_Main"));
    i18n::LanguageDispatcher::setMain(&siLangDispatcher_Main);

    Database1.setObjectName(QStringLiteral("Database1"));
    Database1.setDatabaseName(sql::kDataBase);
    // Settings that cannot be read are told now and leave no stored connection; connecting by
    // itself reads them again (see Database1AfterConnect) and fails with the same message.
    InstallationSettings settings;
    try {
        settings = InstallationSettings::load();
    } catch (...) {
        ui::Application::instance().handleException(std::current_exception());
    }
    // After a failed load, settings still holds its defaults: server, user and password are empty,
    // but the driver options and DEFAULT COMPANY=1 are in the list all the same.
    Database1.setParams(libraryConnectionParams(settings));
    Database1.setAfterConnect([this](db::Database& db) { Database1AfterConnect(db); });

    cxLocalizer.setObjectName(QStringLiteral("cxLocalizer"));
    ui::DefaultGridStyle::instance().setSheet(Main_StyleRepository.sheet(QStringLiteral("Default")));
    try {
        DataModuleCreate();
    } catch (...) {
        // At load there is no window yet; the application object shows the message and the
        // module's creation goes on.
        ui::Application::instance().handleException(std::current_exception());
    }
}

TDataModule_Library::~TDataModule_Library() {
    // Only this module's own sheet is taken down; one set by other code since then stays.
    if (ui::DefaultGridStyle::instance().sheet() == Main_StyleRepository.sheet(QStringLiteral("Default")))
        ui::DefaultGridStyle::instance().setSheet(nullptr);
    Database1.close();
    // The dispatcher is a member, so its registered address must not outlive the module.
    if (i18n::LanguageDispatcher::main() == &siLangDispatcher_Main)
        i18n::LanguageDispatcher::setMain(nullptr);
}

void TDataModule_Library::setTranslationFolder(const QString& folder) {
    translationFolder() = folder;
}

void TDataModule_Library::DataModuleCreate() {
    const QString folder = translationFolder().isEmpty() ? system::hostExecutableDir() : translationFolder();
    const QString path = folder + QStringLiteral("/traducaodevexpress.ini");
    // A missing translation file is no error: the localizer is then neither loaded nor activated
    // here.
    if (!QFileInfo::exists(path))
        return;
    cxLocalizer.loadFromFile(path);
    cxLocalizer.setLanguageIndex(1);
    cxLocalizer.setActive(true);
}

void TDataModule_Library::Database1AfterConnect(db::Database& database) {
    afterLibraryConnect(database);
}

// The company is held by the database session, not by this module. When Database1 connects by
// itself again, Database1AfterConnect sets DEFAULT COMPANY, so an earlier choice must be made
// again.
void TDataModule_Library::SetEmpresa(double codigo_empresa) {
    db::Query query;
    query.setDatabaseName(sql::kDataBase);
    query.setSql(sql::kSetEmpresa);
    query.bindFloat(QStringLiteral("empresa"), codigo_empresa);
    query.execSessionState(QStringLiteral("company"));
}

} // namespace kestu::session
