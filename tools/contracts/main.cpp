// kestu-contracts: a developer's view of the declarations the library registers when it
// loads - the web-service contracts with their types, and the column-to-JSON field map.

#include "ContractsReport.h"
#include "integration/ContractNamespaces.h"
#include "integration/IntegrationUnits.h"
#include "integration/ShownText.h"
#include "programs/CommandLine.h"
#include "programs/Output.h"
#include "session/InstallationSettings.h"

#include <QCoreApplication>
#include <QTextStream>

namespace {

using namespace kestu;

// The commands, their options and the help's notes.
void describe(cli::CommandLine& cli) {
    using cli::Command;
    // One option object serves both list and fieldmap. The name is a plain string that run()
    // repeats in isSet, so renaming an option or a command here means changing the lookups in
    // run() and sample() as well.
    const QCommandLineOption json(QStringLiteral("json"), QStringLiteral("Writes JSON instead of text."));
    cli.addCommand(Command{QStringLiteral("list"),
                           QStringLiteral("Lists each contract's interfaces, operations and types."),
                           {json}});
    cli.addCommand(Command{QStringLiteral("fieldmap"),
                           QStringLiteral("Lists the field map: each column and the JSON field it becomes."),
                           {json}});
    // The closing 0 and 1 bound the number of positional arguments. TYPE has to be optional here
    // because --all takes its place, so the rule that exactly one of the two is given cannot be
    // stated in this table; sample() checks it after parsing.
    cli.addCommand(Command{
        QStringLiteral("sample"),
        QStringLiteral(
            "Writes an instance of a registered data class (or an element of a registered "
            "enumeration or array type), with its required properties and a few others set, as its "
            "contract writes it."),
        {QCommandLineOption(QStringLiteral("unit"), QStringLiteral("Picks the type of this unit."),
                            QStringLiteral("UNIT")),
         QCommandLineOption(QStringLiteral("namespace"),
                            QStringLiteral("Picks the type of this XML namespace."), QStringLiteral("URI")),
         QCommandLineOption(
             QStringLiteral("all"),
             QStringLiteral("Writes a sample of every registered type of --unit, each to "
                            "DIR/NAME.xml (NAME: the type's name in the unit), instead of TYPE."),
             QStringLiteral("DIR"))},
        QStringLiteral("[TYPE]"),
        {{QStringLiteral("TYPE"),
          QStringLiteral("A class or type name, else an XML name; a name two units declare "
                         "needs --unit or --namespace.")}},
        0,
        1});
    // Two to three positionals: run() reads the first two by index without checking the count, so
    // lowering the minimum of 2 would let it read past the end of the list. Only ARGUMENTS may be
    // missing.
    cli.addCommand(Command{
        QStringLiteral("request"),
        QStringLiteral("Writes the request element of an operation, as a SOAP body carries it, for the "
                       "given arguments."),
        {},
        QStringLiteral("INTERFACE OPERATION [ARGUMENTS]"),
        {{QStringLiteral("INTERFACE"), QStringLiteral("The interface, as list names it.")},
         {QStringLiteral("OPERATION"), QStringLiteral("One of its operations.")},
         {QStringLiteral("ARGUMENTS"),
          QStringLiteral("A JSON object: argument name to value (objects by property name, arrays as lists, "
                         "bytes in base64); an argument left out or null is nil where it may be. A value "
                         "its type cannot take (2.9 or 1e300 for an int, a text with a control character) "
                         "is refused.")}},
        2,
        3});
    // Exactly one positional, which run() takes with first(). The folder is an option here,
    // whereas xsd takes it as a required second positional.
    cli.addCommand(Command{
        QStringLiteral("wsdl"),
        QStringLiteral("Writes the service description (WSDL 1.1 with its XML Schema) of a "
                       "contract unit."),
        {QCommandLineOption(QStringLiteral("out"),
                            QStringLiteral("Writes it to DIR/UNIT.wsdl instead, with the schema of the SOAP "
                                           "encoding it imports (rpc/encoded units) beside it as "
                                           "soap-encoding.xsd, so that a client with no network reads it; "
                                           "files of the same names are replaced. Prints the path of "
                                           "UNIT.wsdl."),
                            QStringLiteral("DIR"))},
        QStringLiteral("UNIT"),
        {{QStringLiteral("UNIT"), QStringLiteral("The unit, as list names it.")}},
        1,
        1});
    cli.addCommand(
        Command{QStringLiteral("xsd"),
                QStringLiteral("Writes the XML Schema of a contract unit into DIR: UNIT.xsd imports "
                               "one file per namespace, and those of rpc/encoded units "
                               "soap-encoding.xsd. Prints the path of UNIT.xsd."),
                {},
                QStringLiteral("UNIT DIR"),
                {{QStringLiteral("UNIT"), QStringLiteral("The unit, as list names it.")},
                 {QStringLiteral("DIR"), QStringLiteral("An existing folder; files of the same "
                                                        "names are replaced.")}},
                2,
                2});
    // This and the entries below only describe the settings to the reader of the help. The values
    // themselves come from InstallationSettings::load() in main, so a change to where settings are
    // found needs the same change in these texts.
    cli.setNotes(QStringLiteral("The contracts' namespaces and service addresses come from the [contracts] "
                                "section of the installation settings (the plant's file, then the user's: "
                                "see Files)."));
    cli.addEnvironment(QStringLiteral("KESTU_SETTINGS"),
                       QStringLiteral("The user's installation settings file, instead of "
                                      "~/.config/kestu/kestu-antemortem.ini."));
    cli.addEnvironment(
        QStringLiteral("XDG_CONFIG_DIRS"),
        QStringLiteral("The system's settings folders, the first one winning (default: /etc/xdg)."));
    cli.addFile(QStringLiteral("/etc/xdg/kestu/kestu-antemortem.ini"),
                QStringLiteral("The plant's installation settings, its [contracts] section among them."));
    cli.addFile(
        QStringLiteral("~/.config/kestu/kestu-antemortem.ini"),
        QStringLiteral("The user's installation settings; each key set there overrides the plant's."));
    cli.addExample(QStringLiteral("kestu-contracts list --json"),
                   QStringLiteral("Writes every contract's interfaces, operations and types as JSON."));
}

// A command's end: a usage error said as one, any other error on standard error.
int finish(cli::CommandLine& cli, int code, const QString& error) {
    // Three outcomes: Usage goes to usageError; any other code except Done goes to fail when there
    // is a text; Done with a text goes to printError, so a run that succeeded can still leave a
    // message. With an empty text and a code other than Usage nothing is printed.
    if (code == cli::Usage)
        cli.usageError(error);
    else if (!error.isEmpty() && code != cli::Done)
        cli::fail(error);
    else if (!error.isEmpty())
        cli::printError(error);
    // The report function's own code is returned, not what usageError or fail return, so those
    // calls only affect what is printed.
    return code;
}

// sample TYPE, or sample --all DIR --unit UNIT.
int sample(cli::CommandLine& cli, QTextStream& out) {
    const bool all = cli.isSet(QStringLiteral("all"));
    // These three checks leave two valid forms: TYPE alone, or --all with --unit. For example,
    // "sample --all out" stops at the third check, and "sample Foo --all out --unit U" at the
    // second.
    if (!all && cli.positional().isEmpty())
        return cli.usageError(QStringLiteral("missing TYPE"));
    if (all && !cli.positional().isEmpty())
        return cli.usageError(QStringLiteral("sample takes either TYPE or --all"));
    // Testing the value rather than isSet also refuses a --unit given with an empty text.
    if (all && cli.value(QStringLiteral("unit")).isEmpty())
        return cli.usageError(QStringLiteral("sample --all needs --unit"));
    QString error;
    if (all)
        return finish(
            cli,
            tools::writeSamples(error, cli.value(QStringLiteral("unit")), cli.value(QStringLiteral("all"))),
            error);
    // first() is valid because the checks above returned when there was no TYPE. An option left
    // out arrives as an empty string.
    const int code =
        tools::printSample(out, error, cli.positional().first(), cli.value(QStringLiteral("unit")),
                           cli.value(QStringLiteral("namespace")));
    // The stream buffers, so it is flushed before finish() to put the output ahead of any error
    // message.
    out.flush();
    return finish(cli, code, error);
}

// Picks the report function by command name and returns its exit code. The units must already be
// initialized, and main finalizes them only after this returns, so every branch hands its code
// back instead of exiting the process.
int run(cli::CommandLine& cli, QTextStream& out) {
    const QString command = cli.command();
    QString error;
    if (command == QLatin1String("list"))
        return tools::printContracts(out, cli.isSet(QStringLiteral("json")));
    if (command == QLatin1String("fieldmap"))
        return tools::printFieldMap(out, cli.isSet(QStringLiteral("json")));
    if (command == QLatin1String("request")) {
        const QStringList args = cli.positional();
        // value(2) gives an empty string when ARGUMENTS was left out, where at(2) would be out of
        // range. With "request I Op" the last parameter is therefore an empty byte array.
        const int code = tools::printRequest(out, error, args.at(0), args.at(1), args.value(2).toUtf8());
        out.flush();
        if (code == cli::Usage)
            cli.usageError(error);
        return code;
    }
    if (command == QLatin1String("wsdl") || command == QLatin1String("xsd")) {
        // A null folder: the WSDL goes to standard output.
        QString folder;
        if (command == QLatin1String("wsdl") && cli.isSet(QStringLiteral("out"))) {
            folder = cli.value(QStringLiteral("out"));
            // An empty folder has to be refused here: isEmpty() is true for a null string too, so
            // "--out" with an empty text could otherwise be confused with the null that selects
            // standard output.
            if (folder.isEmpty())
                return cli.usageError(QStringLiteral("--out needs a folder"));
        }
        // Only wsdl uses the folder variable; for xsd it stays null and the second positional,
        // which the command table makes mandatory, names the folder.
        const int code =
            command == QLatin1String("wsdl")
                ? tools::printWsdl(out, error, cli.positional().first(), folder)
                : tools::writeSchemas(out, error, cli.positional().at(0), cli.positional().at(1));
        out.flush();
        return finish(cli, code, error);
    }
    // sample has no name test of its own: whatever matched none of the branches above ends here,
    // so a new command needs its branch before this line.
    return sample(cli, out);
}

} // namespace

int main(int argc, char* argv[]) {
    QCoreApplication app(argc, argv);
    kestu::cli::CommandLine cli(QStringLiteral("kestu-contracts"),
                                QStringLiteral("Shows the web-service contracts and the column-to-JSON field "
                                               "map that the library declares when it loads."));
    describe(cli);
    // Qt would read a byte that is not UTF-8 as U+FFFD, and the request would carry that instead.
    for (int i = 1; i < argc; ++i) {
        // The raw argv is tested because app.arguments() holds text already decoded. A lone byte
        // 0xE9, which is "é" in Latin-1, is refused here. The argument's text is inserted last, so
        // a "%1" inside it is not taken for a placeholder.
        if (!kestu::integration::isUtf8(QByteArray(argv[i])))
            return cli.usageError(QStringLiteral("argument %1 is not UTF-8 text: %2")
                                      .arg(i)
                                      .arg(kestu::integration::shownBytes(QByteArray(argv[i]))));
    }
    try {
        // A false return ends the program as Done before any settings are read or units
        // initialized; wrong usage arrives as the exception below.
        if (!cli.parse(app.arguments()))
            return kestu::cli::Done;
    } catch (const kestu::cli::UsageError& e) {
        return cli.usageError(e.message);
    }

    // One stream is shared by all commands. Whatever a command leaves in its buffer is written
    // when the stream is destroyed, as main returns.
    QTextStream out(&kestu::cli::standardOutput());
    try {
        // The configured namespaces are put in place before initializeUnits(), so that the units
        // start with them already set. Settings that fail to load end the program here, with
        // nothing yet to finalize.
        kestu::integration::setContractNamespaces(kestu::integration::ContractNamespaces::fromSettings(
            kestu::session::InstallationSettings::load().contracts));
    } catch (const std::exception& e) {
        return kestu::cli::fail(QString::fromUtf8(e.what()));
    }
    kestu::integration::initializeUnits();
    // The code is kept in a variable so that finalizeUnits() runs after the command whether it
    // succeeded or returned an error code.
    const int code = run(cli, out);
    kestu::integration::finalizeUnits();
    return code;
}
