/*
 * Teaches window descriptions two component kinds, a picture and a column grid, each as a pair of
 * functions: one builds the widget in its container, the other applies a single described property
 * and returns false for a name it does not handle. Grid properties arrive one at a time, so
 * partial values are parked as dynamic properties on the grid itself, and its columns or footer
 * are set again from them as each related value arrives.
 */
#include "ErrorKinds.h"

#include "platform/ui/controls/Image.h"
#include "platform/ui/grid/ColumnGrid.h"

#include "platform/ui/ComponentKinds.h"
#include "platform/ui/Description.h"
#include "platform/ui/Form.h"

#include <QDir>
#include <QPixmap>
#include <mutex>

// The module's compiled-in resources. Inside the add-on, the library's load runs from a static
// constructor that may come before the resources' own; registering twice is harmless.
static void initializeErrorResources() {
    // Q_INIT_RESOURCE declares a function where it stands, so it must stay outside every namespace
    // or the link fails.
    Q_INIT_RESOURCE(kestu_errors_windows);
    Q_INIT_RESOURCE(kestu_errors_images);
    Q_INIT_RESOURCE(kestu_errors_layouts);
}

namespace kestu::errors {

namespace {

// The grid's columns come from three parallel lists, kept on the grid as they arrive, so the
// description may give them in any order; the columns are rebuilt from what is known so far.
void applyColumns(ColumnGrid* grid, const ui::DescriptionValue& v) {
    const QStringList fields = grid->property("kestuFields").toStringList();
    const QStringList titles = grid->property("kestuTitles").toStringList();
    const QStringList widths = grid->property("kestuWidths").toStringList();
    // Titles or widths that come before the fields just wait on the grid until Fields arrives.
    if (fields.isEmpty())
        return;
    // A list not yet given is empty and passes: three fields alone are accepted, three fields with
    // two titles are reported.
    if ((!titles.isEmpty() && titles.size() != fields.size()) ||
        (!widths.isEmpty() && widths.size() != fields.size()))
        v.fail(QStringLiteral("Fields, Titles and Widths need one item per column"));
    QList<ColumnGrid::Column> columns;
    // value() falls back when a list is missing, so a field "lot" given alone becomes a column
    // titled "lot" of width 0.
    for (qsizetype i = 0; i < fields.size(); ++i)
        columns.append({fields[i], titles.value(i, fields[i]), widths.value(i).toInt()});
    grid->setColumns(columns);
}

} // namespace

void registerErrorKinds() {
    static std::once_flag once;
    std::call_once(once, [] {
        initializeErrorResources();
        ui::ComponentKinds::registerKind(
            QStringLiteral("Image"),
            [](ui::Form&, QObject* container) -> QObject* {
                return new Image(static_cast<QWidget*>(container));
            },
            [](ui::Form&, QObject* o, const QByteArray& p, const ui::DescriptionValue& v) {
                if (p != "Picture")
                    return false;
                if (QPixmap(v.text()).isNull())
                    v.fail(QStringLiteral("no picture '%1'").arg(v.text()));
                static_cast<Image*>(o)->setPicture(v.text());
                return true;
            });
        ui::ComponentKinds::registerKind(
            QStringLiteral("ColumnGrid"),
            [](ui::Form&, QObject* container) -> QObject* {
                return new ColumnGrid(static_cast<QWidget*>(container));
            },
            [](ui::Form& form, QObject* o, const QByteArray& p, const ui::DescriptionValue& v) {
                auto* grid = static_cast<ColumnGrid*>(o);
                if (p == "Query") {
                    // The cast gives null both for an unknown name and for a component that is no
                    // query, so one message covers both.
                    auto* query = qobject_cast<db::Query*>(form.findComponent(v.text()));
                    if (!query)
                        v.fail(QStringLiteral("no query '%1'").arg(v.text()));
                    grid->setQuery(query);
                } else if (p == "Fields") {
                    grid->setProperty("kestuFields", v.items);
                    applyColumns(grid, v);
                } else if (p == "Titles") {
                    grid->setProperty("kestuTitles", v.items);
                    applyColumns(grid, v);
                } else if (p == "Widths") {
                    QStringList widths;
                    // Each item is converted through a copy of v holding only that item; the
                    // numbers go back to text because applyColumns reads a string list.
                    for (const QString& item : v.items) {
                        ui::DescriptionValue one = v;
                        one.items = QStringList{item};
                        widths.append(QString::number(one.toInt()));
                    }
                    grid->setProperty("kestuWidths", widths);
                    applyColumns(grid, v);
                } else if (p == "FooterField") {
                    // Whichever half of the footer comes first is set with the other still empty;
                    // the second call then has both.
                    grid->setFooter(v.text(), grid->property("kestuFooterFormat").toString());
                    grid->setProperty("kestuFooterField", v.text());
                } else if (p == "FooterFormat") {
                    grid->setProperty("kestuFooterFormat", v.text());
                    grid->setFooter(grid->property("kestuFooterField").toString(), v.text());
                } else {
                    return false;
                }
                return true;
            });
    });
}

} // namespace kestu::errors
