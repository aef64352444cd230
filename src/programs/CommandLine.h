#pragma once

// The command-line convention every program of the suite follows, over QCommandLineParser:
//
// - `--help`/`-h` prints the usage, every option with its meaning and default, the environment,
//   files and examples, and the exit codes on standard output (exit 0); `--version` prints the
//   version and the copyright and licence (exit 0); `--man-page` (not listed) prints the manual
//   page in roff, made from the same parts as the help;
// - a usage error (unknown option or command, missing or bad value) is one line on standard
//   error, "PROGRAM: what is wrong (see PROGRAM --help)", exit 2;
// - a run failure is one line, "PROGRAM: why", exit 1;
// - standard output that could not be written fails the run (see Output.h).
//
// The help text is built from the same option lists the parser uses, so what --help says and
// what the program accepts cannot drift apart; the README's copy of it is checked by a test.

#include <QCommandLineOption>
#include <QCommandLineParser>
#include <QDate>
#include <QList>
#include <QString>
#include <QStringList>
#include <memory>
#include <utility>

namespace kestu::cli {

// An option taking a value (when `value` names it) with its default (when not empty).
QCommandLineOption option(const QString& name, const QString& help, const QString& value = {},
                          const QString& byDefault = {});

// A usage error: the program prints it as one line and exits 2.
struct UsageError {
    QString message;
};

enum ExitCode { Done = 0, Failed = 1, Usage = 2 };

// One command of a program (`kestu-host run`), or the program itself when it has no commands.
struct Command {
    using ArgumentHelp = QList<std::pair<QString, QString>>;
    Command(const QString& commandName, const QString& commandSummary,
            const QList<QCommandLineOption>& commandOptions = {}, const QString& commandArguments = {},
            const ArgumentHelp& help = {}, int minimum = 0, int maximum = 0)
        : name(commandName)
        , summary(commandSummary)
        , options(commandOptions)
        , arguments(commandArguments)
        , argumentHelp(help)
        , minArguments(minimum)
        , maxArguments(maximum) {}

    QString name; // empty for a program without commands
    QString summary;
    QList<QCommandLineOption> options;
    QString arguments;         // positional arguments in the synopsis, e.g. "LIBRARY"
    ArgumentHelp argumentHelp; // each positional argument and its meaning
    int minArguments = 0;
    int maxArguments = 0;
};

class CommandLine {
public:
    CommandLine(const QString& program, const QString& description);

    void addCommand(const Command& command);
    // Lines after the options: the formats of values, the environment the program reads.
    void setNotes(const QString& notes) { m_notes = notes; }
    // Exit codes beyond the three of the convention (0, 1, 2).
    void addExitCode(int code, const QString& meaning) { m_exitCodes.append({code, meaning}); }
    // The environment variables the program reads, the files it reads or writes, and examples
    // (a command line and what it does).
    void addEnvironment(const QString& name, const QString& meaning) {
        m_environment.append({name, meaning});
    }
    void addFile(const QString& path, const QString& meaning) { m_files.append({path, meaning}); }
    void addExample(const QString& commandLine, const QString& meaning) {
        m_examples.append({commandLine, meaning});
    }
    // What every program that opens a session with the add-on reads: the installation settings
    // (in the order they are read) and the shared component folder.
    void addSettingsFiles();

    // Reads the arguments (the first one is the program). Returns true when the program goes on;
    // false when it has printed the help or the version and is to exit 0. Throws UsageError.
    bool parse(const QStringList& arguments);

    QString command() const { return m_command ? m_command->name : QString(); }
    bool isSet(const QString& name) const { return m_parser && m_parser->isSet(name); }
    // The option's value, or its default.
    QString value(const QString& name) const;
    QStringList positional() const { return m_positional; }

    // Checked values; each refuses with the reason as a usage error.
    QString required(const QString& name) const;
    int integer(const QString& name, int minimum, int maximum) const;
    QDate date(const QString& name) const;
    QString oneOf(const QString& name, const QStringList& choices) const;
    // A host database's connection string, of the kinds the database layer connects to: sqlite:PATH
    // or a PostgreSQL URI (postgresql: or postgres:). Any other is refused, naming only its scheme
    // (the rest may hold a password). Empty when the option is not given and not required.
    QString databaseUrl(const QString& name, bool required = true) const;

    QString program() const { return m_program; }
    QString helpText() const;
    QString versionText() const;
    // The manual page (section 1) in roff, dated by the release.
    QString manPage() const;

    // Prints the convention's line on standard error, printable() (Output.h), and returns the exit
    // code.
    int usageError(const QString& message) const;
    int failure(const QString& message) const;

private:
    QString commandHelp(const Command& command, bool withCommon) const;
    QList<std::pair<int, QString>> exitCodes() const;
    QString synopsis(const Command& command) const;
    QStringList commandNames() const;
    const QCommandLineOption* option(const QString& name) const;

    QString m_program;
    QString m_description;
    QString m_notes;
    QList<Command> m_commands;
    QList<std::pair<int, QString>> m_exitCodes;
    QList<std::pair<QString, QString>> m_environment;
    QList<std::pair<QString, QString>> m_files;
    QList<std::pair<QString, QString>> m_examples;
    const Command* m_command = nullptr;
    std::unique_ptr<QCommandLineParser> m_parser;
    QStringList m_positional;
};

// Word-wraps text to width columns, every line after the first indented by indent.
QString wrap(const QString& text, int indent, int width = 100);

} // namespace kestu::cli
