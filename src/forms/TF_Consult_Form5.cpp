#include "TF_Consult_Form5.h"

#include "platform/db/DatabaseError.h"
#include "platform/db/Query.h"
#include "platform/ui/Cursors.h"
#include "platform/ui/SilentAbort.h"
#include "platform/ui/grid/DataGrid.h"

namespace kestu::forms {

namespace {
const QString orderByMarker = QStringLiteral("/* Clausula ORDER BY */");
const QString whereMarker = QStringLiteral("/* Clausula WHERE */");
} // namespace

TF_Consult_Form5::TF_Consult_Form5(QWidget* owner)
    : TF_Single_Form5(owner) {}

void TF_Consult_Form5::B_LocalizaClick(QObject*) {
    // A field that refuses to let go (it has said why) stops the locate action, as the print
    // window base's click guard stops a report.
    if (!setActiveControl(nullptr))
        throw ui::SilentAbort();
}

void TF_Consult_Form5::CliqueTitulo(kestu::ui::GridColumn* Column) {
    const ui::ScreenCursor hourglass(Qt::WaitCursor);
    ui::DataGrid* grid = Column->grid();
    db::Query* query = grid->query();
    if (!query)
        throw db::DatabaseError(QStringLiteral("The grid %1 shows no query").arg(grid->objectName()));
    const QString field = Column->fieldName();
    QStringList lines = query->sql();
    // The last marker line wins; a marker on line 0 counts as none, as the statement's own text
    // starts there.
    qsizetype marker = 0;
    for (qsizetype i = 0; i < lines.size(); ++i)
        if (lines[i].contains(orderByMarker))
            marker = i;
    if (marker != 0)
        lines.erase(lines.begin() + marker, lines.end());
    else
        lines.append(whereMarker);
    lines.append(orderByMarker);
    lines.append(QStringLiteral("ORDER BY \"%1\"").arg(QString(field).replace(u'"', QStringLiteral("\"\""))));
    query->setSql(lines);
    query->open();
    grid->reload();
}

} // namespace kestu::forms
