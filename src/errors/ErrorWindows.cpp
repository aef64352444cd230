#include "ErrorWindows.h"

#include "TF_Erro.h"
#include "TF_ProcessarContabilizacaoInconsistencia.h"

#include "platform/db/DatabaseError.h"
#include "platform/ui/FormRegistry.h"
#include "platform/ui/Handler.h"

#include <memory>

namespace kestu::errors {

namespace {

class Raiser : public QObject {
    Q_OBJECT
public:
    explicit Raiser(const QString& text)
        : m_text(text) {}
public slots:
    void Raise(QObject*) { throw db::DatabaseError(m_text); }

private:
    QString m_text;
};

} // namespace

void registerErrorWindows() {
    ui::FormRegistry::add<TF_Erro>(QStringLiteral("TF_Erro"));
    ui::FormRegistry::add<TF_ProcessarContabilizacaoInconsistencia>(
        QStringLiteral("TF_ProcessarContabilizacaoInconsistencia"));
}

void raiseFromWindow(const QString& text) {
    Raiser raiser(text);
    std::unique_ptr<forms::TF_Single_Form5> window(
        ui::Application::instance().createForm<forms::TF_Single_Form5>());
    window->setCaption(QStringLiteral("Kestu"));
    window->B_Sair->setHandler("OnClick", ui::Handler::find(&raiser, "Raise", ui::EventShape::Notify));
    window->show();
    window->B_Sair->click();
}

} // namespace kestu::errors

#include "ErrorWindows.moc"
