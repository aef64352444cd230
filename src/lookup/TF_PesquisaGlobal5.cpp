/*
 * Offers the rows of a caller's statement for picking, with search, sorting and acceptance of a
 * single match. Each run of the query goes through openQuery, which also hides the ROWID columns
 * again. Open sets WordSearch before showModal because FormShow reads it to place the focus. A
 * search ends in one of three ways: it leaves an empty grid, aborts silently on the first row, or
 * presses OK.
 */
#include "TF_PesquisaGlobal5.h"

#include "LookupWindows.h"

#include "platform/ui/Cursors.h"
#include "platform/ui/SilentAbort.h"

namespace kestu::lookup {

TF_PesquisaGlobal5* F_PesquisaGlobal5 = nullptr;

namespace {
bool isRowId(const QString& name) {
    return name.toUpper() == QLatin1String("ROWID");
}
} // namespace

TF_PesquisaGlobal5::TF_PesquisaGlobal5(QWidget* owner)
    : Form(owner) {
    ensureLookupDescriptions();
}

QVariant TF_PesquisaGlobal5::Open(const QString& SQL, int ResultField, int DefaultField, int DefaultOperator,
                                  pgStyle Style, const QString& OrderField) {
    Query->close();
    Query->setFetchOnDemand(true);
    DBGrid1->setFetchOnDemand(true);
    Query->setSql(statementLayout(SQL, OrderField));
    openQuery();
    if (Style == pgWordSearch) {
        B_Localiza->show();
        Panel1->show();
        Pesquisar1->setEnabled(true);
        ComboBox1->clear();
        const QStringList names = Query->fieldNames();
        ComboBox1->addItems(names);
        qsizetype rowId = -1;
        for (qsizetype i = 0; i < names.size(); ++i)
            if (isRowId(names[i]))
                rowId = i;
        // DefaultField counts a ROWID column, so the selection is made while that name is still in
        // the list. With ROWID, A, B and DefaultField 3, index 2 selects B; after the removal only
        // indexes 0 and 1 exist.
        ComboBox1->setCurrentIndex(DefaultField - 1);
        if (rowId >= 0)
            ComboBox1->removeItem(int(rowId));
        ComboBox2->setCurrentIndex(DefaultOperator - 1);
        WordSearch = true;
    } else {
        B_Localiza->hide();
        Panel1->hide();
        Pesquisar1->setEnabled(false);
        WordSearch = false;
    }
    const bool accepted = showModal() == mrOk;
    return endCall(accepted, ResultField, *Query, *DBGrid1);
}

void TF_PesquisaGlobal5::openQuery() {
    openIntoGrid(*Query, *DBGrid1);
    QueryAfterOpen(Query);
}

void TF_PesquisaGlobal5::QueryAfterOpen(QObject*) {
    // Sets the flag both ways, so a column position hidden for one statement is shown again when
    // the next has an ordinary column there.
    for (int c = 0; c < DBGrid1->columnCount(); ++c)
        DBGrid1->setColumnHidden(c, isRowId(DBGrid1->column(c)->fieldName()));
}

void TF_PesquisaGlobal5::FormShow(QObject*) {
    if (WordSearch) {
        setActiveControl(Word_Search);
        // Open leaves the text of an earlier call in place; selecting it lets the first typed
        // character replace it.
        Word_Search->selectAll();
    } else {
        setActiveControl(DBGrid1);
    }
}

CaseOption TF_PesquisaGlobal5::caseOption() const {
    return caseOptionOf(RadioMaiuscula->isChecked(), RadioMinuscula->isChecked());
}

void TF_PesquisaGlobal5::B_LocalizaClick(QObject*) {
    {
        const ui::ScreenCursor hourglass(Qt::WaitCursor);
        applySearch(*Query, ComboBox1->currentText(), caseOption(), ComboBox2->currentText(),
                    Word_Search->text());
        openQuery();
    }
    // Unique-match acceptance: the first two rows tell.
    DBGrid1->readRows(2);
    // The grid reads rows on demand, so two are requested above to tell one match from several.
    // With no match the dialog stays open for another search.
    if (DBGrid1->rowCount() == 0)
        return;
    if (DBGrid1->rowCount() >= 2) {
        DBGrid1->setCurrentRow(0);
        throw ui::SilentAbort();
    }
    B_OK->performClick();
}

void TF_PesquisaGlobal5::DBGrid1TitleClick(kestu::ui::GridColumn* Column) {
    const ui::ScreenCursor hourglass(Qt::WaitCursor);
    // Starts from the current statement rather than the caller's SQL, so that a search already
    // applied is kept.
    Query->setSql(withOrder(Query->sql(), Column->fieldName()));
    openQuery();
}

void TF_PesquisaGlobal5::B_OKClick(QObject*) {
    setModalResult(mrOk);
}

void TF_PesquisaGlobal5::B_CancelaClick(QObject*) {
    setModalResult(mrCancel);
}

void TF_PesquisaGlobal5::DBGrid1DblClick(QObject*) {
    B_OK->performClick();
}

void TF_PesquisaGlobal5::Word_SearchChange(QObject*) {
    // This governs the button alone: Pesquisar1Click and Localizar1Click call B_LocalizaClick
    // directly and do not depend on its enabled state.
    B_Localiza->setEnabled(!Word_Search->text().isEmpty());
}

void TF_PesquisaGlobal5::Pesquisar1Click(QObject*) {
    B_LocalizaClick(Pesquisar1);
}

void TF_PesquisaGlobal5::OK1Click(QObject*) {
    B_OK->performClick();
}

void TF_PesquisaGlobal5::Cancela1Click(QObject*) {
    B_Cancela->performClick();
}

void TF_PesquisaGlobal5::Localizar1Click(QObject*) {
    B_LocalizaClick(Localizar1);
    setActiveControl(DBGrid1);
}

} // namespace kestu::lookup
