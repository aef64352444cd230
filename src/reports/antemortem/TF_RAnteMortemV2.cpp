/*
 * Collects the report's choices in a window and starts the run with them. Changes of company made
 * by the window's own code end in edEmpresaExit, which refreshes the name shown beside the code.
 * B_VisualizaClick does the inherited step, checks the date text, reads the fields through
 * parameters() and hands them to m_run. A refused or missing date ends in a silent abort with the
 * focus on the date field.
 */
#include "TF_RAnteMortemV2.h"

#include "lookup/TF_PesquisaGlobal5.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/Keys.h"
#include "platform/ui/SilentAbort.h"
#include "session/Companies.h"

#include <QDate>
#include <cmath>
#include <limits>

namespace kestu::reports::antemortem {

namespace {

constexpr int kF3 = ui::VirtualKey::F1 + 2; // 114

} // namespace

TF_RAnteMortemV2::TF_RAnteMortemV2(QWidget* owner)
    : TF_Print_Form5(owner)
    , m_run(m_data, AnteMortemRunServices::desktop()) {
    // The run owns the report, and its event comes back through the form's handler, which passes
    // it on to the same run's reports.
    m_run.reports().ppReport1.setBeforePrint([this](report::Report&) { ppReport1BeforePrint(this); });
}

TF_RAnteMortemV2::~TF_RAnteMortemV2() = default;

// An empty date travels as nullopt, leaving the warning to the run. The order is a plain cast of
// the list index, so the list's items must stay in LotOrder's sequence. A date the form cannot
// print leaves as DateRefused.
AnteMortemParameters TF_RAnteMortemV2::parameters() const {
    return {.company = double(edEmpresa->value()),
            .date = cxDataAbate->isEmpty() ? std::nullopt : std::optional(cxDataAbate->date()),
            .order = LotOrder(cxOrdenacao->itemIndex()),
            .printSummary = CHK_ImprimirResumo->isChecked(),
            .hideTravelTime = cbTempoViagem->isChecked()};
}

void TF_RAnteMortemV2::FormShow(QObject* Sender) {
    TF_Print_Form5::FormShow(Sender);
    const QVariant company = session::currentCompany();
    // Without a current company the field gets 0, which stands for all companies.
    edEmpresa->setValue(company.isNull() ? 0 : company.toDouble());
    cxDataAbate->setDate(QDate::currentDate());
    edEmpresaExit(edEmpresa);
}

void TF_RAnteMortemV2::edEmpresaExit(QObject*) {
    // The fraction is cut off, not rounded: 12.9 looks up company 12.
    lblEmpresa->setCaption(DescricaoEmpresa(int(std::trunc(edEmpresa->value()))));
}

void TF_RAnteMortemV2::edEmpresaKeyDown(QObject*, int& Key, Qt::KeyboardModifiers) {
    if (Key == kF3)
        b_empresa->performClick();
}

void TF_RAnteMortemV2::edEmpresaOutOfRange(QObject*) {
    ui::messageDlg(
        QStringLiteral("Código de empresa inválido. Informe um número inteiro entre %1 e %2 (0 para "
                       "todas as empresas).")
            .arg(std::numeric_limits<qint32>::min())
            .arg(std::numeric_limits<qint32>::max()),
        ui::DialogKind::Warning, {ui::DialogButton::Ok});
}

QString TF_RAnteMortemV2::DescricaoEmpresa(int code) {
    if (code == 0)
        return QStringLiteral("< Todas >");
    return session::lookUpValue(QStringLiteral("Kestu_Fis.Empresa"), QStringLiteral("Razao_Social"),
                                QStringLiteral("Codigo_Empresa"), QString(), QVariant(code))
        .toString();
}

void TF_RAnteMortemV2::b_empresaClick(QObject* Sender) {
    setActiveControl(edEmpresa);
    const QVariant code = lookup::F_PesquisaGlobal5->Open(
        QStringLiteral(
            "SELECT Codigo_Empresa \"Código\",Razao_Social \"Razão Social\" from Kestu_Fis.Empresa"),
        1, 2, 1, lookup::pgWordSearch, QString());
    // Null means no company was picked; the code and name already shown stay.
    if (code.isNull())
        return;
    edEmpresa->setValue(code.toDouble());
    edEmpresaExit(Sender);
}

void TF_RAnteMortemV2::ppReport1BeforePrint(QObject*) {
    m_run.reports().beforePrintFront();
}

void TF_RAnteMortemV2::B_VisualizaClick(QObject* Sender) {
    TF_Print_Form5::B_VisualizaClick(Sender);
    // A date field left with a text that is no date never reaches the run.
    if (const QString why = cxDataAbate->refusal(); !why.isEmpty()) {
        ui::messageDlg(why, ui::DialogKind::Warning, {ui::DialogButton::Ok});
        setActiveControl(cxDataAbate);
        throw ui::SilentAbort();
    }
    // Declared outside the try because the handler of the run's abort reads its date too.
    AnteMortemParameters asked;
    try {
        asked = parameters();
    } catch (const DateRefused& e) {
        // A date of the field's calendar that the form cannot print: the date typed next goes to
        // the date field.
        ui::messageDlg(QString::fromUtf8(e.what()), ui::DialogKind::Warning, {ui::DialogButton::Ok});
        setActiveControl(cxDataAbate);
        throw ui::SilentAbort();
    }
    try {
        m_run.run(asked);
    } catch (const ui::SilentAbort&) {
        // After "informe uma data" the date typed next goes to the date field.
        if (!asked.date)
            setActiveControl(cxDataAbate);
        // Rethrown so the abort still ends the click. An abort with a date present, such as a day
        // without lots, leaves the focus alone.
        throw;
    }
}

} // namespace kestu::reports::antemortem
