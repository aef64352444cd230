#include "MenuItem.h"

#include "Description.h"

#include <QKeySequence>

namespace kestu::ui {

MenuItem::MenuItem(QObject* parent)
    : QAction(parent)
    , Control(this) {
    // The shortcut belongs to the whole window, not only to the open menu.
    setShortcutContext(Qt::WindowShortcut);
    connect(this, &QAction::triggered, this, [this] { fireGuarded("OnClick"); });
}

void MenuItem::setCaption(const QString& caption) {
    m_caption = caption;
    setSeparator(caption == QLatin1String("-"));
    showCaption();
}

void MenuItem::setShortCut(const QKeySequence& keys) {
    setShortcut(keys);
    showCaption();
}

QString MenuItem::shortCutText(const QKeySequence& keys) {
    QStringList parts;
    for (int i = 0; i < keys.count(); ++i) {
        const QKeyCombination key = keys[i];
        // Qt calls the main Enter key "Return"; the suite's users know it as Enter.
        if (key.key() == Qt::Key_Return || key.key() == Qt::Key_Enter) {
            QString modifiers = QKeySequence(QKeyCombination(key.keyboardModifiers(), Qt::Key_A))
                                    .toString(QKeySequence::NativeText);
            modifiers.chop(1);
            parts << modifiers + QStringLiteral("Enter");
        } else
            parts << QKeySequence(key).toString(QKeySequence::NativeText);
    }
    return parts.join(QStringLiteral(", "));
}

void MenuItem::showCaption() {
    // A separator draws its text in some styles: it has none. The menu shows what follows a tab
    // as the shortcut's name instead of Qt's own.
    if (isSeparator())
        setText(QString());
    else if (shortcut().isEmpty())
        setText(m_caption);
    else
        setText(m_caption + u'\t' + shortCutText(shortcut()));
}

bool MenuItem::setDescribed(Form&, QObject* component, const QByteArray& property,
                            const DescriptionValue& value) {
    auto* item = static_cast<MenuItem*>(component);
    if (property == "Caption") {
        item->setCaption(value.text());
    } else if (property == "ShortCut") {
        const QKeySequence keys = QKeySequence::fromString(value.text(), QKeySequence::PortableText);
        if (keys.isEmpty())
            value.fail(QStringLiteral("'%1' is not a shortcut").arg(value.text()));
        item->setShortCut(keys);
    } else if (property == "Enabled") {
        item->setEnabled(value.toBool());
    } else if (property == "Visible") {
        item->setVisible(value.toBool());
    } else if (property == "Checked") {
        item->setCheckable(true);
        item->setChecked(value.toBool());
    } else {
        return false;
    }
    return true;
}

} // namespace kestu::ui
