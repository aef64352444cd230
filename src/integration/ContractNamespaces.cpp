/*
 * Keeps one process-wide set of contract namespaces and service addresses, and builds such a set
 * from settings. fromSettings starts from the defaults, checks each entry and returns the result
 * without installing it; setContractNamespaces then copies it over the shared object that
 * contractNamespaces hands out by reference. The unit list and the unit-to-key table are fixed,
 * and the keys in that table must match those fromSettings accepts.
 */
#include "integration/ContractNamespaces.h"

#include "integration/ShownText.h"

#include <QUrl>

#include <stdexcept>

namespace kestu::integration {

namespace {

// A function-local static is built on first use, so code running during static initialization
// elsewhere can already call this.
ContractNamespaces& current() {
    static ContractNamespaces namespaces;
    return namespaces;
}

// The trailing dot belongs to the prefix, so cutting its 8 characters from "address.WSNFe" leaves
// the unit name "WSNFe".
const QString AddressPrefix = QStringLiteral("address.");

// Both texts go into one arg() call, which substitutes them in a single pass; a "%2" inside the
// key is therefore not replaced.
[[noreturn]] void refuse(const QString& key, const QString& why) {
    throw std::runtime_error(QStringLiteral("[contracts] %1: %2").arg(shownText(key), why).toStdString());
}

} // namespace

QString ContractNamespaces::address(const QString& unit) const {
    return addresses.value(unit, QStringLiteral("http://localhost/") + unit);
}

// Also the list fromSettings checks address keys against, with exact letter case; a new unit must
// be added here before its address can be configured.
const QStringList& ContractNamespaces::units() {
    static const QStringList names{
        QStringLiteral("WS_CEP"),
        QStringLiteral("WSIntegracaoRavex"),
        QStringLiteral("WSIntegracaoSafeTrace"),
        QStringLiteral("WSCargas"),
        QStringLiteral("WSNFe"),
        QStringLiteral("WSCTe"),
        QStringLiteral("WSMDFe"),
        QStringLiteral("InvoiceCareServices1"),
        QStringLiteral("WS_MDE"),
        QStringLiteral("U_RoterizacaoVisilogWS"),
        QStringLiteral("WS_PamCard"),
        QStringLiteral("U_AverbacaoSeguroATM"),
    };
    return names;
}

// Six units share platform_namespace, so changing that one setting moves them all. WS_CEP, WS_MDE
// and U_AverbacaoSeguroATM have no entry and give an empty string.
QString ContractNamespaces::namespaceKeyOf(const QString& unit) {
    static const QHash<QString, QString> keys{
        {QStringLiteral("WSIntegracaoRavex"), QStringLiteral("trip_monitoring_namespace")},
        {QStringLiteral("WSIntegracaoSafeTrace"), QStringLiteral("meat_traceability_namespace")},
        {QStringLiteral("WSCargas"), QStringLiteral("platform_namespace")},
        {QStringLiteral("WSNFe"), QStringLiteral("platform_namespace")},
        {QStringLiteral("WSCTe"), QStringLiteral("platform_namespace")},
        {QStringLiteral("WSMDFe"), QStringLiteral("platform_namespace")},
        {QStringLiteral("InvoiceCareServices1"), QStringLiteral("platform_namespace")},
        {QStringLiteral("U_RoterizacaoVisilogWS"), QStringLiteral("platform_namespace")},
        {QStringLiteral("WS_PamCard"), QStringLiteral("freight_payment_namespace")},
    };
    return keys.value(unit);
}

ContractNamespaces ContractNamespaces::fromSettings(const QHash<QString, QString>& settings) {
    ContractNamespaces n;
    // Maps each key to the member it fills. The pointers refer to the local n, so the map must not
    // outlive this call.
    const QHash<QString, QString*> namespaces{
        {QStringLiteral("platform_namespace"), &n.platformService},
        {QStringLiteral("data_contract_prefix"), &n.dataContractPrefix},
        {QStringLiteral("serialization_arrays_namespace"), &n.serializationArrays},
        {QStringLiteral("message_namespace"), &n.message},
        {QStringLiteral("trip_monitoring_namespace"), &n.tripMonitoring},
        {QStringLiteral("meat_traceability_namespace"), &n.meatTraceability},
        {QStringLiteral("freight_payment_namespace"), &n.freightPayment},
    };
    // QHash has no fixed order, so with several bad entries the one named in the exception can
    // vary. A single bad entry discards the whole result.
    for (auto it = settings.cbegin(); it != settings.cend(); ++it) {
        // StrictMode reports malformed text as invalid where the tolerant mode would try to
        // correct it. The URL serves only for the checks; the text is stored exactly as given,
        // since XML compares namespace names character by character.
        const QUrl url(it.value(), QUrl::StrictMode);
        if (it.key().startsWith(AddressPrefix)) {
            // A unit nobody registers would keep a mistyped address from ever being used.
            if (!units().contains(it.key().mid(AddressPrefix.size())))
                refuse(it.key(), QStringLiteral("not a contract setting"));
            if (!url.isValid() || url.host().isEmpty() ||
                (url.scheme() != QLatin1String("http") && url.scheme() != QLatin1String("https")))
                refuse(it.key(), QStringLiteral("not an http or https address"));
            n.addresses.insert(it.key().mid(AddressPrefix.size()), it.value());
        } else if (QString* target = namespaces.value(it.key())) {
            // Absolute means having a scheme: "tempuri.org/x" is refused, while a "urn:" name is
            // accepted. An unknown key never gets here, because value() returns a null pointer for
            // it.
            if (!url.isValid() || url.isRelative() || it.value().contains(QLatin1Char(' ')))
                refuse(it.key(), QStringLiteral("not an absolute URI"));
            // No prefix but XML's own may be bound to these.
            if (it.value() == QLatin1String("http://www.w3.org/XML/1998/namespace") ||
                it.value() == QLatin1String("http://www.w3.org/2000/xmlns/"))
                refuse(it.key(), QStringLiteral("a namespace XML reserves"));
            *target = it.value();
        } else {
            refuse(it.key(), QStringLiteral("not a contract setting"));
        }
        // Reached only by accepted entries; a value equal to the default is recorded as well.
        n.configured.insert(it.key());
    }
    return n;
}

const ContractNamespaces& contractNamespaces() {
    return current();
}

// Replaces the whole set without merging: a setting absent from the new one returns to its
// default. References obtained earlier from contractNamespaces() see the new values.
void setContractNamespaces(const ContractNamespaces& namespaces) {
    current() = namespaces;
}

} // namespace kestu::integration
