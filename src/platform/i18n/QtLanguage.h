#pragma once

namespace kestu::i18n {

// Qt's own texts and formats in the session's language: the print, file and message dialogs
// speak it (Qt's translation for the language, from the system's Qt translations) and the
// calendar and the other locale-aware widgets follow it (it becomes the default locale, and the
// windows that exist take it too). Qt's technical texts, such as the system's error messages,
// stay in English. The main language dispatcher applies its language here.
namespace QtLanguage {

// 1 Portuguese (Brazil), 2 Spanish, 3 English; any other number Portuguese. Without a Qt
// application only the locale changes; the translation comes with the next apply().
void apply(int language);
// Takes Qt's translation away and gives back the locale there was before the first apply().
void remove();

// The locale name a language number stands for ("pt_BR", "es", "en_US").
const char* localeName(int language);

} // namespace QtLanguage

} // namespace kestu::i18n
