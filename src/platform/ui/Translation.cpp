/*
 * Keeps a table of texts by key and writes one column of it into the form, its components and the
 * dialog texts. The description fills the table through setDescribed, languages first and then
 * rows; loaded() applies the dispatcher's active language and follows its changes. Applying goes
 * through the same property setters that descriptions use.
 */
#include "Translation.h"

#include "ComponentKinds.h"
#include "Description.h"
#include "DialogTexts.h"
#include "Form.h"

#include "platform/i18n/LanguageDispatcher.h"

namespace kestu::ui {

Translation::Translation(Form* form)
    : QObject(form)
    , Control(this)
    , m_form(form) {}

void Translation::addRow(const QString& key, const QStringList& texts) {
    // A key given again replaces its row in place, so keys stay unique and the order in which rows
    // are applied does not change.
    for (Row& r : m_rows) {
        if (r.key == key) {
            r.texts = texts;
            return;
        }
    }
    m_rows.append({key, texts});
}

QStringList Translation::row(const QString& key) const {
    for (const Row& r : m_rows)
        if (r.key == key)
            return r.texts;
    return {};
}

void Translation::apply(int language) {
    if (language < 1 || language > m_languages.size())
        language = 1;
    for (const Row& r : std::as_const(m_rows)) {
        // A row too short for this language is skipped, so its target keeps the text it had.
        if (language > r.texts.size())
            continue;
        const QString text = r.texts[language - 1];
        if (r.key.startsWith(QLatin1String("Dialog."))) {
            // The 7 is the length of "Dialog.", so "Dialog.Yes" sets the text for "Yes".
            DialogTexts::setText(r.key.mid(7), text);
            continue;
        }
        // The last dot parts component from property: "B_Sair.Hint" gives "B_Sair" and "Hint".
        // Without a dot the index is -1, so the target stays the form and mid(0) takes the whole
        // key.
        const int dot = int(r.key.lastIndexOf(u'.'));
        QObject* target = m_form;
        if (dot > 0)
            target = m_form->findComponent(r.key.left(dot));
        if (!target)
            continue;
        // A property that a description derived from this translation's own set belongs to that
        // description: the derived window's caption is not the base's "Relatorio".
        const QByteArray property = r.key.mid(dot + 1).toLatin1();
        if (m_form->descriptionLevelOf(target, property) > m_form->descriptionLevelOf(this))
            continue;
        DescriptionValue value;
        value.items = QStringList{text};
        value.file = objectName();
        ComponentKinds::applyProperty(*m_form, target, property, value);
    }
    m_language = language;
}

void Translation::loaded() {
    i18n::LanguageDispatcher* dispatcher = i18n::LanguageDispatcher::main();
    if (!dispatcher)
        return;
    // The signal reports only later changes, so the current language is applied by hand first.
    apply(dispatcher->activeLanguage());
    connect(dispatcher, &i18n::LanguageDispatcher::languageChanged, this,
            [this](int language) { apply(language); });
}

bool Translation::setDescribed(Form&, QObject* component, const QByteArray& property,
                               const DescriptionValue& value) {
    auto* t = static_cast<Translation*>(component);
    if (property == "Languages") {
        t->setLanguages(value.items);
        return true;
    }
    // Row lengths are checked against the language count, so Languages must come first in the
    // description.
    if (t->languages().isEmpty())
        value.fail(QStringLiteral("the languages come before the texts"));
    if (value.items.size() != t->languages().size())
        value.fail(
            QStringLiteral("%1 texts for %2 languages").arg(value.items.size()).arg(t->languages().size()));
    t->addRow(QString::fromLatin1(property), value.items);
    return true;
}

} // namespace kestu::ui
