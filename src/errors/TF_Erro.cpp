#include "TF_Erro.h"

#include "ErrorKinds.h"
#include "ErrorsSql.h"
#include "TF_ProcessarContabilizacaoInconsistencia.h"

#include "platform/db/Database.h"
#include "platform/db/DatabaseError.h"
#include "platform/db/Query.h"
#include "platform/system/PrintableText.h"
#include "platform/ui/Application.h"
#include "platform/ui/SilentAbort.h"
#include "platform/ui/UserError.h"
#include "session/SessionSql.h"

#include <QClipboard>
#include <QGuiApplication>
#include <cstdio>

namespace kestu::errors {

TF_Erro* F_Erro = nullptr;

namespace {

const QString kAccountingMarker = QStringLiteral("CTB_ONLINE");

// The host's translation of a raw error text; throws when the database cannot give one.
QString translation(const QString& message, QObject* owner) {
    db::Query query(owner);
    session::sql::prepare(query, sql::kMensagemErro);
    query.bindString(QStringLiteral("1"), message);
    query.open();
    if (query.eof() || query.fieldByName(QStringLiteral("mensagem")).isNull())
        throw db::DatabaseError(QStringLiteral("No translation"));
    return query.fieldByName(QStringLiteral("mensagem")).asString();
}

} // namespace

TF_Erro::TF_Erro(QWidget* owner)
    : ui::Form(owner) {
    registerErrorKinds();
}

void TF_Erro::loaded() {
    ui::Form::loaded();
    // Borderless text on the background; the memo opens the window's menu, not the editor's.
    Memo1->setFrameShape(QFrame::NoFrame);
    Memo1->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(Memo1.get(), &QWidget::customContextMenuRequested, this,
            [this](const QPoint& at) { PopupMenu1->popup(Memo1->viewport()->mapToGlobal(at)); });
    SpeedButton1->setCursor(Qt::PointingHandCursor);
    // The memo is the only control that takes the focus.
    SpeedButton1->setFocusPolicy(Qt::NoFocus);
    Image1->lower();
}

void TF_Erro::Translate(QObject*, const std::exception& E) noexcept {
    try {
        const QString message = QString::fromUtf8(E.what());
        if (const auto* own = dynamic_cast<const ui::UserError*>(&E)) {
            showMessage(message, own->message());
            return;
        }
        if (!message.contains(kAccountingMarker)) {
            showMessage(message);
            return;
        }
        try {
            processInconsistencies();
        } catch (const ui::SilentAbort&) {
        } catch (const std::exception& failure) {
            // Not handled again as an accounting failure: shown as it is, translated.
            showMessage(QString::fromUtf8(failure.what()));
        }
    } catch (const std::exception& e) {
        std::fprintf(stderr, "kestu: error while showing an error: %s\n",
                     qPrintable(system::printable(QString::fromUtf8(e.what()))));
    } catch (...) {
        std::fprintf(stderr, "kestu: error while showing an error\n");
    }
}

void TF_Erro::showMessage(const QString& message, const std::optional<QString>& forUser) {
    sMensagemTecnica = message;
    QString text;
    if (forUser) {
        text = *forUser;
    } else {
        try {
            text = translation(message, this);
        } catch (const std::exception&) {
            // No translation (no connection, no function, a database that went away): the user
            // sees the raw message, and the failure stays here.
            text = message;
        }
    }
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    Memo1->setLines(text.split(u'\n'));
    // An error while the window is already up (from an event its modal loop processed) replaces
    // the texts shown; the window stays and closes once.
    if (m_showing)
        return;
    m_showing = true;
    Memo1->setFocus();
    showModal();
    m_showing = false;
}

void TF_Erro::processInconsistencies() {
    sql::executeBlock(sql::kGravaInconsistencia, this);

    std::exception_ptr failure;
    ui::Application& app = ui::Application::instance();
    F_ProcessarContabilizacaoInconsistencia = nullptr;
    try {
        F_ProcessarContabilizacaoInconsistencia = app.createForm<TF_ProcessarContabilizacaoInconsistencia>();
        db::Query& query = *F_ProcessarContabilizacaoInconsistencia->Q_Inconsistencia;
        query.close();
        query.open();
        if (!query.eof())
            F_ProcessarContabilizacaoInconsistencia->showModal();
    } catch (...) {
        failure = std::current_exception();
    }
    if (TF_ProcessarContabilizacaoInconsistencia* listing = F_ProcessarContabilizacaoInconsistencia) {
        // Its rows are read; the query lets go of the table before the table is emptied.
        listing->Q_Inconsistencia->close();
        ui::Application::release(listing);
    }
    sql::executeBlock(sql::kZeraInconsistencia, this);
    if (failure)
        std::rethrow_exception(failure);
}

void TF_Erro::SpeedButton1Click(QObject*) {
    setModalResult(mrOk);
}

QString TF_Erro::technicalInformation() const {
    const QString crlf = QStringLiteral("\r\n");
    QString memo;
    if (!Memo1->toPlainText().isEmpty())
        for (const QString& line : Memo1->lines())
            memo += line + crlf;
    const QStringList entries{QStringLiteral("****** Mensagem Exibida ******"), memo, QString(),
                              QStringLiteral("****** Mensagem Técnica ******"), sMensagemTecnica};
    QString text;
    for (const QString& entry : entries)
        text += entry + crlf;
    return text;
}

void TF_Erro::Copiarinformaestcnicas1Click(QObject*) {
    QGuiApplication::clipboard()->setText(technicalInformation());
}

} // namespace kestu::errors
