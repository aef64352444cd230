// What a person types into a lookup's search box reaches the statement only as one string
// literal: whatever the value, the search line outside that literal is the same as for a plain
// value, and the literal reads back as the value (without NUL characters).

#include "FuzzMain.h"

#include "lookup/SearchStatement.h"

namespace {

using namespace kestu::lookup;

// The line with its first string literal replaced by <literal>; the literal's value in `value`.
QString withoutLiteral(const QString& line, QString* value) {
    const qsizetype open = line.indexOf(u'\'');
    if (open < 0)
        return line;
    QString inside;
    qsizetype i = open + 1;
    for (; i < line.size(); ++i) {
        if (line[i] == u'\'') {
            if (i + 1 < line.size() && line[i + 1] == u'\'') {
                inside += u'\'';
                ++i;
                continue;
            }
            break;
        }
        inside += line[i];
    }
    if (i >= line.size())
        kestu::fuzz::finding("an unterminated string literal", line);
    if (value)
        *value = inside;
    return line.left(open) + QStringLiteral("<literal>") + line.mid(i + 1);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 1)
        return 0;
    static const QString operators[] = {QStringLiteral("Iniciado"), QStringLiteral("Finalizado"),
                                        QStringLiteral("Contendo"), QStringLiteral("="),
                                        QStringLiteral(">="),       QStringLiteral("<=")};
    const QString& op = operators[data[0] % 6];
    const CaseOption caseOption = CaseOption(data[0] / 6 % 3);
    const QString value = kestu::fuzz::text(data + 1, size - 1);
    const QStringList layout =
        statementLayout(QStringLiteral("select NOME, CODIGO from T"), QStringLiteral("NOME"));

    const QStringList typed = withSearch(layout, QStringLiteral("NOME"), caseOption, op, value);
    const QStringList plain = withSearch(layout, QStringLiteral("NOME"), caseOption, op, QStringLiteral("x"));
    if (typed.size() != plain.size())
        kestu::fuzz::finding("the value changed the statement's lines", typed.join(u'\n'));
    for (qsizetype i = 0; i < typed.size(); ++i)
        if (withoutLiteral(typed[i], nullptr) != withoutLiteral(plain[i], nullptr))
            kestu::fuzz::finding("the value reached the statement outside its literal", typed[i]);

    QString read;
    withoutLiteral(stringLiteral(value), &read);
    QString expected = value;
    expected.remove(QChar(0));
    if (read != expected)
        kestu::fuzz::finding("the literal does not read back as the value", stringLiteral(value));
    return 0;
}
