#pragma once

#include <QByteArray>

#include "Control.h"

#include <QList>
#include <QObject>
#include <QStringList>

namespace kestu::ui {

struct DescriptionValue;

class Form;

// A window's translation component: a table of texts per language for its window's properties,
// its components' properties and the message-dialog texts. It follows the main language dispatcher
// (LanguageDispatcher::main()): when the window's components exist it applies the dispatcher's
// language, and again whenever the language changes. Language n takes the table's column n.
//
// In a description, each row is a property line of the component:
//   siLang_F_Print_Form5: Translation
//     Languages = Portuguese, Spanish, English
//     Caption = "Relatorio", "Reporte", "Report"              the window's caption
//     B_Sair.Hint = "Fechar a janela", "Cierre la ventana", "Close the window"
//     Dialog.Yes = "&Yes", "&Sí", "&Yes"                      a message-dialog text
class Translation : public QObject, public Control {
    Q_OBJECT
public:
    // Sets a property its window description gives (see ComponentKinds.h); false when the
    // control has no such property.
    static bool setDescribed(Form& form, QObject* component, const QByteArray& property,
                             const DescriptionValue& value);

    explicit Translation(Form* form);

    QStringList languages() const { return m_languages; }
    void setLanguages(const QStringList& languages) { m_languages = languages; }
    // One row: "Property" of the window, "Component.Property", or "Dialog.Key".
    void addRow(const QString& key, const QStringList& texts);
    QStringList row(const QString& key) const;

    // The language last applied (0 before any).
    int language() const { return m_language; }
    // Applies column language (1 to the number of languages); other numbers apply column 1.
    void apply(int language);

    void loaded() override;

private:
    struct Row {
        QString key;
        QStringList texts;
    };
    Form* m_form;
    QStringList m_languages;
    QList<Row> m_rows;
    int m_language = 0;
};

} // namespace kestu::ui
