#pragma once

#include <QByteArray>

#include "platform/ui/Control.h"

#include <QToolButton>

namespace kestu::ui {

class Form;
struct DescriptionValue;

// A button that never takes the focus, flat until the pointer is over it, with an optional glyph
// above its caption. A tool-bar button is one of these, 65 × 26 with a bold navy caption. A double
// click is one click: the second press of a double click is let go without a click (a report the
// first click started is not started again once it has ended).
class SpeedButton : public QToolButton, public Control {
    Q_OBJECT
public:
    // Sets a property its window description gives (see ComponentKinds.h); false when the
    // control has no such property.
    static bool setDescribed(Form& form, QObject* component, const QByteArray& property,
                             const DescriptionValue& value);

    explicit SpeedButton(QWidget* parent = nullptr);

    // Makes it a tool-bar button: 65 × 26, caption bold and navy, glyph above, hint on hover.
    void useToolBarLook();

    QString caption() const { return text(); }
    void setCaption(const QString& caption) { setText(caption); }
    void setGlyph(const QIcon& glyph);
    void setFlat(bool flat) { setAutoRaise(flat); }

    // Runs the bound click handler as the button's own click would; exceptions reach the caller.
    void performClick();

protected:
    // Glyph and caption as one block centred in the button, the glyph above, so that a 26-pixel
    // tool-bar button holds both. A tool-bar button without a glyph keeps the glyph's room, so
    // that the captions of a tool bar stand on one line.
    void paintEvent(QPaintEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;

private:
    bool m_toolBarLook = false;
};

} // namespace kestu::ui
