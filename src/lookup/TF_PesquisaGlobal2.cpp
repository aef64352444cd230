/*
 * Runs a caller's statement in a modal grid and returns the outcome through endCall. Open lays out
 * and opens the statement first, then prepares the search panel and waits in showModal. Searching
 * and sorting both change the statement held by Query and reopen it through openQuery, so each
 * works on what the other left.
 */
#include "TF_PesquisaGlobal2.h"

#include "LookupWindows.h"

#include "platform/ui/Cursors.h"
#include "platform/ui/Keys.h"

namespace kestu::lookup {

TF_PesquisaGlobal2* F_PesquisaGlobal2 = nullptr;

TF_PesquisaGlobal2::TF_PesquisaGlobal2(QWidget* owner)
    : Form(owner) {
    ensureLookupDescriptions();
}

QVariant TF_PesquisaGlobal2::Open(const QString& SQL, int ResultField, int DefaultField, int DefaultOperator,
                                  pgStyle Style) {
    Query->close();
    Query->setFetchOnDemand(true);
    DBGrid1->setFetchOnDemand(true);
    Query->setSql(statementLayout(SQL));
    openQuery();
    if (Style == pgWordSearch) {
        Panel1->show();
        B_Pesquisa->show();
        Pesquisar1->setEnabled(true);
        ComboBox1->clear();
        // The column names are read from the query just opened, which is why the panel is filled
        // after openQuery. The list is rebuilt on each such call because the next statement may
        // have other columns.
        ComboBox1->addItems(Query->fieldNames());
        ComboBox1->setCurrentIndex(DefaultField - 1);
        ComboBox2->setCurrentIndex(DefaultOperator - 1);
    } else {
        Panel1->hide();
        B_Pesquisa->hide();
        Pesquisar1->setEnabled(false);
    }
    const bool accepted = showModal() == mrOk;
    return endCall(accepted, ResultField, *Query, *DBGrid1);
}

void TF_PesquisaGlobal2::openQuery() {
    openIntoGrid(*Query, *DBGrid1);
}

void TF_PesquisaGlobal2::FormShow(QObject*) {
    // Asks whether the edit would be visible once the form is, so the answer does not depend on
    // the form already being on screen.
    if (Word_Search->isVisibleTo(this) && Word_Search->isEnabled())
        setActiveControl(Word_Search);
    else
        setActiveControl(DBGrid1);
}

CaseOption TF_PesquisaGlobal2::caseOption() const {
    // Only two of the three radio buttons are read; both false stands for the remaining choice.
    return caseOptionOf(RadioMaiuscula->isChecked(), RadioMinuscula->isChecked());
}

void TF_PesquisaGlobal2::B_PesquisaClick(QObject*) {
    const ui::ScreenCursor hourglass(Qt::WaitCursor);
    applySearch(*Query, ComboBox1->currentText(), caseOption(), ComboBox2->currentText(),
                Word_Search->text());
    openQuery();
}

void TF_PesquisaGlobal2::DBGrid1TitleClick(kestu::ui::GridColumn* Column) {
    const ui::ScreenCursor hourglass(Qt::WaitCursor);
    Query->setSql(withOrder(Query->sql(), Column->fieldName()));
    openQuery();
}

void TF_PesquisaGlobal2::B_OKClick(QObject*) {
    setModalResult(mrOk);
}

void TF_PesquisaGlobal2::B_CancelaClick(QObject*) {
    setModalResult(mrCancel);
}

void TF_PesquisaGlobal2::DBGrid1DblClick(QObject*) {
    B_OK->performClick();
}

void TF_PesquisaGlobal2::DBGrid1KeyDown(QObject*, int& Key, Qt::KeyboardModifiers) {
    if (Key == ui::VirtualKey::Return) {
        // Key is passed by reference: zeroing it leaves the caller no Return to act on after the
        // row is accepted.
        Key = 0;
        B_OK->performClick();
    }
}

void TF_PesquisaGlobal2::Pesquisar1Click(QObject*) {
    B_Pesquisa->performClick();
}

void TF_PesquisaGlobal2::OK1Click(QObject*) {
    B_OK->performClick();
}

void TF_PesquisaGlobal2::Cancela1Click(QObject*) {
    B_Cancela->performClick();
}

void TF_PesquisaGlobal2::Localizar1Click(QObject*) {
    B_Pesquisa->performClick();
    setActiveControl(DBGrid1);
}

} // namespace kestu::lookup
