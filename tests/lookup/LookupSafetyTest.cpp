// What the user types reaches the statement only as one string literal, and a column name only
// as one quoted name: hostile texts are found as themselves, on both backends.

#include "LookupFixture.h"

using namespace kestu;
using namespace kestu::lookup;
using test::LookupDriver;

namespace {

class LookupSafety : public test::LookupTest {};

const QStringList& hostileTexts() {
    static const QStringList texts{
        QStringLiteral("O'Brien"),
        QStringLiteral("x' OR '1'='1"),
        QStringLiteral("'); DROP TABLE firma; --"),
        QStringLiteral("a''b"),
        QStringLiteral("back\\slash\\"),
        QStringLiteral("\\' OR 1=1 --"),
        QStringLiteral("line\nbreak\r\nthird"),
        QStringLiteral("100% _sure_"),
        QStringLiteral("/* Clausula ORDER BY */ x"),
        QStringLiteral("/* Clausula WHERE */ y"),
        QStringLiteral("*/ ) -- :WordSearch $1 ?1"),
        QStringLiteral("\"quoted\" name"),
        QStringLiteral("ação ÇÃO ü €"),
        QString(5000, u'z') + u'\'',
    };
    return texts;
}

TEST_P(LookupSafety, AHostileSearchTextArrivesAsOneLiteral) {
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
        // The literal read back from the database is the text.
        db::Query literal;
        literal.setDatabaseName(QStringLiteral("Data_Base"));
        literal.setSql(QStringLiteral("SELECT ") + stringLiteral(text) +
                       QStringLiteral(" AS v FROM firma WHERE codigo = 1"));
        literal.open();
        EXPECT_EQ(literal.field(0).asString(), text);
        literal.close();
        // "=" with Idêntico finds the row holding it, and only that one.
        LookupDriver::whenShown([&](ui::Form* d) {
            dialog5->RadioIdentico->setChecked(true);
            dialog5->ComboBox2->setCurrentText(QStringLiteral("="));
            dialog5->Word_Search->setText(text);
            d->setActiveControl(dialog5->Word_Search);
            LookupDriver::key(Qt::Key_Return);
        });
        EXPECT_EQ(dialog5->Open(QStringLiteral("SELECT id, texto FROM alvo"), 1, 2, 1, pgWordSearch, {})
                      .toLongLong(),
                  i + 1);
    }
    EXPECT_EQ(host->scalar(QStringLiteral("select count(*) from firma")), QStringLiteral("6"));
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
