/*
 * Keeps one shared map from class name to factory; create looks the name up and runs the factory
 * it finds.
 */
#include "FormRegistry.h"

#include <QMap>

namespace kestu::ui::FormRegistry {

namespace {
QMap<QString, Factory>& factories() {
    static QMap<QString, Factory> map;
    return map;
}
} // namespace

void add(const QString& className, Factory factory) {
    // Adding a name again replaces its earlier factory.
    factories().insert(className, std::move(factory));
}

QStringList classNames() {
    return factories().keys();
}

Form* create(const QString& className, QWidget* owner) {
    const auto it = factories().constFind(className);
    return it == factories().constEnd() ? nullptr : (*it)(owner);
}

} // namespace kestu::ui::FormRegistry
