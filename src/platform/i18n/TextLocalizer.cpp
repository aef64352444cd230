/*
 * Reads the texts of all listed languages into memory at once and answers lookups from there,
 * without going back to the file. Loading drops the selected language but not the active flag, so
 * setLanguageIndex() must follow each load.
 */
#include "TextLocalizer.h"

#include <QFile>
#include <QSettings>
#include <stdexcept>

namespace kestu::i18n {

TextLocalizer::TextLocalizer(QObject* parent)
    : QObject(parent) {}

void TextLocalizer::loadFromFile(const QString& path) {
    // QSettings reports no error for a file that does not exist, so opening it here first is what
    // catches that and supplies the reason.
    QFile probe(path);
    if (!probe.open(QIODevice::ReadOnly))
        throw std::runtime_error(QStringLiteral("Cannot read the translation file %1: %2")
                                     .arg(path, probe.errorString())
                                     .toStdString());
    probe.close();
    QSettings file(path, QSettings::IniFormat);
    if (file.status() != QSettings::NoError)
        throw std::runtime_error(
            QStringLiteral("The translation file %1 is malformed").arg(path).toStdString());
    const QStringList languages = file.value(QStringLiteral("Languages/Names")).toStringList();
    if (languages.isEmpty())
        throw std::runtime_error(
            QStringLiteral("The translation file %1 lists no languages").arg(path).toStdString());
    // The checks that throw come before this point, so a file they reject leaves the earlier
    // languages, texts and selection in place.
    m_languages = languages;
    m_texts.clear();
    for (const QString& language : languages) {
        file.beginGroup(language);
        QHash<QString, QString>& texts = m_texts[language];
        for (const QString& key : file.childKeys())
            texts.insert(key, file.value(key).toString());
        file.endGroup();
    }
    m_index = -1;
}

void TextLocalizer::setLanguageIndex(int index) {
    m_index = index >= 0 && index < m_languages.size() ? index : -1;
}

// A key the selected language lacks also gets the built-in text.
QString TextLocalizer::text(const QString& key, const QString& builtIn) const {
    if (!m_active || m_index < 0)
        return builtIn;
    return m_texts.value(m_languages[m_index]).value(key, builtIn);
}

} // namespace kestu::i18n
