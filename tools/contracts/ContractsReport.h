#pragma once

// The three reports of kestu-contracts, over the registries and field-map lists that
// initializeUnits() filled. Each writes to the given stream and returns the process exit
// code: 0, 2 when the request names nothing registered (sample, wsdl, xsd), or 1 when a file
// cannot be written.

#include <QTextStream>

namespace kestu::tools {

int printContracts(QTextStream& out, bool json);
int printFieldMap(QTextStream& out, bool json);
// Writes an instance of the registered data class TYPE (a class name, else an XML name),
// with a few properties assigned, in its contract's message style. unit and ns narrow the
// choice when the name is registered more than once. err gets one line: why nothing was
// written (exit code 2, with the choices), or a note on what was.
int printSample(QTextStream& out, QString& err, const QString& type, const QString& unit, const QString& ns);
// Writes a sample of every registered type of the unit to dir/NAME.xml.
int writeSamples(QString& err, const QString& unit, const QString& dir);
// The request of one operation, its arguments given as a JSON object (see main.cpp's help).
int printRequest(QTextStream& out, QString& err, const QString& iface, const QString& operation,
                 const QByteArray& json);
// The unit's WSDL, with its address from the contract settings; with a dir (not null), written
// there with the schema files it imports instead, and its path printed.
int printWsdl(QTextStream& out, QString& err, const QString& unit, const QString& dir);
// The unit's schema files into dir; prints the entry schema's path.
int writeSchemas(QTextStream& out, QString& err, const QString& unit, const QString& dir);

} // namespace kestu::tools
