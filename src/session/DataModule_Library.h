#pragma once

#include "platform/db/Database.h"
#include "platform/i18n/LanguageDispatcher.h"
#include "platform/i18n/TextLocalizer.h"
#include "platform/ui/ImageList.h"
#include "platform/ui/grid/GridStyles.h"

#include <QObject>

namespace kestu::session {

// The library's one non-visual module: the database connection every query runs over
// (Database1, named Data_Base), the language dispatcher the windows follow, the component pack's
// text localizer, and the suite's shared grid styles and picture lists. Created at load, freed by
// LibExit. While it lives, the library's grids follow its table-view sheet.
class TDataModule_Library : public QObject {
    Q_OBJECT
public:
    // Runs DataModuleCreate; Database1 stays closed.
    explicit TDataModule_Library(QObject* owner = nullptr);
    ~TDataModule_Library() override;

    i18n::LanguageDispatcher siLangDispatcher_Main;
    db::Database Database1;
    ui::ImageList imageListVeiculos{256, 150};
    ui::ImageList ImageListCheckListVeiculos{256, 150};
    ui::ImageList ImageListPneus{48, 70};
    i18n::TextLocalizer cxLocalizer;
    // The "Windows Standard" sheets: Default (table views) and Default2 (banded table views).
    const ui::GridStyleRepository Main_StyleRepository;

    // Sets the company of the database session.
    void SetEmpresa(double codigo_empresa);

    // Enables the role, sets the session's date format and its company from DEFAULT COMPANY
    // (1 when missing or not a number). Runs when Database1 connects by itself.
    void Database1AfterConnect(db::Database& database);

    // The folder the translation file is looked for in (the host program's); tests change it.
    static void setTranslationFolder(const QString& folder);

private:
    void DataModuleCreate();
};

// The library-wide variable of the module; null outside load … LibExit.
extern TDataModule_Library* DataModule_Library;

} // namespace kestu::session
