#pragma once

#include <QList>
#include <QString>

class QPrinter;

namespace kestu::ui {

// The icon and, for message dialogs, the title of a message.
enum class DialogKind { Warning, Error, Information, Confirmation, Question, Plain };

// The buttons of a message, numbered as the answers (modal results) they give.
enum class DialogButton {
    None = 0,
    Ok = 1,
    Cancel = 2,
    Abort = 3,
    Retry = 4,
    Ignore = 5,
    Yes = 6,
    No = 7,
    All = 8,
    NoToAll = 9,
    YesToAll = 10,
    Help = 11,
};

struct DialogRequest {
    DialogKind kind = DialogKind::Plain;
    QString caption; // the window title
    QString text;    // "\r\n" and "\n" both break lines
    QList<DialogButton> buttons;
};

// A file-save dialog: the name it starts with, the extension (without the dot) it adds to a name
// typed without one, and its file-type filter (Qt's "Text (*.txt)" form; empty for all files).
struct SaveFileRequest {
    QString fileName;
    QString defaultExtension;
    QString filter;
};

// How the library asks the person at the screen. Everything the library shows or asks goes
// through the application object's service, so tests install a scripted one and check every text.
class DialogService {
public:
    virtual ~DialogService();
    // Shows a message and waits for one of its buttons.
    virtual DialogButton message(const DialogRequest& request) = 0;
    // The printer set-up dialog for a printer, changed in place; true when the user confirmed.
    virtual bool setUpPrinter(QPrinter& printer, bool pageRangeChoice) = 0;
    // The file-save dialog: the full name the user chose, empty when cancelled. Default:
    // cancelled, for services that never ask for files.
    virtual QString saveFileName(const SaveFileRequest& request);
};

// A message dialog: the title is the kind's title in the current dialog texts ("Warning", …).
DialogButton messageDlg(const QString& text, DialogKind kind, const QList<DialogButton>& buttons);
// The same through a given service instead of the application object's.
DialogButton messageDlg(DialogService& dialogs, const QString& text, DialogKind kind,
                        const QList<DialogButton>& buttons);
// A message box with a title of its own.
DialogButton messageBox(const QString& text, const QString& caption, DialogKind kind,
                        const QList<DialogButton>& buttons);

} // namespace kestu::ui
