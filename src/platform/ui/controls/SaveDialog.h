#pragma once

#include "platform/ui/Control.h"

#include <QByteArray>
#include <QObject>
#include <QString>

namespace kestu::ui {

class Form;
struct DescriptionValue;

// The file-save dialog of a window, shown through the application's dialog service.
//
// In a description: kind SaveDialog, properties DefaultExt (the extension, without the dot, added
// to a name typed without one), Filter and FileName.
class SaveDialog : public QObject, public Control {
    Q_OBJECT
public:
    // Sets a property its window description gives (see ComponentKinds.h); false when the
    // control has no such property.
    static bool setDescribed(Form& form, QObject* component, const QByteArray& property,
                             const DescriptionValue& value);

    explicit SaveDialog(QObject* parent = nullptr);

    QString defaultExtension() const { return m_defaultExtension; }
    void setDefaultExtension(const QString& extension) { m_defaultExtension = extension; }
    QString filter() const { return m_filter; }
    void setFilter(const QString& filter) { m_filter = filter; }
    // The name the dialog starts with, and after a confirmed dialog the name chosen.
    QString fileName() const { return m_fileName; }
    void setFileName(const QString& name) { m_fileName = name; }

    // Shows the dialog; true, with fileName() the chosen name, when the user confirmed.
    bool execute();

private:
    QString m_defaultExtension;
    QString m_filter;
    QString m_fileName;
};

} // namespace kestu::ui
