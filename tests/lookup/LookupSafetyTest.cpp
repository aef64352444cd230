// What the user types reaches the server only as a bound value, and a column name only as one
// quoted name: hostile texts are found as themselves, on both backends and, on PostgreSQL, also
// with standard_conforming_strings off (where a backslash in a literal escapes the next quote).

#include "LookupFixture.h"

using namespace kestu;
using namespace kestu::lookup;
using test::LookupDriver;

namespace {

const QStringList& hostileTexts() {
    static const QStringList texts{
        QStringLiteral("O'Brien"),
        QStringLiteral("x' OR '1'='1"),
        QStringLiteral("'); DROP TABLE firma; --"),
        QStringLiteral("a''b"),
        QStringLiteral("back\\slash\\"),
        QStringLiteral("\\' OR 1=1 --"),
        QStringLiteral("\\' OR 1=1 LIMIT 1 --"),
        QStringLiteral("line\nbreak\r\nthird"),
        QStringLiteral("100% _sure_"),
        QStringLiteral("/* Clausula ORDER BY */ x"),
        QStringLiteral("/* Clausula WHERE */ y"),
        QStringLiteral("*/ ) -- :WordSearch $1 ?1 :kestu_pesquisa"),
        QStringLiteral("\"quoted\" name"),
        QStringLiteral("$$ x $$ E'\\\\'"),
        QStringLiteral("ação ÇÃO ü €"),
        QString(5000, u'z') + u'\'',
    };
    return texts;
}

class LookupSafety : public test::LookupTest {
protected:
    // The ids of the rows of alvo a search with Idêntico finds: the accepted row's, or the grid's
    // when the search leaves the dialog open.
    QStringList found(const QString& op, const QString& text) {
        QStringList ids;
        LookupDriver::whenShown([&](ui::Form* d) {
            dialog5->RadioIdentico->setChecked(true);
            dialog5->ComboBox2->setCurrentText(op);
            dialog5->Word_Search->setText(text);
            d->setActiveControl(dialog5->Word_Search);
            LookupDriver::key(Qt::Key_Return);
            if (d->isVisible()) {
                ids = column(dialog5->DBGrid1, 0);
                LookupDriver::key(Qt::Key_Escape);
            }
        });
        const QVariant accepted =
            dialog5->Open(QStringLiteral("SELECT id, texto FROM alvo"), 1, 2, 1, pgWordSearch, {});
        if (accepted.isValid())
            ids.append(accepted.toString());
        ids.sort();
        return ids;
    }

    // Every hostile text, stored in a row of its own, is found by "=" as itself and only there.
    void expectHostileTextsFoundAsThemselves() {
        host->exec(QStringLiteral("create table alvo (id integer, texto varchar(6000))"));
        {
            auto connection = host->connect();
            for (qsizetype i = 0; i < hostileTexts().size(); ++i) {
                const db::BoundValue values[] = {{db::ParamType::Integer, i + 1},
                                                 {db::ParamType::String, hostileTexts()[i]}};
                connection->execute(GetParam() == test::Backend::Sqlite
                                        ? QStringLiteral("insert into alvo values (?1, ?2)")
                                        : QStringLiteral("insert into alvo values ($1, $2)"),
                                    values);
            }
        }
        for (qsizetype i = 0; i < hostileTexts().size(); ++i) {
            const QString& text = hostileTexts()[i];
            SCOPED_TRACE(text.left(60).toStdString());
            EXPECT_EQ(found(QStringLiteral("="), text), QStringList{QString::number(i + 1)});
        }
        EXPECT_EQ(host->scalar(QStringLiteral("select count(*) from firma")), QStringLiteral("6"));
        EXPECT_TRUE(reported.isEmpty()) << reported.join(u'\n').toStdString();
    }

    // Sets standard_conforming_strings off for the test's database, as a plant's server may have
    // it; the dialogs' connection, made later, reads it.
    void conformingStringsOff() {
        if (GetParam() != test::Backend::Postgres)
            return;
        host->exec(QStringLiteral("DO $$ BEGIN EXECUTE format('ALTER DATABASE %I SET "
                                  "standard_conforming_strings = off', current_database()); END $$"));
        ASSERT_EQ(host->scalar(QStringLiteral("show standard_conforming_strings")), QStringLiteral("off"));
    }
};

TEST_P(LookupSafety, AHostileSearchTextArrivesAsItself) {
    expectHostileTextsFoundAsThemselves();
}

TEST_P(LookupSafety, AHostileSearchTextArrivesAsItselfWithNonStandardStrings) {
    conformingStringsOff();
    expectHostileTextsFoundAsThemselves();
}

// Only % and _ are wildcards in the LIKE forms: a backslash or the escape character matches
// itself, and nothing typed can end the pattern.
TEST_P(LookupSafety, OnlyPercentAndUnderscoreAreSpecialInTheLikeForms) {
    host->exec(QStringLiteral("create table alvo (id integer, texto varchar(40));"
                              "insert into alvo values (1, 'KESTU \\ BARRA');"
                              "insert into alvo values (2, 'kestu \\');"
                              "insert into alvo values (3, 'a!b');"
                              "insert into alvo values (4, 'a%b');"
                              "insert into alvo values (5, 'axb');"));
    conformingStringsOff();
    const struct {
        const char* op;
        const char* text;
        QStringList ids;
    } cases[] = {
        {"Contendo", "\\' OR 1=1 LIMIT 1 --", {}},
        {"Iniciado", "\\' OR 1=1 --", {}},
        {"Iniciado", "KESTU \\ BARRA", {"1"}},
        {"Finalizado", "kestu \\", {"2"}},
        {"Contendo", "\\", {"1", "2"}},
        {"Contendo", "a!b", {"3"}},
        {"Finalizado", "!", {}},
        {"Contendo", "a_b", {"3", "4", "5"}},
        {"Iniciado", "a%b", {"3", "4", "5"}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(found(QString::fromUtf8(c.op), QString::fromUtf8(c.text)), c.ids) << c.op << " " << c.text;
    EXPECT_TRUE(reported.isEmpty()) << reported.join(u'\n').toStdString();
}

TEST_P(LookupSafety, WildcardsKeepTheirMeaningInTheLikeForms) {
    host->exec(QStringLiteral("create table alvo (id integer, texto varchar(40));"
                              "insert into alvo values (1, '100% certo');"
                              "insert into alvo values (2, '1000 certo');"));
    LookupDriver::whenShown([&](ui::Form* d) {
        dialog5->RadioIdentico->setChecked(true);
        LookupDriver::type(d, "Word_Search", QStringLiteral("100%"));
        LookupDriver::key(Qt::Key_Return);
        EXPECT_EQ(column(dialog5->DBGrid1, 0).size(), 2); // % matches the 0 as well
        LookupDriver::type(d, "Word_Search", QStringLiteral("10_0 c"));
        LookupDriver::key(Qt::Key_Return);
    });
    EXPECT_EQ(
        dialog5->Open(QStringLiteral("SELECT id, texto FROM alvo"), 1, 2, 1, pgWordSearch, {}).toLongLong(),
        2);
}

TEST_P(LookupSafety, ColumnNamesWithQuotesAreQuotedNames) {
    const QString sql =
        QStringLiteral("SELECT codigo AS \"a\"\"b\", razao_social AS \"x\"\" OR 1=1 --\" FROM firma");
    LookupDriver::whenShown([&](ui::Form* d) {
        EXPECT_EQ(dialog5->ComboBox1->currentText(), QStringLiteral("x\" OR 1=1 --"));
        clickTitle(dialog5->DBGrid1, 0);
        EXPECT_EQ(dialog5->Query->sql().last(), QStringLiteral("ORDER BY \"a\"\"b\""));
        EXPECT_TRUE(dialog5->Query->isActive());
        LookupDriver::type(d, "Word_Search", QStringLiteral("fri"));
        LookupDriver::key(Qt::Key_Return);
    });
    EXPECT_EQ(dialog5->Open(sql, 1, 2, 1, pgWordSearch, {}).toLongLong(), 1);
    EXPECT_TRUE(reported.isEmpty()) << reported.join(u'\n').toStdString();
}

KESTU_ON_BOTH_BACKENDS(LookupSafety);

} // namespace
