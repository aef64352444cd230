#pragma once

// The three reports of kestu-contracts, over the registries and field-map lists that
// initializeUnits() filled. Each writes to the given stream and returns the process exit
// code: 0, or 2 when the request names nothing registered (sample).

#include <QTextStream>

namespace kestu::tools {

int printContracts(QTextStream& out, bool json);
int printFieldMap(QTextStream& out, bool json);
// Writes an instance of the registered data class TYPE (a class name, else an XML name),
// with a few properties assigned, in its contract's message style. unit and ns narrow the
// choice when the name is registered more than once. err gets one line: why nothing was
// written (exit code 2, with the choices), or a note on what was.
int printSample(QTextStream& out, QString& err, const QString& type, const QString& unit, const QString& ns);

} // namespace kestu::tools
