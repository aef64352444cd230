#include "StandardKinds.h"

#include "Bevel.h"
#include "CheckBox.h"
#include "ComboBox.h"
#include "DateEdit.h"
#include "Edit.h"
#include "Label.h"
#include "Memo.h"
#include "Panel.h"
#include "PrintDialog.h"
#include "RadioButton.h"
#include "RadioGroup.h"
#include "SaveDialog.h"
#include "SpeedButton.h"
#include "ToolBar.h"
#include "ToolDivider.h"

#include "platform/db/Query.h"
#include "platform/ui/ComponentKinds.h"
#include "platform/ui/Description.h"
#include "platform/ui/Form.h"
#include "platform/ui/grid/DataGrid.h"

namespace kestu::ui {

namespace {

bool setQueryProperty(Form&, QObject* o, const QByteArray& p, const DescriptionValue& v) {
    if (p != "DatabaseName")
        return false;
    static_cast<db::Query*>(o)->setDatabaseName(v.text());
    return true;
}

} // namespace

void registerStandardKinds() {
    static const bool registered = [] {
        using namespace ComponentKinds;
        registerKind(QStringLiteral("Panel"), widgetFactory<Panel>(), &Panel::setDescribed);
        registerKind(QStringLiteral("Bevel"), widgetFactory<Bevel>(), &Bevel::setDescribed);
        registerKind(QStringLiteral("ToolBar"), widgetFactory<ToolBar>(), &ToolBar::setDescribed);
        registerKind(QStringLiteral("SpeedButton"), widgetFactory<SpeedButton>(), &SpeedButton::setDescribed);
        registerKind(QStringLiteral("BarButton"),
                     widgetFactory<SpeedButton>([](SpeedButton* b) { b->useToolBarLook(); }),
                     &SpeedButton::setDescribed);
        registerKind(QStringLiteral("ToolDivider"), widgetFactory<ToolDivider>(), noProperties);
        registerKind(QStringLiteral("Label"), widgetFactory<Label>(), &Label::setDescribed);
        registerKind(QStringLiteral("Edit"), widgetFactory<Edit>(), &Edit::setDescribed);
        registerKind(QStringLiteral("Memo"), widgetFactory<Memo>(), &Memo::setDescribed);
        registerKind(QStringLiteral("ComboBox"), widgetFactory<ComboBox>(), &ComboBox::setDescribed);
        registerKind(QStringLiteral("CheckBox"), widgetFactory<CheckBox>(), &CheckBox::setDescribed);
        registerKind(QStringLiteral("RadioButton"), widgetFactory<RadioButton>(), &CheckBox::setDescribed);
        registerKind(QStringLiteral("RadioGroup"), widgetFactory<RadioGroup>(), &RadioGroup::setDescribed);
        registerKind(QStringLiteral("DateEdit"), widgetFactory<DateEdit>(), &DateEdit::setDescribed);
        registerKind(QStringLiteral("DataGrid"), widgetFactory<DataGrid>(), &DataGrid::setDescribed);
        registerKind(QStringLiteral("PrintDialog"), windowOwned<PrintDialog>(), &PrintDialog::setDescribed,
                     Placement::Anywhere);
        registerKind(
            QStringLiteral("SaveDialog"),
            [](Form&, QObject* container) -> QObject* { return new SaveDialog(container); },
            &SaveDialog::setDescribed);
        registerKind(QStringLiteral("Query"), windowOwned<db::Query>(), setQueryProperty,
                     Placement::Anywhere);
        return true;
    }();
    (void)registered;
}

} // namespace kestu::ui
