// kestu-contracts: a developer's view of the declarations the library registers when it
// loads - the web-service contracts with their types, and the column-to-JSON field map.

#include "ContractsReport.h"
#include "integration/IntegrationUnits.h"

#include <QCoreApplication>
#include <QStringList>
#include <QTextStream>

namespace {

int usage(QTextStream& err) {
    err << "usage: kestu-contracts list [--json]\n"
           "       kestu-contracts fieldmap [--json]\n"
           "       kestu-contracts sample TYPE [--unit UNIT] [--namespace URI]\n";
    return 64;
}

} // namespace

int main(int argc, char* argv[]) {
    QCoreApplication app(argc, argv);
    QTextStream out(stdout);
    QTextStream err(stderr);
    const QStringList args = app.arguments().mid(1);
    if (args.isEmpty())
        return usage(err);

    const QString command = args.first();
    QStringList rest = args.mid(1);
    bool json = false;
    QString unit;
    QString ns;
    QStringList positional;
    for (qsizetype i = 0; i < rest.size(); ++i) {
        const QString& a = rest.at(i);
        if (a == QLatin1String("--json")) {
            json = true;
        } else if ((a == QLatin1String("--unit") || a == QLatin1String("--namespace")) &&
                   i + 1 < rest.size()) {
            (a == QLatin1String("--unit") ? unit : ns) = rest.at(++i);
        } else if (a.startsWith(QLatin1String("--"))) {
            return usage(err);
        } else {
            positional.append(a);
        }
    }

    kestu::integration::initializeUnits();
    int code = 0;
    if (command == QLatin1String("list") && positional.isEmpty() && unit.isEmpty() && ns.isEmpty())
        code = kestu::tools::printContracts(out, json);
    else if (command == QLatin1String("fieldmap") && positional.isEmpty() && unit.isEmpty() && ns.isEmpty())
        code = kestu::tools::printFieldMap(out, json);
    else if (command == QLatin1String("sample") && positional.size() == 1 && !json)
        code = kestu::tools::printSample(out, err, positional.first(), unit, ns);
    else
        code = usage(err);
    kestu::integration::finalizeUnits();
    return code;
}
