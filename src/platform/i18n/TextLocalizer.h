#pragma once

#include <QHash>
#include <QObject>
#include <QStringList>

namespace kestu::i18n {

// Replaces the built-in texts of the component pack (grid menus, filter dialogs, …) by those of
// a translation file. The file is an INI file:
//
//   [Languages]
//   Names=English,Português (Brasil)      ; the languages, in order from index 0
//   [Português (Brasil)]
//   sdxGridNoDataInfo=<Sem dados para exibir>
//
// Inactive until a file is loaded, a language selected and the localizer activated.
class TextLocalizer : public QObject {
    Q_OBJECT
public:
    explicit TextLocalizer(QObject* parent = nullptr);

    // Reads the file; throws std::runtime_error when it cannot be read or has no language list.
    void loadFromFile(const QString& path);
    const QStringList& languages() const { return m_languages; }

    // Selects a language by its index in the file (from 0); out of range selects none.
    void setLanguageIndex(int index);
    int languageIndex() const { return m_index; }

    void setActive(bool active) { m_active = active; }
    bool isActive() const { return m_active; }

    // The text for a key in the selected language while active, else the built-in text.
    QString text(const QString& key, const QString& builtIn) const;

private:
    QStringList m_languages;
    QHash<QString, QHash<QString, QString>> m_texts; // language → key → text
    int m_index = -1;
    bool m_active = false;
};

} // namespace kestu::i18n
