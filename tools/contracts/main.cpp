// kestu-contracts: a developer's view of the declarations the library registers when it
// loads - the web-service contracts with their types, and the column-to-JSON field map.

#include "CommandLine.h"
#include "ContractsReport.h"
#include "integration/IntegrationUnits.h"

#include <QCoreApplication>
#include <QTextStream>

int main(int argc, char* argv[]) {
    QCoreApplication app(argc, argv);
    using kestu::cli::Command;
    kestu::cli::CommandLine cli(QStringLiteral("kestu-contracts"),
                                QStringLiteral("Shows the web-service contracts and the column-to-JSON field "
                                               "map that the library declares when it loads."));
    const QCommandLineOption json(QStringLiteral("json"), QStringLiteral("Writes JSON instead of text."));
    cli.addCommand(Command{QStringLiteral("list"),
                           QStringLiteral("Lists each contract's interfaces, operations and types."),
                           {json}});
    cli.addCommand(Command{QStringLiteral("fieldmap"),
                           QStringLiteral("Lists the field map: each column and the JSON field it becomes."),
                           {json}});
    cli.addCommand(Command{
        QStringLiteral("sample"),
        QStringLiteral("Writes an instance of a registered data class, with a few properties set, as its "
                       "contract writes it."),
        {QCommandLineOption(QStringLiteral("unit"), QStringLiteral("Picks the class of this unit."),
                            QStringLiteral("UNIT")),
         QCommandLineOption(QStringLiteral("namespace"),
                            QStringLiteral("Picks the class of this XML namespace."), QStringLiteral("URI"))},
        QStringLiteral("TYPE"),
        {{QStringLiteral("TYPE"), QStringLiteral("A class name, else an XML name; a name two units declare "
                                                 "needs --unit or --namespace.")}},
        1,
        1});
    cli.addExample(QStringLiteral("kestu-contracts list --json"),
                   QStringLiteral("Writes every contract's interfaces, operations and types as JSON."));
    try {
        if (!cli.parse(app.arguments()))
            return kestu::cli::Done;
    } catch (const kestu::cli::UsageError& e) {
        return cli.usageError(e.message);
    }

    QTextStream out(stdout);
    kestu::integration::initializeUnits();
    int code = kestu::cli::Done;
    if (cli.command() == QLatin1String("list")) {
        code = kestu::tools::printContracts(out, cli.isSet(QStringLiteral("json")));
    } else if (cli.command() == QLatin1String("fieldmap")) {
        code = kestu::tools::printFieldMap(out, cli.isSet(QStringLiteral("json")));
    } else {
        QString error;
        code =
            kestu::tools::printSample(out, error, cli.positional().first(), cli.value(QStringLiteral("unit")),
                                      cli.value(QStringLiteral("namespace")));
        out.flush();
        if (code == kestu::cli::Usage)
            cli.usageError(error);
        else if (!error.isEmpty())
            std::fprintf(stderr, "kestu-contracts: %s\n", qPrintable(error));
    }
    kestu::integration::finalizeUnits();
    return code;
}
