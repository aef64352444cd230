#pragma once

#include <QByteArray>

#include "platform/ui/Control.h"

#include <QFrame>

namespace kestu::ui {

class Form;
struct DescriptionValue;

// A container with an optional raised or lowered edge and an optional centred caption.
class Panel : public QFrame, public Control {
    Q_OBJECT
public:
    // Sets a property its window description gives (see ComponentKinds.h); false when the
    // control has no such property.
    static bool setDescribed(Form& form, QObject* component, const QByteArray& property,
                             const DescriptionValue& value);

    enum class Bevel { None, Raised, Lowered };

    explicit Panel(QWidget* parent = nullptr);

    void setBevelOuter(Bevel bevel);
    QString caption() const { return m_caption; }
    void setCaption(const QString& caption);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QString m_caption;
};

} // namespace kestu::ui
