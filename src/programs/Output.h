#pragma once

// What the programs write, and how they make sure it was written.
//
// Results go to standard output through print() or standardOutput(): each write is handed to the
// stream at once and checked, and the first failure is kept with the system's reason (a full disk,
// a closed descriptor); nothing more is written after it, so the output never has a hole in the
// middle. When the program ends, however it ends, standard output is flushed and checked once more
// (see watchStandardOutput()): output that could not be written makes the run a failure, exit 1,
// with one line on standard error that gives the reason, whatever the program was about to return.
//
// Messages go to standard error as one line each, "PROGRAM: message", through printError() or
// fail(): the message is made printable() on the way, so that nothing from outside (a file name, a
// settings key, a database's message, an argument) reaches the terminal as a control sequence.

#include <QIODevice>
#include <QString>

namespace kestu::cli {

// Writes the text to standard output, in UTF-8. False when it could not be written (the reason is
// kept for the end of the run).
bool print(const QString& text);
// Standard output as a device, for QTextStream and the writers that take one; writes as print().
QIODevice& standardOutput();
// Why standard output could not be written: the system's text, empty while everything was.
QString outputError();

// A message as one line for the terminal: line breaks (of a database's multi-line message) become
// spaces, and every other control character is written as an escape, ESC as \x1b, BEL as \x07
// (system::printable(), which the add-on's own lines on standard error go through as well).
QString printable(const QString& text);
// A value quoted in a message as the user gave it: printable(), except that a line break is kept
// visible as \n or \r instead of becoming a space.
QString shownValue(const QString& text);

// "PROGRAM: message" on standard error (the program named by watchStandardOutput()), printable().
void printError(const QString& message);
// The run's failure: printError(message), and returns exit code 1. The end-of-run check then says
// nothing more, even when standard output failed too: a failed run is one line.
int fail(const QString& message);

// Names the program in the lines above and, the first time it is called, has standard output
// checked at the program's exit (CommandLine's constructor calls it, so every program does).
void watchStandardOutput(const QString& program);

} // namespace kestu::cli
