#pragma once

#include "Application.h"

#include <QStringList>
#include <functional>

namespace kestu::ui {

// The window classes the library knows by name, for the developer tool that lists and
// photographs them. Each module registers its windows from a function the tool calls.
namespace FormRegistry {

using Factory = std::function<Form*(QWidget* owner)>;

void add(const QString& className, Factory factory);
template <class T> void add(const QString& className) {
    add(className, [](QWidget* owner) -> Form* { return Application::instance().createForm<T>(owner); });
}
// Registered class names, sorted.
QStringList classNames();
// Creates a window of that class through the application object; null for an unknown name.
Form* create(const QString& className, QWidget* owner = nullptr);

} // namespace FormRegistry

} // namespace kestu::ui
