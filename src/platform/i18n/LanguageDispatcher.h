#pragma once

#include <QObject>
#include <QStringList>

namespace kestu::i18n {

// Switches the language of the windows that follow it: 1 Portuguese, 2 Spanish, 3 English.
// Translation components connect to languageChanged and re-apply their texts. The main
// dispatcher's language is also Qt's own (see QtLanguage.h).
class LanguageDispatcher : public QObject {
    Q_OBJECT
public:
    enum Language { Portuguese = 1, Spanish = 2, English = 3 };

    explicit LanguageDispatcher(QObject* parent = nullptr);

    // The language names, numbered from 1.
    static const QStringList& languageNames();

    int activeLanguage() const { return m_active; }
    // Takes 1 to 3; any other number selects Portuguese.
    void setActiveLanguage(int language);

    // The dispatcher the library's windows follow (the session module's); null before it exists.
    static LanguageDispatcher* main();
    static void setMain(LanguageDispatcher* dispatcher);

signals:
    void languageChanged(int language);

private:
    int m_active = Portuguese;
};

} // namespace kestu::i18n
