#pragma once

// The archive check of the documents a test made: pdf_record_check.py --pdfa (pikepdf and qpdf,
// readers this project did not write) on each, in one process, for every rule of PDF/A-2b that
// the file alone decides. The documents keep their PDF/A identification only while it holds.

#include <QString>
#include <QStringList>

namespace kestu::test {

// What fails, one line per failure naming its file; empty when every rule holds for every file.
QString archiveFailures(const QStringList& files);

// The documents the runs in a run folder made and handed to the viewer: the files of the folder's
// viewer subfolder that the runs name (AnteMortem-DATE-RANDOM.pdf), each content once.
QStringList documentsHandedOver(const QString& runFolder);

} // namespace kestu::test
