#pragma once

// The namespace URIs of the web-service contracts that the contracts name only by their
// role. They are configuration: set them with setContractNamespaces() before
// initializeUnits() registers the contracts; the contracts read them at registration.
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

#include <QString>

namespace kestu::integration {

struct ContractNamespaces {
    QString platformService = QStringLiteral("http://tempuri.org/");
    QString dataContractPrefix = QStringLiteral("http://schemas.datacontract.org/2004/07/");
    QString serializationArrays = QStringLiteral("http://schemas.microsoft.com/2003/10/Serialization/Arrays");
    QString message = QStringLiteral("http://schemas.microsoft.com/Message");
    QString tripMonitoring = QStringLiteral("http://tempuri.org/SiviraFullWebService");
    QString meatTraceability = QStringLiteral("http://tempuri.org/LeitorCarnesWS");
    QString freightPayment = QStringLiteral("http://tempuri.org/WSTransacional");

    // The data namespace of a freight-platform path ("Dominio.ObjetosDeValor.MDFe").
    QString dataNamespace(const QString& path) const { return dataContractPrefix + path; }
};

const ContractNamespaces& contractNamespaces();
void setContractNamespaces(const ContractNamespaces& namespaces);

} // namespace kestu::integration
