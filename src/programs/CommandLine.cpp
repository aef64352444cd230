/*
 * Reads a program's command line, with or without subcommands, and produces its help, version text
 * and manual page from the same command descriptions. Commands and notes are added first; parse()
 * then chooses the command, and either prints one of those texts and returns false, or checks the
 * number of arguments and returns true. The value readers work on the parser that parse() leaves
 * behind, so they must not be called before it. Input that is not accepted is thrown as
 * UsageError. m_command points into the list of commands, so no command may be added between
 * parse() and the last use of it.
 */
#include "CommandLine.h"
#include "Output.h"

#include <QRegularExpression>
#include <algorithm>
#include <climits>

#if !defined(KESTU_VERSION) || !defined(KESTU_RELEASE_DATE)
#error "KESTU_VERSION and KESTU_RELEASE_DATE come from the project's version and changelog in CMake"
#endif

namespace kestu::cli {

namespace {

const QString kHelp = QStringLiteral("help");
const QString kVersion = QStringLiteral("version");
const QString kManPage = QStringLiteral("man-page");
// The programs the manual pages refer to under SEE ALSO; manPage() leaves out the one it
// describes.
const QStringList kPrograms{QStringLiteral("kestu-host"), QStringLiteral("kestu-antemortem"),
                            QStringLiteral("kestu-forms"), QStringLiteral("kestu-contracts"),
                            QStringLiteral("kestu-regsvr")};

// Names as the user types them: -h, --help.
QString spelled(const QString& name) {
    return (name.size() == 1 ? QStringLiteral("-") : QStringLiteral("--")) + name;
}

// Gives "-h, --help" for an option without a value, and the value's name after a space for one
// that takes it, as in "--output FILE".
QString optionNames(const QCommandLineOption& option) {
    QStringList names;
    for (const QString& name : option.names())
        names << spelled(name);
    QString text = names.join(QStringLiteral(", "));
    if (!option.valueName().isEmpty())
        text += u' ' + option.valueName();
    return text;
}

QString optionHelp(const QCommandLineOption& option) {
    QString text = option.description();
    if (option.defaultValues().isEmpty())
        return text;
    // The default goes inside the sentence: "Writes the file." with the default a.pdf becomes
    // "Writes the file (default: a.pdf)."
    const bool stop = text.endsWith(u'.');
    if (stop)
        text.chop(1);
    return text + QStringLiteral(" (default: %1)").arg(option.defaultValues().join(u',')) + (stop ? "." : "");
}

// These are ordinary options to QCommandLineParser: it accepts them, but acting on them is left to
// parse().
QList<QCommandLineOption> everyCommandOptions() {
    return {
        QCommandLineOption({QStringLiteral("h"), kHelp}, QStringLiteral("Prints this help and exits.")),
        QCommandLineOption(kVersion, QStringLiteral("Prints the version, copyright and licence and exits."))};
}

// The manual page's own option, which --help does not list.
QCommandLineOption manPageOption() {
    QCommandLineOption o(kManPage, QStringLiteral("Prints the manual page in roff and exits."));
    o.setFlags(QCommandLineOption::HiddenFromHelp);
    return o;
}

// Text for roff: backslashes and hyphens escaped, and no line starting with a control character.
QString roff(const QString& text) {
    QString out = text;
    // Backslashes have to go first, or the ones added for hyphens would be escaped again: "a\b-c"
    // becomes "a\eb\-c".
    out.replace(u'\\', QStringLiteral("\\e")).replace(u'-', QStringLiteral("\\-"));
    // With line breaks turned into spaces, only the start of the text can begin a roff line, so
    // one check there is enough. The \& comes last to keep its own backslash from being escaped.
    out.replace(u'\n', u' ');
    if (out.startsWith(u'.') || out.startsWith(u'\''))
        out.prepend(QStringLiteral("\\&"));
    return out;
}

// A tagged paragraph: the tag in bold, then its text.
QString roffItem(const QString& tag, const QString& text) {
    // Both strings go into one arg() call, so a "%2" inside the tag is not taken for a place to
    // fill.
    return QStringLiteral(".TP\n.B %1\n%2\n").arg(roff(tag), roff(text));
}

// Gives "a", "a or b" or "a, b or c"; an empty list gives an empty string.
QString orList(const QStringList& items) {
    if (items.size() < 2)
        return items.join(QString());
    return items.mid(0, items.size() - 1).join(QStringLiteral(", ")) + QStringLiteral(" or ") + items.last();
}

} // namespace

// Breaks text between words into lines that end by width. The first line is not indented, since
// the caller has already written up to that column; later lines get indent spaces. Runs of spaces
// shrink to one, and a word longer than the room is left whole on its own line.
QString wrap(const QString& text, int indent, int width) {
    QString out;
    int column = 0;
    const QStringList words = text.split(u' ', Qt::SkipEmptyParts);
    for (const QString& word : words) {
        // column counts from the indent. With width 20 and indent 4 there is room for 16: after 10
        // characters a word of 5 still fits (10 + 1 + 5), a word of 6 starts a new line.
        if (column > 0 && column + 1 + word.size() > width - indent) {
            out += u'\n' + QString(indent, u' ');
            column = 0;
        } else if (column > 0) {
            out += u' ';
            ++column;
        }
        out += word;
        column += int(word.size());
    }
    return out;
}

// An empty value name makes a plain switch that takes no value. An empty default is not set at
// all, so that optionHelp() does not print an empty "(default: )".
QCommandLineOption option(const QString& name, const QString& help, const QString& value,
                          const QString& byDefault) {
    QCommandLineOption o(name, help, value);
    if (!byDefault.isEmpty())
        o.setDefaultValue(byDefault);
    return o;
}

CommandLine::CommandLine(const QString& program, const QString& description)
    : m_program(program)
    , m_description(description) {
    // Done in the constructor so that it comes before anything parse() prints.
    watchStandardOutput(program);
}

// A single command with an empty name makes a program without subcommands; any other set makes the
// user name one.
void CommandLine::addCommand(const Command& command) {
    m_commands.append(command);
}

// Searches the chosen command's own options only, so it returns null for help, version and the
// manual page, and for everything while no command is chosen. The pointer goes into m_commands and
// lasts only while that list is unchanged.
const QCommandLineOption* CommandLine::option(const QString& name) const {
    if (!m_command)
        return nullptr;
    for (const QCommandLineOption& o : m_command->options)
        if (o.names().contains(name))
            return &o;
    return nullptr;
}

QStringList CommandLine::commandNames() const {
    QStringList names;
    for (const Command& c : m_commands)
        names << c.name;
    return names;
}

// Returns true when the command is to be run and false when a text was printed and nothing is left
// to do. arguments starts with the program's name, as QCommandLineParser expects, so a command's
// name is looked for at index 1.
bool CommandLine::parse(const QStringList& arguments) {
    const bool withCommands = !(m_commands.size() == 1 && m_commands.first().name.isEmpty());
    QStringList words = arguments;
    m_command = nullptr;
    if (!withCommands) {
        m_command = &m_commands.first();
    } else if (words.size() > 1 && !words[1].startsWith(u'-')) {
        // Only a first word without a hyphen is taken as a command. "PROGRAM --help" therefore
        // gets past this point with no command chosen, and the check for a missing one waits until
        // after the printed texts.
        for (const Command& c : m_commands)
            if (c.name == words[1])
                m_command = &c;
        if (!m_command)
            throw UsageError{
                QStringLiteral("unknown command \"%1\", expected %2").arg(words[1], orList(commandNames()))};
        // Taken out so that it does not count as an argument of the command: "PROGRAM make a.txt"
        // is parsed as "PROGRAM a.txt".
        words.removeAt(1);
    }

    // A new parser for each call, since options can only be added to one and the set depends on
    // the command.
    m_parser = std::make_unique<QCommandLineParser>();
    m_parser->setSingleDashWordOptionMode(QCommandLineParser::ParseAsCompactedShortOptions);
    m_parser->addOptions(everyCommandOptions());
    m_parser->addOption(manPageOption());
    if (m_command)
        m_parser->addOptions(m_command->options);
    // parse() reports a failure, where process() would print its own message and end the program.
    if (!m_parser->parse(words)) {
        const QStringList unknown = m_parser->unknownOptionNames();
        if (!unknown.isEmpty())
            throw UsageError{QStringLiteral("unknown option %1").arg(spelled(unknown.first()))};
        // Matches Qt's English message. Under a translation it finds nothing, and the general case
        // below passes on Qt's own words.
        static const QRegularExpression missing(QStringLiteral("^Missing value after '(.*)'\\.$"));
        const auto match = missing.match(m_parser->errorText());
        if (match.hasMatch())
            throw UsageError{QStringLiteral("%1 needs a value").arg(match.captured(1))};
        // Qt's sentence is made to fit usageError(), which adds words after it: the full stop goes
        // and the first letter becomes small.
        QString text = m_parser->errorText();
        if (text.endsWith(u'.'))
            text.chop(1);
        if (!text.isEmpty())
            text[0] = text[0].toLower();
        throw UsageError{text};
    }
    // Comes before the checks for a command and its arguments, so help can be had without giving
    // them. An unknown option has already been refused above, and help wins when several of these
    // options are given.
    if (m_parser->isSet(kHelp)) {
        print(helpText());
        return false;
    }
    if (m_parser->isSet(kVersion)) {
        print(versionText());
        return false;
    }
    if (m_parser->isSet(kManPage)) {
        print(manPage());
        return false;
    }
    if (!m_command)
        throw UsageError{QStringLiteral("missing command: %1").arg(orList(commandNames()))};
    // The first argument too many is the one named: with a maximum of 1 and the arguments a, b and
    // c, the message names b. Too few arguments name the command's whole argument text, even when
    // some of them were given.
    m_positional = m_parser->positionalArguments();
    if (m_positional.size() > m_command->maxArguments)
        throw UsageError{
            QStringLiteral("unexpected argument \"%1\"").arg(m_positional.value(m_command->maxArguments))};
    if (m_positional.size() < m_command->minArguments)
        throw UsageError{QStringLiteral("missing %1").arg(m_command->arguments)};
    return true;
}

// The last value given, or else the option's default. An option the chosen command does not have
// gives an empty string and a warning from Qt.
QString CommandLine::value(const QString& name) const {
    return m_parser->value(name);
}

QString CommandLine::required(const QString& name) const {
    // isSet() looks at the command line only, so a default does not satisfy this, while an empty
    // value written as "--name=" does.
    if (!m_parser->isSet(name)) {
        const QCommandLineOption* o = option(name);
        throw UsageError{QStringLiteral("%1 is required").arg(o ? optionNames(*o) : spelled(name))};
    }
    return m_parser->value(name);
}

// Reads the default when the option is not given, so a default has to lie within the range too.
// With neither, the text is empty and is refused like any other bad value.
int CommandLine::integer(const QString& name, int minimum, int maximum) const {
    const QString text = m_parser->value(name);
    // Anchored at the very end: "$" alone would let a final line break through.
    static const QRegularExpression whole(QRegularExpression::anchoredPattern(QStringLiteral("[+-]?[0-9]+")));
    bool ok = whole.match(text).hasMatch();
    // A number too long for 64 bits clears ok. The range is checked before narrowing to int, so
    // 4294967297 is refused rather than wrapped to 1.
    const qlonglong number = ok ? text.toLongLong(&ok) : 0;
    if (ok && number >= minimum && number <= maximum)
        return int(number);
    QString range;
    // INT_MAX stands for "no upper limit" in the message only; larger numbers are still refused.
    if (maximum == INT_MAX)
        range = QStringLiteral("a whole number of %1 or more").arg(minimum);
    else if (maximum - minimum < 4) {
        // Up to four values are listed one by one: 1 to 4 reads "1, 2, 3 or 4", while 0 to 4 reads
        // "a whole number from 0 to 4".
        QStringList values;
        for (int v = minimum; v <= maximum; ++v)
            values << QString::number(v);
        range = orList(values);
    } else
        range = QStringLiteral("a whole number from %1 to %2").arg(minimum).arg(maximum);
    throw UsageError{QStringLiteral("%1 takes %2, not \"%3\"").arg(spelled(name), range, shownValue(text))};
}

QDate CommandLine::date(const QString& name) const {
    const QString text = m_parser->value(name);
    static const QRegularExpression iso(
        QRegularExpression::anchoredPattern(QStringLiteral("[0-9]{4}-[0-9]{2}-[0-9]{2}")));
    const QDate date = QDate::fromString(text, Qt::ISODate);
    // Both tests are needed: Qt's ISO reading accepts other separators than hyphens, which the
    // pattern refuses, and the pattern accepts 2025-02-30, which is no valid date.
    if (!iso.match(text).hasMatch() || !date.isValid())
        throw UsageError{
            QStringLiteral("%1 takes a date YYYY-MM-DD, not \"%2\"").arg(spelled(name), shownValue(text))};
    return date;
}

// Letter case counts, and an option that is not given is judged by its default.
QString CommandLine::oneOf(const QString& name, const QStringList& choices) const {
    const QString text = m_parser->value(name);
    if (!choices.contains(text))
        throw UsageError{
            QStringLiteral("%1 takes %2, not \"%3\"").arg(spelled(name), orList(choices), shownValue(text))};
    return text;
}

QString CommandLine::databaseUrl(const QString& name, bool required) const {
    // An optional URL that is not given comes back empty, without looking at a default.
    if (!required && !m_parser->isSet(name))
        return {};
    // this-> is needed because the parameter hides the method of the same name.
    const QString url = required ? this->required(name) : m_parser->value(name);
    for (const char* scheme : {"sqlite:", "postgresql:", "postgres:"})
        if (url.startsWith(QLatin1String(scheme)))
            return url;
    static const QRegularExpression scheme(QStringLiteral("^[A-Za-z][A-Za-z0-9+.-]*:"));
    const QString given = scheme.match(url).captured();
    throw UsageError{QStringLiteral("%1 takes sqlite:PATH or a PostgreSQL URI (postgresql://...), not %2")
                         .arg(spelled(name), given.isEmpty()
                                                 ? QStringLiteral("a name without a scheme")
                                                 : QStringLiteral("\"%1...\"").arg(shownValue(given)))};
}

// Only the command's own options bring in "[OPTION]..."; the common ones alone do not.
QString CommandLine::synopsis(const Command& command) const {
    QString text = m_program;
    if (!command.name.isEmpty())
        text += u' ' + command.name;
    if (!command.options.isEmpty())
        text += QStringLiteral(" [OPTION]...");
    if (!command.arguments.isEmpty())
        text += u' ' + command.arguments;
    return text;
}

QString CommandLine::commandHelp(const Command& command, bool withCommon) const {
    // Option names in one column, as wide as the longest (within reason).
    const QList<QCommandLineOption> common = everyCommandOptions();
    // The common options are measured even when they are not printed, which keeps the column at
    // least wide enough for "-h, --help".
    int column = 0;
    for (const QCommandLineOption& o : command.options + common)
        column = std::max(column, int(optionNames(o).size()));
    for (const auto& [name, help] : command.argumentHelp)
        column = std::max(column, int(name.size()));
    // Four is the two spaces before a name and at least two after it. A longest name of 12 puts
    // the help at column 16; one of 30 is held to 28 and, at 32 characters with its indent, has
    // its help start on the next line.
    column = std::min(column, 24) + 4;
    auto line = [&](const QString& name, const QString& help) {
        QString text = QStringLiteral("  ") + name;
        if (text.size() + 2 > column)
            text += u'\n' + QString(column, u' ');
        else
            text += QString(column - text.size(), u' ');
        return text + wrap(help, column) + u'\n';
    };
    QString text;
    for (const auto& [name, help] : command.argumentHelp)
        text += line(name, help);
    for (const QCommandLineOption& o : command.options)
        text += line(optionNames(o), optionHelp(o));
    if (withCommon)
        for (const QCommandLineOption& o : common)
            text += line(optionNames(o), o.description());
    return text;
}

// Prints the chosen command alone, or all of them when none is chosen. The environment, files and
// exit codes apply to the whole program and are printed either way.
QString CommandLine::helpText() const {
    QString text;
    const bool withCommands = !(m_commands.size() == 1 && m_commands.first().name.isEmpty());
    if (!withCommands) {
        const Command& only = m_commands.first();
        text += QStringLiteral("Usage: ") + synopsis(only) + u'\n';
        text += wrap(m_description, 0) + QStringLiteral("\n\n");
        text += commandHelp(only, true);
    } else {
        text += QStringLiteral("Usage: %1 COMMAND [OPTION]...\n").arg(m_program);
        text += wrap(m_description, 0) + u'\n';
        for (const Command& c : m_commands) {
            if (m_command && m_command != &c)
                continue; // `PROGRAM COMMAND --help` shows that command alone
            text += u'\n' + synopsis(c) + u'\n';
            text += QStringLiteral("  ") + wrap(c.summary, 2) + u'\n';
            text += commandHelp(c, false);
        }
        text += QStringLiteral("\nEvery command:\n");
        // A command without a name carries the common options, so that commandHelp() lays them out
        // like the rest and they appear once instead of under each command.
        const Command common({}, {}, everyCommandOptions());
        text += commandHelp(common, false);
    }
    if (!m_notes.isEmpty()) {
        text += u'\n';
        // Each line of the notes is a paragraph of its own; an empty one stays as a blank line
        // here, while manPage() drops it.
        for (const QString& paragraph : m_notes.split(u'\n'))
            text += wrap(paragraph, 0) + u'\n';
    }
    const auto section = [&text](const QString& title, const QList<std::pair<QString, QString>>& items) {
        if (items.isEmpty())
            return;
        text += u'\n' + title + QStringLiteral(":\n");
        for (const auto& [name, meaning] : items)
            text += QStringLiteral("  ") + name + QStringLiteral("\n      ") + wrap(meaning, 6) + u'\n';
    };
    section(QStringLiteral("Environment"), m_environment);
    section(QStringLiteral("Files"), m_files);
    // `PROGRAM COMMAND --help` shows that command's examples alone.
    QList<std::pair<QString, QString>> examples = m_examples;
    // Filters a copy, so the full list stays for the manual page. The space after the command's
    // name keeps "pack" from also taking the examples of "packall", which means an example needs
    // something after the name to be kept.
    if (withCommands && m_command)
        examples.removeIf([this](const auto& example) {
            return !example.first.startsWith(m_program + u' ' + m_command->name + u' ');
        });
    section(QStringLiteral("Examples"), examples);
    text += QStringLiteral("\nExit codes:\n");
    // The indent of 5 is two spaces, a code of one digit and two more spaces.
    for (const auto& [code, meaning] : exitCodes())
        text += QStringLiteral("  %1  ").arg(code) + wrap(meaning, 5) + u'\n';
    return text;
}

// One list for the help and the manual page: the codes shared by the programs, then those added
// for this one.
QList<std::pair<int, QString>> CommandLine::exitCodes() const {
    QList<std::pair<int, QString>> codes{
        {Done, QStringLiteral("done")},
        {Failed, QStringLiteral("the run failed; one line on standard error says why")},
        {Usage, QStringLiteral("usage error (unknown option, missing or bad value); one line on standard "
                               "error says which")}};
    return codes + m_exitCodes;
}

// Has to be called before parse(), which prints the help and the manual page itself. These entries
// only describe, so a change in where settings are looked for must be repeated here by hand.
void CommandLine::addSettingsFiles() {
    addEnvironment(QStringLiteral("KESTU_SETTINGS"),
                   QStringLiteral("The user's installation settings file, instead of "
                                  "~/.config/kestu/kestu-antemortem.ini."));
    addEnvironment(
        QStringLiteral("XDG_CONFIG_DIRS"),
        QStringLiteral("The system's settings folders, the first one winning (default: /etc/xdg)."));
    addEnvironment(
        QStringLiteral("KESTU_COMMON_APPDATA"),
        QStringLiteral("The folder that holds the shared component folder Quibrane (default: /var/lib "
                       "when it is writable, else ~/.local/share)."));
    addFile(
        QStringLiteral("/etc/xdg/kestu/kestu-antemortem.ini"),
        QStringLiteral("The plant's installation settings: the stored connection and the database role. It "
                       "and the folders above it must belong to the administrator (or the user) and be "
                       "writable by nobody else."));
    addFile(QStringLiteral("~/.config/kestu/kestu-antemortem.ini"),
            QStringLiteral("The user's installation settings; each key set there overrides the plant's. A "
                           "file that holds a password must not be readable by other users."));
    addFile(QStringLiteral("/var/lib/Quibrane, ~/.local/share/Quibrane"),
            QStringLiteral("The shared component folder: the PDF merge component, copied there from the "
                           "package on first use and replaced when the package ships another, and its "
                           "registration components.reg."));
}

QString CommandLine::versionText() const {
    return QStringLiteral("%1 %2\n"
                          "Copyright (C) 2026 the kestu-antemortem developers.\n"
                          "Distributed to the plants that run the kestu suite under the terms agreed with "
                          "them; no other licence is granted.\n")
        .arg(m_program, QStringLiteral(KESTU_VERSION));
}

// Builds the page in roff for the whole program; m_command is not consulted, so naming a command
// before --man-page changes nothing. Text from the descriptions goes through roff(), while the
// macros around it are written as they are.
QString CommandLine::manPage() const {
    const bool withCommands = !(m_commands.size() == 1 && m_commands.first().name.isEmpty());
    QString description = m_description;
    // The NAME line is a phrase, not a sentence, so it loses the full stop that DESCRIPTION keeps.
    if (description.endsWith(u'.'))
        description.chop(1);
    QString text = QStringLiteral(".TH %1 1 %2 \"kestu\\-antemortem %3\" \"User Commands\"\n")
                       .arg(m_program.toUpper().replace(u'-', QStringLiteral("\\-")),
                            QStringLiteral(KESTU_RELEASE_DATE), QStringLiteral(KESTU_VERSION));
    // Left-aligned and never hyphenated: option and file names are read letter by letter.
    text += QStringLiteral(".ad l\n.nh\n");
    text += QStringLiteral(".SH NAME\n%1 \\- %2\n").arg(roff(m_program), roff(description));

    text += QStringLiteral(".SH SYNOPSIS\n");
    // One synopsis per command. The .br at the end of each keeps roff from filling them all into
    // one paragraph.
    for (const Command& c : m_commands) {
        text += QStringLiteral(".B %1\n").arg(roff(m_program));
        if (!c.name.isEmpty())
            text += QStringLiteral(".B %1\n").arg(roff(c.name));
        // .RI alternates roman and italic without spaces between, giving upright brackets around
        // an italic OPTION.
        if (!c.options.isEmpty())
            text += QStringLiteral(".RI [ OPTION ]...\n");
        if (!c.arguments.isEmpty())
            text += QStringLiteral(".I %1\n").arg(roff(c.arguments));
        text += QStringLiteral(".br\n");
    }

    text += QStringLiteral(".SH DESCRIPTION\n%1\n").arg(roff(m_description));
    for (const QString& paragraph : m_notes.split(u'\n', Qt::SkipEmptyParts))
        text += QStringLiteral(".PP\n%1\n").arg(roff(paragraph));

    text += QStringLiteral(".SH OPTIONS\n");
    const auto options = [&text](const Command& c) {
        for (const auto& [name, help] : c.argumentHelp)
            text += QStringLiteral(".TP\n.I %1\n%2\n").arg(roff(name), roff(help));
        for (const QCommandLineOption& o : c.options)
            text += roffItem(optionNames(o), optionHelp(o));
    };
    for (const Command& c : m_commands) {
        if (withCommands) {
            text += QStringLiteral(".SS %1\n%2\n").arg(roff(c.name), roff(c.summary));
        }
        options(c);
    }
    // Quoted so that the two words reach the macro as one heading. The common options follow it
    // once, as in the help.
    if (withCommands)
        text += QStringLiteral(".SS \"Every command\"\n");
    options(Command({}, {}, everyCommandOptions()));

    text += QStringLiteral(".SH \"EXIT STATUS\"\n");
    for (const auto& [code, meaning] : exitCodes())
        text += roffItem(QString::number(code), meaning);
    const auto section = [&text](const QString& title, const QList<std::pair<QString, QString>>& items) {
        if (items.isEmpty())
            return;
        text += QStringLiteral(".SH %1\n").arg(title);
        for (const auto& [name, meaning] : items)
            text += roffItem(name, meaning);
    };
    section(QStringLiteral("ENVIRONMENT"), m_environment);
    section(QStringLiteral("FILES"), m_files);
    section(QStringLiteral("EXAMPLES"), m_examples);

    text += QStringLiteral(".SH \"SEE ALSO\"\n");
    QStringList others;
    // .BR sets the name in bold and "(1)" in roman with no space between. The comma put in by
    // join() sticks to the "(1)", and the last entry has none.
    for (const QString& program : kPrograms)
        if (program != m_program)
            others << QStringLiteral(".BR %1 (1)").arg(roff(program));
    text += others.join(QStringLiteral(",\n")) + u'\n';
    text += QStringLiteral(".PP\nThe administrator's guide (installation, settings, PostgreSQL set\\-up, "
                           "printing, removal): /usr/share/doc/kestu\\-antemortem/README.gz\n");
    return text;
}

// message should have no full stop, as words are added after it: "missing FILE (see kestu-forms
// --help)". The return value is the exit code for the caller to end with.
int CommandLine::usageError(const QString& message) const {
    fail(QStringLiteral("%1 (see %2 --help)").arg(message, m_program));
    return Usage;
}

int CommandLine::failure(const QString& message) const {
    return fail(message);
}

} // namespace kestu::cli
