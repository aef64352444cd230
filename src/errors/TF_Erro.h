#pragma once

// Unit U_Erro: the library's handler for unexpected errors.

#include "platform/ui/controls/Image.h"

#include "platform/ui/Form.h"
#include "platform/ui/MenuItem.h"
#include "platform/ui/PopupMenu.h"
#include "platform/ui/controls/Memo.h"
#include "platform/ui/controls/SpeedButton.h"

#include <exception>
#include <optional>

namespace kestu::errors {

// The error window (F_Erro). Created hidden at load and reused for every error; DBSync makes
// Translate the application object's exception handler, so every exception that escapes an event
// handler of a library window ends here (the silent abort is dropped before).
//
// Translate shows the host database's translation of the raw message and keeps the raw one for
// "Copiar informações técnicas". A message containing "CTB_ONLINE" (letter case counts) is a
// failure of the online accounting integration instead: the host records its inconsistencies,
// the listing window shows them when there are any, and the table is emptied again.
class TF_Erro : public ui::Form {
    Q_OBJECT
public:
    explicit TF_Erro(QWidget* owner = nullptr);

    ui::Published<Image> Image1{this, "Image1"};
    ui::Published<Image> Image2{this, "Image2"};
    ui::Published<ui::Memo> Memo1{this, "Memo1"};
    ui::Published<ui::SpeedButton> SpeedButton1{this, "SpeedButton1"};
    ui::Published<ui::PopupMenu> PopupMenu1{this, "PopupMenu1"};
    ui::Published<ui::MenuItem> Copiarinformaestcnicas1{this, "Copiarinformaestcnicas1"};
    ui::Published<ui::MenuItem> Fechar1{this, "Fechar1"};

    // The raw message of the exception last shown.
    QString sMensagemTecnica;

    // The exception handler. Returns when the user has closed the window or the listing. Never
    // throws: when the translation itself fails the raw message is shown, and a failure of the
    // accounting branch is shown here with its own (translated) message.
    void Translate(QObject* Sender, const std::exception& E) noexcept;

    // The clipboard text of "Copiar informações técnicas", as Copiarinformaestcnicas1Click
    // builds it.
    QString technicalInformation() const;

public slots:
    void SpeedButton1Click(QObject* Sender);
    void Copiarinformaestcnicas1Click(QObject* Sender);

protected:
    void loaded() override;

private:
    // The ordinary branch: fills the memo and shows the window modally. The memo gets the host's
    // translation of the raw message (the raw message when there is none) or, for a failure the
    // library worded for the user, that wording; the raw message is the technical information.
    void showMessage(const QString& technical, const std::optional<QString>& forUser = std::nullopt);
    // The accounting branch; database errors reach the caller after the reset block has run.
    void processInconsistencies();

    bool m_showing = false;
};

// The error window of the library (null before load and after LibExit).
extern TF_Erro* F_Erro;

} // namespace kestu::errors
