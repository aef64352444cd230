/*
 * Shows a caller's statement in a modal grid, optionally narrowed by a bound search pattern, and
 * hands back values of the accepted row. Open runs the query and blocks in showModal until the OK
 * or cancel handler sets the modal result it tests; menu items and the double click go through the
 * buttons. A new search rebinds the pattern and reopens the same statement, while a title click
 * rewrites the statement itself.
 */
#include "TF_PesquisaGlobal.h"

#include "LookupWindows.h"

#include "SearchStatement.h"

#include "platform/i18n/TextCase.h"

#include "platform/ui/Cursors.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/SilentAbort.h"

namespace kestu::lookup {

TF_PesquisaGlobal* F_PesquisaGlobal = nullptr;

TF_PesquisaGlobal::TF_PesquisaGlobal(QWidget* owner)
    : Form(owner) {
    ensureLookupDescriptions();
}

// ResultField and WordSearch keep their values between calls on the same instance, so a caller
// sets both before each call. Results is replaced only on acceptance: after a cancel, GetResults
// still answers for the row accepted earlier.
QVariant TF_PesquisaGlobal::Open() {
    Query->setFetchOnDemand(true);
    DBGrid1->setFetchOnDemand(true);
    // What the window does as it is shown, done first so that a refused statement raises out of
    // Open with nothing on the screen.
    Pesquisar1->setEnabled(WordSearch);
    // Cleared before bindSearch, so the first pattern is made of percent signs alone, whichever
    // mode is checked.
    Word_Search->clear();
    if (WordSearch) {
        Panel1->show();
        bindSearch();
    } else {
        Panel1->hide();
    }
    Query->close();
    openQuery();
    QVariant result;
    if (showModal() == mrOk) {
        const int row = DBGrid1->currentRow();
        result = DBGrid1->value(row, ResultField - 1);
        Results.clear();
        for (int c = 0; c < Query->fieldCount(); ++c)
            Results.append(DBGrid1->value(row, c));
    }
    Query->close();
    DBGrid1->reload();
    return result;
}

QVariant TF_PesquisaGlobal::GetResults(int index) const {
    return Results.value(index - 1);
}

void TF_PesquisaGlobal::FormShow(QObject*) {
    if (WordSearch)
        setActiveControl(Word_Search);
    else
        setActiveControl(DBGrid1);
}

void TF_PesquisaGlobal::openQuery() {
    openIntoGrid(*Query, *DBGrid1);
}

// Text AB becomes AB% with RadioButton2 checked, %AB with RadioButton3 and %AB% otherwise.
void TF_PesquisaGlobal::bindSearch() {
    const QString text = i18n::upperAZ(Word_Search->text()).trimmed();
    QString pattern;
    if (RadioButton2->isChecked())
        pattern = text + u'%';
    else if (RadioButton3->isChecked())
        pattern = u'%' + text;
    else
        pattern = u'%' + text + u'%';
    Query->bindString(QStringLiteral("WordSearch"), pattern);
}

void TF_PesquisaGlobal::B_PesquisaClick(QObject*) {
    bindSearch();
    Query->close();
    openQuery();
}

void TF_PesquisaGlobal::DBGrid1TitleClick(kestu::ui::GridColumn* Column) {
    OrdenaPorColuna(DBGrid1, Column);
}

void TF_PesquisaGlobal::B_OKClick(QObject*) {
    setModalResult(mrOk);
}

void TF_PesquisaGlobal::B_CancelaClick(QObject*) {
    setModalResult(mrCancel);
}

void TF_PesquisaGlobal::DBGrid1DblClick(QObject*) {
    B_OK->performClick();
}

void TF_PesquisaGlobal::Pesquisar1Click(QObject*) {
    B_Pesquisa->performClick();
}

void TF_PesquisaGlobal::OK1Click(QObject*) {
    B_OK->performClick();
}

void TF_PesquisaGlobal::Cancela1Click(QObject*) {
    B_Cancela->performClick();
}

void TF_PesquisaGlobal::Pesquisar2Click(QObject*) {
    B_Pesquisa->performClick();
    setActiveControl(DBGrid1);
}

void OrdenaPorColuna(ui::DataGrid* Grid, ui::GridColumn* Column) {
    db::Query* query = Grid->query();
    if (!query)
        return;
    const ui::ScreenCursor hourglass(Qt::WaitCursor);
    // The statement as one text, each line followed by a line break (CR LF, as the statements of
    // the suite were written); the bound values stay with the query by name.
    const QString lineBreak = QStringLiteral("\r\n");
    const QString old = query->sql().join(lineBreak) + lineBreak;
    const qsizetype where = old.indexOf(QLatin1String("where"), 0, Qt::CaseInsensitive);
    // A position of -1 means the keyword is absent; with neither keyword the whole old text stays
    // as head.
    const qsizetype order = old.indexOf(QLatin1String("order by"), 0, Qt::CaseInsensitive);
    const auto toEnd = [&](qsizetype from) {
        return from < old.size() - 2 ? old.mid(from, old.size() - 2 - from) : QString();
    };
    QString head = old;
    QString condition;
    QString orderText;
    if (where >= 0 && order < 0) {
        condition = toEnd(where + 6);
        head = old.left(where);
    } else if (where < 0 && order >= 0) {
        orderText = toEnd(order + 9);
        head = old.left(order);
    } else if (where >= 0 && order >= 0) {
        // In "select A from T where A > 1 order by B", where is 16 and order is 28: the condition
        // starts at 22, past the keyword and one separator, and takes 6 characters. The old order
        // starts at 37, leaving B.
        condition = order > where + 6 ? old.mid(where + 6, order - where - 6) : QString();
        orderText = toEnd(order + 9);
        head = old.left(where);
    }
    QString statement = head;
    if (!condition.isEmpty())
        statement += QStringLiteral(" where ") + condition.trimmed();
    const QString quoted = quotedName(Column->fieldName());
    // The direction is remembered only in the statement text: a first click writes the ASC marker,
    // a second on the same column finds it and writes DESC, and a third no longer finds it and
    // returns to ASC.
    const QString direction =
        old.contains(QStringLiteral(" order by ") + quoted + QStringLiteral(" ASC /* ORDER ASC */"))
            ? QStringLiteral(" DESC /* ORDER DESC */")
            : QStringLiteral(" ASC /* ORDER ASC */");
    if (orderText != quoted)
        statement += QStringLiteral(" order by ") + quoted + direction;
    const QStringList oldLines = query->sql();
    query->setSql(QStringList{statement});
    try {
        query->close();
        query->open();
        Grid->reload();
    } catch (const std::exception&) {
        ui::messageDlg(QStringLiteral("Erro no filtro!"), ui::DialogKind::Error, {ui::DialogButton::Ok});
        // The old lines are put back and run again before the abort, so that the query and the
        // grid agree once more.
        query->setSql(oldLines);
        query->close();
        query->open();
        Grid->reload();
        throw ui::SilentAbort();
    }
}

} // namespace kestu::lookup
