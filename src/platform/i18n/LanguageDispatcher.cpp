/*
 * Holds a language number and passes each real change on in a fixed order: the main dispatcher
 * first switches Qt's own locale and translation, then languageChanged goes out. A dispatcher that
 * is not the main one only emits the signal.
 */
#include "LanguageDispatcher.h"

#include "QtLanguage.h"

#include <QPointer>

namespace kestu::i18n {

namespace {
// The QPointer turns null by itself when the dispatcher is destroyed, so main() cannot return a
// dangling pointer.
QPointer<LanguageDispatcher>& mainDispatcher() {
    static QPointer<LanguageDispatcher> dispatcher;
    return dispatcher;
}
} // namespace

LanguageDispatcher::LanguageDispatcher(QObject* parent)
    : QObject(parent) {}

const QStringList& LanguageDispatcher::languageNames() {
    static const QStringList names{QStringLiteral("Portuguese"), QStringLiteral("Spanish"),
                                   QStringLiteral("English")};
    return names;
}

void LanguageDispatcher::setActiveLanguage(int language) {
    if (language < Portuguese || language > English)
        language = Portuguese;
    if (language == m_active)
        return;
    m_active = language;
    // Qt switches before the signal, so slots that re-apply their texts already find the new
    // default locale.
    if (main() == this)
        QtLanguage::apply(language);
    emit languageChanged(language);
}

LanguageDispatcher* LanguageDispatcher::main() {
    return mainDispatcher().data();
}

void LanguageDispatcher::setMain(LanguageDispatcher* dispatcher) {
    if (dispatcher == mainDispatcher())
        return;
    mainDispatcher() = dispatcher;
    if (dispatcher)
        QtLanguage::apply(dispatcher->activeLanguage());
    else
        QtLanguage::remove();
}

} // namespace kestu::i18n
