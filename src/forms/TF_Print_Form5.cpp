#include "TF_Print_Form5.h"

#include "EnterNavigation.h"
#include "TF_Preview.h"
#include "TF_RelatorioExportar.h"

#include "platform/ui/Application.h"
#include "platform/ui/Cursors.h"
#include "platform/ui/PendingInput.h"
#include "platform/ui/SilentAbort.h"

namespace kestu::forms {

QPointer<TF_Print_Form5> F_Print_Form5;

namespace {

// Schedules a window's release when the scope ends, however it ends.
struct ReleaseAtEnd {
    QObject* window;
    ~ReleaseAtEnd() { ui::Application::release(window); }
};

} // namespace

TF_Print_Form5::TF_Print_Form5(QWidget* owner)
    : ui::Form(owner) {}

TF_Print_Form5::~TF_Print_Form5() = default;

void TF_Print_Form5::FormCreate(QObject*) {
    ui::Application::instance().processMessages();
    EventoVisualizaFilho = B_Visualiza->handler("OnClick");
    EventoImprimeFilho = B_Imprime->handler("OnClick");
    B_Visualiza->setHandler("OnClick", ui::Handler::find(this, "VisualizaProtegido", ui::EventShape::Notify));
    B_Imprime->setHandler("OnClick", ui::Handler::find(this, "ImprimeProtegido", ui::EventShape::Notify));
    BotaoClicado = false;
}

void TF_Print_Form5::FormShow(QObject*) {}

void TF_Print_Form5::FormKeyPress(QObject*, QChar& Key) {
    enterNavigation(*this, Key);
}

void TF_Print_Form5::B_VisualizaClick(QObject*) {}

void TF_Print_Form5::B_ImprimeClick(QObject*) {}

void TF_Print_Form5::B_SairClick(QObject*) {
    close();
}

void TF_Print_Form5::ToolButton6Click(QObject*) {
    close();
}

void TF_Print_Form5::B_ConfiguraClick(QObject*) {
    PrintDialog1->execute();
}

void TF_Print_Form5::VisualizaProtegido(QObject* Sender) {
    runGuarded(EventoVisualizaFilho, Sender);
}

void TF_Print_Form5::ImprimeProtegido(QObject* Sender) {
    runGuarded(EventoImprimeFilho, Sender);
}

void TF_Print_Form5::runGuarded(const ui::Handler& handler, QObject* sender) {
    // A click that arrives while a run processes events is dropped without a message.
    if (BotaoClicado)
        throw ui::SilentAbort();
    // So is one the person gave while the previous run kept the window busy, whenever it comes
    // through (a shortcut's click comes a moment after its key), and a second press right after
    // the one that started that run (Alt+V pressed twice, as a double click).
    if (ui::repeatsBusyAction())
        throw ui::SilentAbort();
    // The control the person was in gets the focus back once the run and its messages are over:
    // the next keys go where they went before the click.
    const QPointer<QWidget> focused = activeControl();
    // The focused field's exit step (validation, reformatting) runs before the report does; a
    // field that refuses to let go (it has said why) stops the click there.
    if (!setActiveControl(nullptr))
        throw ui::SilentAbort();
    BotaoClicado = true;
    try {
        const ui::ScreenCursor hourglass(Qt::WaitCursor);
        handler(sender);
    } catch (...) {
        finishGuardedRun(focused);
        throw;
    }
    finishGuardedRun(focused);
}

void TF_Print_Form5::finishGuardedRun(QWidget* focused) {
    // A click or key that reached the window while the run kept it busy (a double click, Alt+V
    // pressed twice) was meant for the run that just ended: it goes, rather than starting
    // another run now.
    ui::dropPendingInput();
    BotaoClicado = false;
    // A handler that gave the focus to a control itself (the field a message was about) keeps it.
    if (focused && !activeControl() && isVisible() && focused->isVisible() && focused->isEnabled())
        focused->setFocus(Qt::OtherFocusReason);
}

void TF_Print_Form5::Preview(QObject*, report::Report& report) {
    F_Preview = ui::Application::instance().createForm<TF_Preview>();
    const ReleaseAtEnd release{F_Preview};
    F_Preview->Execute(report);
}

void TF_Print_Form5::exportar_relatorio(db::Query& Q_Registro, ReportOutput& report, int NumeroTotalColunas) {
    F_RelatorioExportar = ui::Application::instance().createForm<TF_RelatorioExportar>();
    const ReleaseAtEnd release{F_RelatorioExportar};
    F_RelatorioExportar->Q_Registro = &Q_Registro;
    F_RelatorioExportar->ppRelatorio = &report;
    F_RelatorioExportar->NumeroTotalColunas = NumeroTotalColunas;
    F_RelatorioExportar->showModal();
}

} // namespace kestu::forms
