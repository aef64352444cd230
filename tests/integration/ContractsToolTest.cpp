// Runs the built kestu-contracts as a developer would.

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTemporaryDir>
#include <QXmlStreamReader>

#include "support/XmlLint.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>

namespace {

// What one run of the tool left behind.
struct ToolRun {
    // Stays -1 when the tool did not start, did not finish in time or crashed, so it cannot be
    // mistaken for an exit code of 0 or 2.
    int code = -1;
    QByteArray out;
    QByteArray err;
};

// The tool is built beside the test programs.
QString toolPath() {
    // The variable names the build directory, and the tool is expected in its bin folder. Without
    // it the path comes from the running test program.
    const QByteArray buildDir = qgetenv("KESTU_BUILD_DIR");
    if (!buildDir.isEmpty())
        return QString::fromLocal8Bit(buildDir) + QStringLiteral("/bin/kestu-contracts");
    // /proc/self/exe links to the running test program, so the tool is found whatever the working
    // directory is.
    return QString::fromStdString(std::filesystem::read_symlink("/proc/self/exe").parent_path().string()) +
           QStringLiteral("/kestu-contracts");
}

// With the given settings file, else the default settings, whatever the developer's own settings
// file states. With a shell, args is one command line that names the tool as "$0".
ToolRun run(const QStringList& args, const QString& settings = {}, bool shell = false) {
    QProcess p;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    // Replaces a value the developer may have set in the shell. The default is a path that is not
    // meant to exist, which leaves the tool on its built-in settings.
    environment.insert(QStringLiteral("KESTU_SETTINGS"),
                       settings.isEmpty() ? QStringLiteral("/nonexistent/kestu-antemortem.ini") : settings);
    p.setProcessEnvironment(environment);
    if (shell)
        p.start(QStringLiteral("/bin/sh"), {QStringLiteral("-c"), args.value(0), toolPath()});
    else
        p.start(toolPath(), args);
    ToolRun r;
    // False when the program could not be started as well as after 60 seconds. In both cases err
    // holds Qt's reason and not the tool's own output.
    if (!p.waitForFinished(60000)) {
        r.err = p.errorString().toLocal8Bit();
        return r;
    }
    // After a crash exitCode() has no useful meaning, so the exit status is looked at first.
    r.code = p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
    r.out = p.readAllStandardOutput();
    r.err = p.readAllStandardError();
    return r;
}

} // namespace

// Every unit's interfaces (GUID, style, encoding, namespace, action, operations with their
// arguments and results), its types with their properties, the counts and the freight
// vocabulary's figures are compared whole with contracts.golden.json. A deliberate change to a
// contract updates that file: kestu-contracts list --json > tests/integration/contracts.golden.json
TEST(ContractsTool, ListsWhatTheGoldenFileHolds) {
    const ToolRun r = run({QStringLiteral("list"), QStringLiteral("--json")});
    ASSERT_EQ(r.code, 0) << r.err.toStdString();
    // KESTU_SOURCE_DIR must be set. Without it the path starts at the file system root, and the
    // check below fails with that path in its message.
    QFile golden(qEnvironmentVariable("KESTU_SOURCE_DIR") +
                 QStringLiteral("/tests/integration/contracts.golden.json"));
    ASSERT_TRUE(golden.open(QIODevice::ReadOnly)) << golden.fileName().toStdString();
    const QList<QByteArray> expected = golden.readAll().split('\n');
    const QList<QByteArray> listed = r.out.split('\n');
    // Stops at the first line that differs and gives its number, counted from 1, instead of
    // printing two long listings. The loop covers only the lines both sides have, so the size
    // check after it catches a listing that merely ends early or goes on longer.
    for (qsizetype i = 0; i < std::min(expected.size(), listed.size()); ++i) {
        ASSERT_EQ(listed[i].toStdString(), expected[i].toStdString()) << "line " << i + 1;
    }
    EXPECT_EQ(listed.size(), expected.size());

    // The text form gives each unit's counts as the JSON does.
    const ToolRun text = run({QStringLiteral("list")});
    ASSERT_EQ(text.code, 0);
    // The counts come from the JSON that was just matched with the golden file, so the text form
    // is checked against proven figures.
    const QJsonArray units = QJsonDocument::fromJson(r.out).object().value(QStringLiteral("units")).toArray();
    EXPECT_EQ(units.size(), 12);
    for (const QJsonValue& unit : units) {
        const QJsonObject counts = unit.toObject().value(QStringLiteral("counts")).toObject();
        // The pattern ends after the third count without a closing parenthesis, so whatever the
        // tool prints after it on that line is left unchecked.
        const QString line = QStringLiteral("%1  (%2 / %3 / %4")
                                 .arg(unit.toObject().value(QStringLiteral("unit")).toString())
                                 .arg(counts.value(QStringLiteral("classes")).toInt())
                                 .arg(counts.value(QStringLiteral("enumerations")).toInt())
                                 .arg(counts.value(QStringLiteral("arrays")).toInt());
        EXPECT_TRUE(text.out.contains(line.toUtf8())) << line.toStdString();
    }
}

TEST(ContractsTool, PrintsTheFieldMapInOrder) {
    const ToolRun r = run({QStringLiteral("fieldmap"), QStringLiteral("--json")});
    ASSERT_EQ(r.code, 0) << r.err.toStdString();
    const QJsonArray lists = QJsonDocument::fromJson(r.out).array();
    ASSERT_EQ(lists.size(), 5);
    // In the order the tool prints the lists. They are the same counts that FieldMapTest expects
    // of the lists in memory, so a changed list needs both updated.
    const int sizes[] = {58, 1, 11, 10, 15};
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(lists.at(i).toObject().value(QStringLiteral("items")).toArray().size(), sizes[i]) << i;
    // Positions count from 0, so this is the 23rd entry. Checking one known entry in the middle
    // shows that the order is kept, which sizes alone cannot.
    const QJsonObject valor =
        lists.at(0).toObject().value(QStringLiteral("items")).toArray().at(22).toObject();
    EXPECT_EQ(valor.value(QStringLiteral("key")).toString(), QStringLiteral("VALOR"));
    EXPECT_EQ(valor.value(QStringLiteral("TipoDoCampoJSON")).toString(), QStringLiteral("tpMoney"));
}

TEST(ContractsTool, WritesSampleXmlOfARegisteredTypeAndRefusesUnknownOrAmbiguousNames) {
    // The unit is named because the type name alone is ambiguous, as the refusal further down
    // shows.
    const ToolRun r = run({QStringLiteral("sample"), QStringLiteral("Viagem"), QStringLiteral("--unit"),
                           QStringLiteral("WSIntegracaoRavex")});
    ASSERT_EQ(r.code, 0) << r.err.toStdString();
    QXmlStreamReader reader(r.out);
    QStringList children;
    int depth = 0;
    while (!reader.atEnd()) {
        reader.readNext();
        // The increment sits in the condition and so runs for every start element: the root makes
        // depth 1, its children 2, theirs 3. Only names at 2 are collected. It must stay the first
        // thing tested after isStartElement(), or the depth would go wrong.
        if (reader.isStartElement() && ++depth == 2)
            children << reader.name().toString();
        else if (reader.isEndElement())
            --depth;
    }
    ASSERT_FALSE(reader.hasError()) << r.out.toStdString();
    // value(0) gives an empty string if there are no children, so the check fails instead of
    // reading out of range.
    EXPECT_EQ(children.value(0), QStringLiteral("Identificador"));
    EXPECT_TRUE(children.contains(QStringLiteral("EstimativaInicio")));
    EXPECT_FALSE(children.contains(QStringLiteral("Origem"))) << "written only once assigned";

    // Exit code 2 is the tool's refusal of a request it cannot carry out, the same code as for
    // refused request values below.
    EXPECT_EQ(run({QStringLiteral("sample"), QStringLiteral("Viagem")}).code, 2) << "two units declare it";
    EXPECT_EQ(run({QStringLiteral("sample"), QStringLiteral("NoSuchType")}).code, 2);
    EXPECT_NE(run({QStringLiteral("bogus")}).code, 0);
}

// With namespaces and addresses that hold markup (an ampersand and an apostrophe are legal in a
// URI), every kind of XML the tool writes - each unit's WSDL, schema files and samples, and
// requests whose texts hold markup - is well-formed, as xmllint reads it.
TEST(ContractsTool, EveryXmlItWritesIsWellFormedWhateverTheSettingsAndTextsHold) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString settings = dir.filePath(QStringLiteral("settings.ini"));
    {
        // The enclosing block ends this object's life, which flushes and closes the file before
        // the tool is run with it.
        QFile file(settings);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        QByteArray ini = "[contracts]\n";
        // Each namespace gets its own key in the path, so the values stay distinct from each other
        // while all of them hold an ampersand and apostrophes.
        for (const char* key :
             {"platform_namespace", "data_contract_prefix", "serialization_arrays_namespace",
              "message_namespace", "trip_monitoring_namespace", "meat_traceability_namespace",
              "freight_payment_namespace"})
            ini += QByteArray(key) + "=http://h.test/a&b'c/" + key + "?x=1&y='2'\n";
        // Run with the default settings because the settings file is still being written. The unit
        // names it lists become the address keys, so a new unit is covered without a change here.
        const ToolRun units = run({QStringLiteral("list"), QStringLiteral("--json")});
        ASSERT_EQ(units.code, 0) << units.err.toStdString();
        for (const QJsonValue& unit :
             QJsonDocument::fromJson(units.out).object().value(QStringLiteral("units")).toArray())
            ini += "address." + unit.toObject().value(QStringLiteral("unit")).toString().toUtf8() +
                   "=https://h.test/s?a=1&b='2'\n";
        file.write(ini);
    }
    QStringList files;
    // Writes one output into the temporary directory and notes its path for xmllint. A failed open
    // returns from the lambda only: the test is marked as failed, and the loop goes on without
    // that file.
    const auto keep = [&](const QString& name, const QByteArray& xml) {
        QFile file(dir.filePath(name));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(xml);
        files << file.fileName();
    };
    const ToolRun listed = run({QStringLiteral("list"), QStringLiteral("--json")}, settings);
    ASSERT_EQ(listed.code, 0) << listed.err.toStdString();
    const QJsonArray units =
        QJsonDocument::fromJson(listed.out).object().value(QStringLiteral("units")).toArray();
    // Without this check an empty list would skip the loop, and the units' files would go
    // unnoticed.
    ASSERT_EQ(units.size(), 12);
    for (const QJsonValue& value : units) {
        const QString unit = value.toObject().value(QStringLiteral("unit")).toString();
        const ToolRun wsdl = run({QStringLiteral("wsdl"), unit}, settings);
        ASSERT_EQ(wsdl.code, 0) << wsdl.err.toStdString();
        keep(unit + QStringLiteral(".wsdl"), wsdl.out);
        // Each unit has a folder of its own, so equal schema or sample names in two units do not
        // overwrite each other.
        ASSERT_TRUE(QDir(dir.path()).mkpath(unit));
        const QDir folder(dir.filePath(unit));
        const ToolRun xsd = run({QStringLiteral("xsd"), unit, folder.path()}, settings);
        ASSERT_EQ(xsd.code, 0) << xsd.err.toStdString();
        ASSERT_TRUE(folder.mkpath(QStringLiteral("samples")));
        const ToolRun samples = run({QStringLiteral("sample"), QStringLiteral("--unit"), unit,
                                     QStringLiteral("--all"), folder.filePath(QStringLiteral("samples"))},
                                    settings);
        ASSERT_EQ(samples.code, 0) << samples.err.toStdString();
        // The listing does not go into subfolders, so the samples are collected separately below.
        for (const QString& name : folder.entryList({QStringLiteral("*.xsd")}, QDir::Files))
            files << folder.filePath(name);
        const QDir sampled(folder.filePath(QStringLiteral("samples")));
        for (const QString& name : sampled.entryList(QDir::Files))
            files << sampled.filePath(name);
    }
    // The doubled backslashes leave JSON escapes in the text, so the tool decodes \" \t \r and \n
    // into a quote, a tab and line ends. The rest brings the characters that markup uses, the ]]>
    // sequence that XML forbids in plain text, a letter outside ASCII and one that needs two
    // UTF-16 units.
    const QString text = QStringLiteral("<&>\\\"']]>\\t\\r\\n é 😀");
    // The cases put the text into plain arguments, a list of strings and fields of nested objects.
    // The last one passes a whole XML document as a string, whose own escapes must survive being
    // escaped again. arg() fills every %1 in a template.
    const struct {
        const char* iface;
        const char* operation;
        QString arguments;
    } requests[] = {
        {"IKAV", "ConsultaNotasDestinadas",
         QStringLiteral(R"({"grupo": "%1", "cnpj": "%1", "limit": 2.0, "customwhere": "%1"})").arg(text)},
        {"IKAVCep", "ConsultaCep",
         QStringLiteral(R"({"pHashAut": "%1", "cep": "%1", "pInfo": "%1"})").arg(text)},
        {"INFe", "BuscarNotasPorNumeroCarga", QStringLiteral(R"({"numerosCarga": ["%1", "%1"]})").arg(text)},
        {"WSTransacional", "execute",
         QStringLiteral(R"({"arg0": {"context": "%1", "fields": [{"key": "%1", "value": "%1"}]}})")
             .arg(text)},
        {"LeitorCarnesWS", "xml",
         QStringLiteral(
             R"({"xml": "<a:b xmlns:a=\"urn:x&amp;y'\" c=\"&quot;\">&lt;%1</a:b>", "senha": "%1"})")
             .arg(QStringLiteral("]]&gt;"))},
    };
    for (const auto& r : requests) {
        const ToolRun request =
            run({QStringLiteral("request"), QLatin1String(r.iface), QLatin1String(r.operation), r.arguments},
                settings);
        ASSERT_EQ(request.code, 0) << r.operation << ": " << request.err.toStdString();
        keep(QLatin1String(r.operation) + QStringLiteral(".xml"), request.out);
    }
    // A floor under the number of files, so the check cannot pass because the tool wrote hardly
    // anything. It has to stay below the real number when contracts are removed.
    ASSERT_GT(files.size(), 600);
    EXPECT_EQ(kestu::test::xmllintErrors(files), "");
}

// A request's value that its argument's type cannot take is refused with what was given (control
// characters escaped), never written as something else: a number that is not a whole one or is out
// of range for an integer, a text with a character XML cannot carry, a value of another kind.
TEST(ContractsTool, RequestsRefuseValuesTheirArgumentsCannotTakeAndShowWhatWasGiven) {
    // The start of the message shared by the cases on limit; each case adds the value as the tool
    // shows it.
    const QString ints =
        QStringLiteral("limit takes a whole number from -2147483648 to 2147483647 (int), not ");
    const QString texts = QStringLiteral("grupo takes a text XML can carry, not ");
    const struct {
        const char* operation;
        QString arguments;
        QString said;
    } refused[] = {
        {"IKAV.ConsultaNotasDestinadas", QStringLiteral(R"({"limit": 2.9})"), ints + QStringLiteral("2.9")},
        {"IKAV.ConsultaNotasDestinadas", QStringLiteral(R"({"limit": -0.5})"), ints + QStringLiteral("-0.5")},
        {"IKAV.ConsultaNotasDestinadas", QStringLiteral(R"({"limit": 1e300})"),
         ints + QStringLiteral("1e+300")},
        {"IKAV.ConsultaNotasDestinadas", QStringLiteral(R"({"limit": 2147483648})"),
         ints + QStringLiteral("2147483648")},
        {"IKAV.ConsultaNotasDestinadas", QStringLiteral(R"({"limit": "7"})"), ints + QStringLiteral("\"7\"")},
        {"IKAV.ConsultaNotasDestinadas", QStringLiteral(R"({"grupo": "a\u0000b"})"),
         texts + QStringLiteral(R"("a\x00b")")},
        {"IKAV.ConsultaNotasDestinadas", QStringLiteral(R"({"grupo": "\u001b[31mred\u0007"})"),
         texts + QStringLiteral(R"("\x1b[31mred\x07")")},
        {"IKAV.ConsultaNotasDestinadas", QStringLiteral(R"({"grupo": "x\ud800"})"),
         texts + QStringLiteral(R"("x\ud800")")},
        {"IKAV.ConsultaNotasDestinadas", QStringLiteral(R"({"grupo": "\uffff"})"),
         texts + QStringLiteral(R"("\uffff")")},
        {"IKAV.ConsultaNotasDestinadas", QStringLiteral(R"({"grupo": 12})"), texts + QStringLiteral("12")},
        {"IKAV.ConsultaNotasDestinadas", QStringLiteral(R"({"\u001bx": 1})"),
         QStringLiteral(R"(ConsultaNotasDestinadas takes no argument \x1bx)")},
        {"ICargas.InformarSeparacaoMercadoria", QStringLiteral(R"({"separacaoMercadoriaConfirmada": "yes"})"),
         QStringLiteral(R"(separacaoMercadoriaConfirmada takes true or false, not "yes")")},
        {"ICargas.InformarSeparacaoMercadoria", QStringLiteral(R"({"percentualSeparacao": 50.5})"),
         QStringLiteral(
             "percentualSeparacao takes a whole number from -2147483648 to 2147483647 (int), not 50.5")},
        {"INFe.BuscarNotasPorNumeroCarga", QStringLiteral(R"({"numerosCarga": ["ok", "\u0001"]})"),
         QStringLiteral(R"(numerosCarga[1] takes a text XML can carry, not "\x01")")},
        {"WSTransacional.execute", QStringLiteral(R"({"arg0": {"fields": [{"key": "\u0000"}]}})"),
         QStringLiteral(R"(arg0.fields[0].key takes a text XML can carry, not "\x00")")},
    };
    for (const auto& r : refused) {
        SCOPED_TRACE(r.arguments.toStdString());
        // Splits "IKAV.ConsultaNotasDestinadas" into the interface and the operation, which the
        // tool takes as two arguments.
        const QStringList names = QString::fromLatin1(r.operation).split(u'.');
        const ToolRun request = run({QStringLiteral("request"), names[0], names[1], r.arguments});
        EXPECT_EQ(request.code, 2);
        // Compared whole, with the line end, so any further output on the error stream fails the
        // case too.
        EXPECT_EQ(QString::fromUtf8(request.err),
                  QStringLiteral("kestu-contracts: %1 (see kestu-contracts --help)\n").arg(r.said));
        // A refused request must leave nothing on standard output, not even the beginning of an
        // envelope.
        EXPECT_TRUE(request.out.isEmpty()) << request.out.toStdString();
    }

    // An argument that is not UTF-8 is refused as given, rather than read with U+FFFD in place.
    const ToolRun bytes =
        run({QStringLiteral(
                R"sh(exec "$0" request IKAV ConsultaNotasDestinadas "$(printf '{"grupo": "a\377b"}')")sh")},
            {}, true);
    // The shell is needed because a QString argument cannot carry a lone byte. Its printf turns
    // \377 into 0xFF, which does not occur in UTF-8.
    EXPECT_EQ(bytes.code, 2);
    // The count starts after the tool's name: request is 1, the interface 2, the operation 3 and
    // the JSON text 4.
    EXPECT_EQ(
        QString::fromUtf8(bytes.err),
        QStringLiteral(
            R"(kestu-contracts: argument 4 is not UTF-8 text: {"grupo": "a\xffb"} (see kestu-contracts --help))") +
            u'\n');

    // A whole number written with a point is that number.
    const ToolRun whole =
        run({QStringLiteral("request"), QStringLiteral("IKAV"), QStringLiteral("ConsultaNotasDestinadas"),
             QStringLiteral(R"({"limit": 2.0})")});
    EXPECT_EQ(whole.code, 0) << whole.err.toStdString();
    // The given 2.0 must be written as 2, without its point, because the element is declared as
    // xsd:int.
    EXPECT_TRUE(whole.out.contains("\"xsd:int\">2</limit>")) << whole.out.toStdString();
}
