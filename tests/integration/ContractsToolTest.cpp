// Runs the built kestu-contracts as a developer would.

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QXmlStreamReader>

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>

namespace {

struct ToolRun {
    int code = -1;
    QByteArray out;
    QByteArray err;
};

// The tool is built beside the test programs.
QString toolPath() {
    const QByteArray buildDir = qgetenv("KESTU_BUILD_DIR");
    if (!buildDir.isEmpty())
        return QString::fromLocal8Bit(buildDir) + QStringLiteral("/bin/kestu-contracts");
    return QString::fromStdString(std::filesystem::read_symlink("/proc/self/exe").parent_path().string()) +
           QStringLiteral("/kestu-contracts");
}

// With the default settings, whatever the developer's own settings file states.
ToolRun run(const QStringList& args) {
    QProcess p;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("KESTU_SETTINGS"), QStringLiteral("/nonexistent/kestu-antemortem.ini"));
    p.setProcessEnvironment(environment);
    p.start(toolPath(), args);
    ToolRun r;
    if (!p.waitForFinished(60000)) {
        r.err = p.errorString().toLocal8Bit();
        return r;
    }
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
    QFile golden(qEnvironmentVariable("KESTU_SOURCE_DIR") +
                 QStringLiteral("/tests/integration/contracts.golden.json"));
    ASSERT_TRUE(golden.open(QIODevice::ReadOnly)) << golden.fileName().toStdString();
    const QList<QByteArray> expected = golden.readAll().split('\n');
    const QList<QByteArray> listed = r.out.split('\n');
    for (qsizetype i = 0; i < std::min(expected.size(), listed.size()); ++i) {
        ASSERT_EQ(listed[i].toStdString(), expected[i].toStdString()) << "line " << i + 1;
    }
    EXPECT_EQ(listed.size(), expected.size());

    // The text form gives each unit's counts as the JSON does.
    const ToolRun text = run({QStringLiteral("list")});
    ASSERT_EQ(text.code, 0);
    const QJsonArray units = QJsonDocument::fromJson(r.out).object().value(QStringLiteral("units")).toArray();
    EXPECT_EQ(units.size(), 12);
    for (const QJsonValue& unit : units) {
        const QJsonObject counts = unit.toObject().value(QStringLiteral("counts")).toObject();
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
    const int sizes[] = {58, 1, 11, 10, 15};
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(lists.at(i).toObject().value(QStringLiteral("items")).toArray().size(), sizes[i]) << i;
    const QJsonObject valor =
        lists.at(0).toObject().value(QStringLiteral("items")).toArray().at(22).toObject();
    EXPECT_EQ(valor.value(QStringLiteral("key")).toString(), QStringLiteral("VALOR"));
    EXPECT_EQ(valor.value(QStringLiteral("TipoDoCampoJSON")).toString(), QStringLiteral("tpMoney"));
}

TEST(ContractsTool, WritesSampleXmlOfARegisteredTypeAndRefusesUnknownOrAmbiguousNames) {
    const ToolRun r = run({QStringLiteral("sample"), QStringLiteral("Viagem"), QStringLiteral("--unit"),
                           QStringLiteral("WSIntegracaoRavex")});
    ASSERT_EQ(r.code, 0) << r.err.toStdString();
    QXmlStreamReader reader(r.out);
    QStringList children;
    int depth = 0;
    while (!reader.atEnd()) {
        reader.readNext();
        if (reader.isStartElement() && ++depth == 2)
            children << reader.name().toString();
        else if (reader.isEndElement())
            --depth;
    }
    ASSERT_FALSE(reader.hasError()) << r.out.toStdString();
    EXPECT_EQ(children.value(0), QStringLiteral("Identificador"));
    EXPECT_TRUE(children.contains(QStringLiteral("EstimativaInicio")));
    EXPECT_FALSE(children.contains(QStringLiteral("Origem"))) << "written only once assigned";

    EXPECT_EQ(run({QStringLiteral("sample"), QStringLiteral("Viagem")}).code, 2) << "two units declare it";
    EXPECT_EQ(run({QStringLiteral("sample"), QStringLiteral("NoSuchType")}).code, 2);
    EXPECT_NE(run({QStringLiteral("bogus")}).code, 0);
}
