#pragma once

// The PDF merge component (PDFSplitMerge.DLL with its toolkit pdfkit.dll) as the library finds,
// installs, registers and uses it. The shared component folder is the common application-data
// folder's "Quibrane"; the copy there is the registered one.

#include <QString>
#include <QStringList>

namespace kestu::ui {
class DialogService;
}

namespace kestu::pdfmerge {

// The shared component folder.
QString componentFolder();

// Merges the PDF files, pages in list order, into outputPath through the merge component;
// returns outputPath. A component that is missing or fails throws pdf::ComError and nothing is
// written.
QString mergePdfFiles(const QStringList& files, const QString& outputPath);

// True when the library at that path passes the trust check and can be loaded; it is released
// again. A bare name is the file of that name in the shared component folder.
bool componentLoads(const QString& library);

// Copies the component and its toolkit from the host program's folder into the shared component
// folder and registers the component there, its messages through dialogs. A copy already there
// stays when it is the same as the one shipped beside the host program (or none is shipped);
// one that differs, left by an older or another build, is replaced at once (never half written).
// Throws std::runtime_error naming the folder or file when the folder cannot be made, a source
// does not pass the trust check or a copy cannot be written; the older copy is then kept.
void installPdfComponents(bool confirm, ui::DialogService& dialogs);

// True when each copy in the shared component folder is the one the host program's folder ships,
// or that folder ships none to compare with.
bool installedComponentsAreCurrent();

// Registers (or unregisters) a component library through the registration program, when the
// library loads (after the trust check) and has registration entry points; a library that does
// not load is skipped silently. With confirm, says "DLL … registrada com sucesso!" unless the
// program could not be started or did not end with code 0, which is a failure. Never throws: a
// failure is shown as an error message.
void registerComponent(const QString& library, bool registering, bool confirm, ui::DialogService& dialogs);

// The registration program in the system's folder, or the empty text when it is not there.
QString systemRegistrationProgram();

} // namespace kestu::pdfmerge
