/*
 * Switches Qt's default locale and its translated dialog texts together, and can undo both.
 * apply() remembers the locale it found the first time, sets the new one, swaps the translator and
 * then tells the application. remove() runs the same steps backwards. Both work on one
 * process-wide State without a lock.
 */
#include "QtLanguage.h"

#include "LanguageDispatcher.h"

#include <QCoreApplication>
#include <QEvent>
#include <QLibraryInfo>
#include <QLocale>
#include <QPointer>
#include <QTranslator>
#include <optional>

namespace kestu::i18n::QtLanguage {

namespace {

// Qt's translation for the texts a person reads in Qt's dialogs and controls only. Qt's other texts
// (the system's error messages above all) stay in English: they are technical detail.
class ShownTextsTranslator : public QTranslator {
public:
    using QTranslator::QTranslator;

    // Contexts are matched by prefix, so "QPrint" also covers "QPrintDialog" and
    // "QPrintPreviewDialog". The null string returned for other contexts makes Qt go on to the
    // next installed translator and finally to the source text.
    QString translate(const char* context, const char* sourceText, const char* disambiguation,
                      int n) const override {
        static const char* const shown[] = {"QPrint",           "QPage",
                                            "QUnixPrint",       "QCups",
                                            "QFileDialog",      "QFileSystemModel",
                                            "QSideBar",         "QMessageBox",
                                            "QDialogButtonBox", "QPlatformTheme",
                                            "QGnomeTheme",      "QShortcut",
                                            "QLineEdit",        "QWidgetTextControl",
                                            "QAbstractSpinBox", "QScrollBar",
                                            "QColorDialog",     "QFontDialog",
                                            "QInputDialog",     "QErrorMessage",
                                            "QWizard",          "QProgressDialog",
                                            "QCalendarWidget",  "QDateTimeEdit",
                                            "QToolButton",      "QMenu",
                                            "QComboBox",        "QTabBar",
                                            "QDockWidget",      "QMdiSubWindow"};
        // A null context becomes an empty name, which starts with none of the prefixes and so
        // stays untranslated.
        const QLatin1StringView name(context ? context : "");
        for (const char* prefix : shown)
            if (name.startsWith(QLatin1StringView(prefix)))
                return QTranslator::translate(context, sourceText, disambiguation, n);
        return {};
    }
};

struct State {
    // The translator is a child of the application and dies with it; the QPointer then reads null
    // instead of dangling.
    QPointer<QTranslator> translator;
    std::optional<QLocale> before; // the default locale before the first apply
};

State& state() {
    static State s;
    return s;
}

void removeTranslator() {
    State& s = state();
    if (!s.translator)
        return;
    if (QCoreApplication::instance())
        QCoreApplication::removeTranslator(s.translator);
    // Deleting also clears the QPointer, so a second call returns early.
    delete s.translator.data();
}

// The windows that exist take the new default locale (a window created later takes it anyway).
void tellWindows() {
    if (QCoreApplication* app = QCoreApplication::instance()) {
        // sendEvent delivers the event before it returns, so the event can live on the stack.
        QEvent change(QEvent::LocaleChange);
        QCoreApplication::sendEvent(app, &change);
    }
}

} // namespace

const char* localeName(int language) {
    switch (language) {
    case LanguageDispatcher::Spanish:
        return "es";
    case LanguageDispatcher::English:
        return "en_US";
    default:
        return "pt_BR";
    }
}

void apply(int language) {
    State& s = state();
    // Only the first apply() saves the locale: after Portuguese and then Spanish, remove() still
    // gives back the one from before Portuguese.
    if (!s.before)
        s.before = QLocale();
    const QLocale locale(QString::fromLatin1(localeName(language)));
    QLocale::setDefault(locale);
    // The old translator goes before the new one is looked for, so two never stack up and a
    // language without a translation file does not keep the previous language's texts.
    removeTranslator();
    if (QCoreApplication::instance()) {
        auto* translator = new ShownTextsTranslator(QCoreApplication::instance());
        // qtbase_pt_BR.qm, else qtbase_pt.qm; none (English) leaves Qt's own texts.
        if (translator->load(locale, QStringLiteral("qtbase"), QStringLiteral("_"),
                             QLibraryInfo::path(QLibraryInfo::TranslationsPath))) {
            // State learns of the translator only once its file has loaded; one that failed to
            // load is deleted and never recorded.
            QCoreApplication::installTranslator(translator);
            s.translator = translator;
        } else {
            delete translator;
        }
    }
    tellWindows();
}

void remove() {
    State& s = state();
    removeTranslator();
    // Without an earlier apply() there is nothing to restore and the windows are not told. The
    // reset lets the next apply() save the locale afresh.
    if (s.before) {
        QLocale::setDefault(*s.before);
        s.before.reset();
        tellWindows();
    }
}

} // namespace kestu::i18n::QtLanguage
