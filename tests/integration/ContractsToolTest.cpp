// Runs the built kestu-contracts as a developer would.

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QXmlStreamReader>

#include <gtest/gtest.h>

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

ToolRun run(const QStringList& args) {
    QProcess p;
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

TEST(ContractsTool, ListsEveryUnitWithItsInterfacesTypesAndCounts) {
    const ToolRun r = run({QStringLiteral("list"), QStringLiteral("--json")});
    ASSERT_EQ(r.code, 0) << r.err.toStdString();
    const QJsonArray units = QJsonDocument::fromJson(r.out).object().value(QStringLiteral("units")).toArray();
    ASSERT_EQ(units.size(), 12);
    const QJsonObject ravex = units.at(1).toObject();
    EXPECT_EQ(ravex.value(QStringLiteral("unit")).toString(), QStringLiteral("WSIntegracaoRavex"));
    EXPECT_EQ(ravex.value(QStringLiteral("counts")).toObject(),
              (QJsonObject{{QStringLiteral("classes"), 35},
                           {QStringLiteral("enumerations"), 0},
                           {QStringLiteral("arrays"), 16}}));
    const QJsonArray interfaces = ravex.value(QStringLiteral("interfaces")).toArray();
    ASSERT_EQ(interfaces.size(), 3);
    const QJsonObject soapBinding = interfaces.at(0).toObject();
    EXPECT_EQ(soapBinding.value(QStringLiteral("guid")).toString(),
              QStringLiteral("{E24CA0A5-92F0-51BF-1AA6-0E95E3A55D99}"));
    EXPECT_EQ(soapBinding.value(QStringLiteral("style")).toString(), QStringLiteral("document"));
    const QJsonArray operations = soapBinding.value(QStringLiteral("operations")).toArray();
    ASSERT_EQ(operations.size(), 27);
    const QJsonObject gravarLogOperation = operations.at(12).toObject();
    EXPECT_EQ(gravarLogOperation.value(QStringLiteral("name")).toString(), QStringLiteral("GravarLog"));
    EXPECT_TRUE(gravarLogOperation.value(QStringLiteral("result")).isNull());
    EXPECT_EQ(gravarLogOperation.value(QStringLiteral("arguments")).toArray().size(), 4);

    const QJsonObject cep = units.at(0).toObject();
    const QJsonObject apply = cep.value(QStringLiteral("interfaces"))
                                  .toArray()
                                  .at(0)
                                  .toObject()
                                  .value(QStringLiteral("operations"))
                                  .toArray()
                                  .at(0)
                                  .toObject();
    EXPECT_EQ(apply.value(QStringLiteral("arguments"))
                  .toArray()
                  .at(4)
                  .toObject()
                  .value(QStringLiteral("mode"))
                  .toString(),
              QStringLiteral("out"));
    EXPECT_EQ(cep.value(QStringLiteral("arrays"))
                  .toArray()
                  .at(0)
                  .toObject()
                  .value(QStringLiteral("xmlName"))
                  .toString(),
              QStringLiteral("CepStructArray"));

    const ToolRun text = run({QStringLiteral("list")});
    EXPECT_EQ(text.code, 0);
    EXPECT_TRUE(text.out.contains("WSCargas  (160 / 2 / 21")) << text.out.left(400).toStdString();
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
