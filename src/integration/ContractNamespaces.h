#pragma once

// The namespace URIs of the web-service contracts that the contracts name only by their
// role, and the address of each contract's service. They are configuration: the installation
// settings' [contracts] section (fromSettings) gives them, set with setContractNamespaces()
// before initializeUnits() registers the contracts; the contracts read them at registration.
//
// Settings keys (each optional; what is left out keeps its default):
//   platform_namespace, data_contract_prefix, serialization_arrays_namespace,
//   message_namespace, trip_monitoring_namespace, meat_traceability_namespace,
//   freight_payment_namespace    the namespaces below, each an absolute URI
//   address.UNIT                 the service address of contract unit UNIT (one of units(); http
//                                or https); default http://localhost/UNIT, a place-holder
//
// Defaults:
//   platformService       "http://tempuri.org/" - the service namespace of the freight
//                         platform's four services, shared by the NF-e retrieval and route
//                         planning services; the toolkit default these services keep.
//   dataContractPrefix    "http://schemas.datacontract.org/2004/07/" - prefix of every data
//                         namespace of the freight platform; a type in path P lives in
//                         prefix + P.
//   serializationArrays   "http://schemas.microsoft.com/2003/10/Serialization/Arrays" - the
//                         platform's namespace for arrays of scalars.
//   message               "http://schemas.microsoft.com/Message" - the platform's namespace
//                         of the uploaded-file type StreamBody.
//   tripMonitoring        "http://tempuri.org/SiviraFullWebService" - the trip-monitoring
//                         provider's service address; also the namespace of all its types.
//   meatTraceability      "http://tempuri.org/LeitorCarnesWS" - the traceability reader's
//                         namespace.
//   freightPayment        "http://tempuri.org/WSTransacional" - the freight-payment card
//                         provider's namespace.
// The three provider defaults are placeholders in the conventional temporary-URI space
// until an installation states the provider's published namespace.

#include <QHash>
#include <QSet>
#include <QString>
#include <QStringList>

namespace kestu::integration {

struct ContractNamespaces {
    QString platformService = QStringLiteral("http://tempuri.org/");
    QString dataContractPrefix = QStringLiteral("http://schemas.datacontract.org/2004/07/");
    QString serializationArrays = QStringLiteral("http://schemas.microsoft.com/2003/10/Serialization/Arrays");
    QString message = QStringLiteral("http://schemas.microsoft.com/Message");
    QString tripMonitoring = QStringLiteral("http://tempuri.org/SiviraFullWebService");
    QString meatTraceability = QStringLiteral("http://tempuri.org/LeitorCarnesWS");
    QString freightPayment = QStringLiteral("http://tempuri.org/WSTransacional");

    // The service addresses the settings give, by unit.
    QHash<QString, QString> addresses;
    // The settings keys the installation gave.
    QSet<QString> configured;

    // The data namespace of a freight-platform path ("Dominio.ObjetosDeValor.MDFe").
    QString dataNamespace(const QString& path) const { return dataContractPrefix + path; }

    // The service address of a unit: the configured one, else the place-holder default.
    QString address(const QString& unit) const;
    // The names of the contract units, in their registration order (see initializeUnits()).
    static const QStringList& units();
    // The settings key of the namespace a unit registers its interfaces in, or an empty string
    // for the units whose namespace the contract itself states.
    static QString namespaceKeyOf(const QString& unit);

    // The defaults with the values of the settings' [contracts] section (key -> value). Throws
    // std::runtime_error naming the key (control characters escaped, see ShownText.h) for an
    // unknown key (an address of no contract unit among them), or a value that is not an absolute
    // URI (addresses: not an http or https URL) or is one of the namespaces XML reserves; the
    // message never quotes the value.
    static ContractNamespaces fromSettings(const QHash<QString, QString>& settings);
};

const ContractNamespaces& contractNamespaces();
void setContractNamespaces(const ContractNamespaces& namespaces);

} // namespace kestu::integration
