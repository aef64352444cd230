// The programs' checked values: any text given to --date, --company or --language is either taken
// (a real date written YYYY-MM-DD and nothing else; a whole number in range) or refused with a
// usage error; never taken half, never a crash.

#include "FuzzMain.h"

#include "programs/CommandLine.h"

#include <QRegularExpression>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using namespace kestu::cli;
    const QString value = kestu::fuzz::text(data, size);
    CommandLine cli(QStringLiteral("kestu-fuzz"), QStringLiteral("Fuzzing."));
    cli.addCommand(Command{
        QStringLiteral("render"),
        QStringLiteral("Renders."),
        {QCommandLineOption(QStringLiteral("date"), QStringLiteral("Day."), QStringLiteral("D")),
         QCommandLineOption(QStringLiteral("company"), QStringLiteral("Company."), QStringLiteral("N")),
         QCommandLineOption(QStringLiteral("language"), QStringLiteral("Language."), QStringLiteral("N"))}});
    try {
        if (!cli.parse({QStringLiteral("kestu-fuzz"), QStringLiteral("render"), QStringLiteral("--date"),
                        value, QStringLiteral("--company"), value, QStringLiteral("--language"), value}))
            return 0;
    } catch (const UsageError&) {
        return 0;
    }
    static const QRegularExpression iso(QStringLiteral("^[0-9]{4}-[0-9]{2}-[0-9]{2}$"));
    try {
        const QDate date = cli.date(QStringLiteral("date"));
        if (!iso.match(value).hasMatch() || date.toString(Qt::ISODate) != value)
            kestu::fuzz::finding("--date took a text that is not exactly a date", value);
    } catch (const UsageError&) {
    }
    // The number as written without a plus sign and leading zeros.
    QString digits = value.startsWith(u'+') ? value.mid(1) : value;
    while (digits.size() > 1 && digits.startsWith(u'0'))
        digits.remove(0, 1);
    for (const auto& [name, top] :
         {std::pair{QStringLiteral("company"), 2147483647}, std::pair{QStringLiteral("language"), 3}}) {
        try {
            const int number = cli.integer(name, 1, top);
            if (number < 1 || number > top || QString::number(number) != digits)
                kestu::fuzz::finding("a number option took a text that is not that number", value);
        } catch (const UsageError&) {
        }
    }
    return 0;
}
