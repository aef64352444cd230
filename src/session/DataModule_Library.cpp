#include "DataModule_Library.h"

#include "InstallationSettings.h"
#include "MainStyleRepository.h"
#include "SessionSql.h"

#include "platform/db/DatabaseError.h"
#include "platform/db/Query.h"
#include "platform/system/Folders.h"
#include "platform/ui/Application.h"

#include <QFileInfo>

namespace kestu::session {

TDataModule_Library* DataModule_Library = nullptr;

namespace {

QString& translationFolder() {
    static QString folder;
    return folder;
}

// The driver options the stored parameter list carries besides the installation's connection
// settings; the database layer keeps them for the list's owners.
const QStringList kDriverOptions{
    QStringLiteral("NET PROTOCOL=TNS"),      QStringLiteral("OPEN MODE=READ/WRITE"),
    QStringLiteral("SCHEMA CACHE SIZE=8"),   QStringLiteral("LANGDRIVER=BLLT1PT0"),
    QStringLiteral("SQLQRYMODE=SERVER"),     QStringLiteral("SQLPASSTHRU MODE=SHARED AUTOCOMMIT"),
    QStringLiteral("SCHEMA CACHE TIME=-1"),  QStringLiteral("MAX ROWS=-1"),
    QStringLiteral("BATCH COUNT=200"),       QStringLiteral("ENABLE SCHEMA CACHE=FALSE"),
    QStringLiteral("SCHEMA CACHE DIR="),     QStringLiteral("ENABLE BCD=FALSE"),
    QStringLiteral("ENABLE INTEGERS=FALSE"), QStringLiteral("LIST SYNONYMS=NONE"),
    QStringLiteral("ROWSET SIZE=20"),        QStringLiteral("BLOBS TO CACHE=6144"),
    QStringLiteral("BLOB SIZE=8192"),
};

// A role name as a quoted identifier. Role names are case-insensitive in the host's
// convention, so the folded (lower-case) name is the one PostgreSQL knows.
QString quotedRole(const QString& name) {
    QString folded = name.toLower();
    folded.replace(u'"', QStringLiteral("\"\""));
    return u'"' + folded + u'"';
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
    QStringList params;
    params << QStringLiteral("SERVER NAME=") + settings.serverName
           << QStringLiteral("USER NAME=") + settings.userName
           << QStringLiteral("PASSWORD=") + settings.password;
    params << kDriverOptions << QStringLiteral("DEFAULT COMPANY=1");
    Database1.setParams(params);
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
    if (ui::DefaultGridStyle::instance().sheet() == Main_StyleRepository.sheet(QStringLiteral("Default")))
        ui::DefaultGridStyle::instance().setSheet(nullptr);
    Database1.close();
    if (i18n::LanguageDispatcher::main() == &siLangDispatcher_Main)
        i18n::LanguageDispatcher::setMain(nullptr);
}

void TDataModule_Library::setTranslationFolder(const QString& folder) {
    translationFolder() = folder;
}

void TDataModule_Library::DataModuleCreate() {
    const QString folder = translationFolder().isEmpty() ? shell::hostExecutableDir() : translationFolder();
    const QString path = folder + QStringLiteral("/traducaodevexpress.ini");
    if (!QFileInfo::exists(path))
        return;
    cxLocalizer.loadFromFile(path);
    cxLocalizer.setLanguageIndex(1);
    cxLocalizer.setActive(true);
}

void TDataModule_Library::Database1AfterConnect(db::Database& database) {
    db::Query query;
    query.setDatabaseName(database.databaseName());
    const db::Dialect dialect = database.dialect();
    const InstallationSettings settings = InstallationSettings::load();
    // A PostgreSQL role is enabled by membership; the role password of the settings is for
    // servers that ask for one. SQLite has no roles.
    if (dialect == db::Dialect::Postgres && !settings.roleName.isEmpty()) {
        query.setSql(QStringLiteral("SET ROLE ") + quotedRole(settings.roleName));
        try {
            query.execSql();
        } catch (const db::DatabaseError& e) {
            // The server's words alone do not tell an administrator what to do.
            if (e.kind() != db::DatabaseErrorKind::Permission)
                throw;
            throw e.withMessage(
                QStringLiteral("%1: the database login is not a member of the role %2; an administrator "
                               "grants it with GRANT %2 TO <login> (see the README of the package)")
                    .arg(e.message().trimmed(), settings.roleName.toLower()));
        }
    }
    query.setSql(sql::kSetNlsParameters.forDialect(dialect));
    query.execSql();
    bool ok = false;
    double company = database.paramValue(QStringLiteral("DEFAULT COMPANY")).trimmed().toDouble(&ok);
    if (!ok)
        company = 1;
    query.setSql(sql::kSetEmpresa.forDialect(dialect));
    query.bindFloat(QStringLiteral("empresa"), company);
    query.execSql();
}

void TDataModule_Library::SetEmpresa(double codigo_empresa) {
    db::Query query;
    query.setDatabaseName(sql::kDataBase);
    query.setSql(sql::kSetEmpresa);
    query.bindFloat(QStringLiteral("empresa"), codigo_empresa);
    query.execSql();
}

} // namespace kestu::session
