#include "PdfComponents.h"

#include "platform/pdf/ComponentRegistry.h"
#include "platform/pdf/PDFSplitMerge_TLB.h"
#include "platform/system/AtomicFile.h"
#include "platform/system/ChildProcess.h"
#include "platform/system/Folders.h"
#include "platform/system/LibraryLoader.h"
#include "platform/system/SpecialFolders.h"
#include "platform/system/TrustedFile.h"
#include "platform/ui/Dialogs.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <optional>
#include <stdexcept>

namespace kestu::pdfmerge {

namespace {

const QString kRegistrationProgram = QStringLiteral("kestu-regsvr");

// The registration program shipped with the add-on: bin/kestu-regsvr of the folder the add-on
// (lib/) or the program holding this code (bin/) is installed in. Never a program found on the
// search path: it runs with the user's rights, as the administrator's when the host runs so.
QString registrationProgram() {
    const QString own = system::moduleFile(reinterpret_cast<const void*>(&registrationProgram));
    const QString program =
        QDir::cleanPath(QFileInfo(own).path() + QStringLiteral("/../bin/") + kRegistrationProgram);
    if (own.isEmpty() || !QFileInfo::exists(program))
        throw std::runtime_error(QStringLiteral("The registration program %1 is missing")
                                     .arg(own.isEmpty() ? kRegistrationProgram : program)
                                     .toStdString());
    QString why;
    const QString trusted = system::trustedFile(program, &why);
    if (trusted.isEmpty())
        throw std::runtime_error(QStringLiteral("%1 refused: %2").arg(program, why).toStdString());
    return trusted;
}

// Releases a loaded library however the block that loaded it ends. Loading passes the trust
// check first (see system::LibraryLoader).
class LoadedLibrary {
public:
    explicit LoadedLibrary(const QString& path)
        : m_handle(system::LibraryLoader::load(path)) {}
    ~LoadedLibrary() { system::LibraryLoader::release(m_handle); }
    LoadedLibrary(const LoadedLibrary&) = delete;
    LoadedLibrary& operator=(const LoadedLibrary&) = delete;
    bool loaded() const { return m_handle != nullptr; }
    bool exports(const char* name) const { return system::LibraryLoader::symbol(m_handle, name) != nullptr; }

private:
    void* m_handle;
};

// Runs the registration program on the library; throws when it cannot be started or does not end
// with code 0.
void runRegistrationProgram(const QString& library, bool registering) {
    const QString program = registrationProgram();
    std::optional<int> exitCode;
    // The program's own events go on while it waits (a window stays drawn), with or without
    // windows.
    const auto keepWaiting = [] {
        QCoreApplication::processEvents();
        return true;
    };
    if (!system::runAndWait(program, {registering ? QStringLiteral("/s") : QStringLiteral("/u"), library},
                            keepWaiting, &exitCode))
        throw std::runtime_error(
            QStringLiteral("The registration program %1 cannot be started").arg(program).toStdString());
    // A registration that failed is never confirmed.
    if (exitCode != 0)
        throw std::runtime_error(
            (exitCode ? QStringLiteral("The registration program %1 ended with code %2")
                            .arg(program)
                            .arg(*exitCode)
                      : QStringLiteral("The registration program %1 did not finish").arg(program))
                .toStdString());
}

// The component's files, as the host program's folder ships them and the shared folder holds them.
const char* const kComponentFiles[] = {pdf::kComponentFile, pdf::kToolkitFile};

QByteArray contentsOrEmpty(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

} // namespace

QString componentFolder() {
    return pdf::ComponentRegistry::folder();
}

QString mergePdfFiles(const QStringList& files, const QString& outputPath) {
    pdf::TCPDFSplitMergeObj component(nullptr);
    component.Merge(files.join(u'|'), outputPath);
    return outputPath;
}

bool componentLoads(const QString& library) {
    // A bare name is the file the install puts in the shared component folder.
    const QString path = library.contains(u'/') ? library : QDir(componentFolder()).filePath(library);
    return LoadedLibrary(path).loaded();
}

void installPdfComponents(bool confirm, ui::DialogService& dialogs) {
    const QDir source(system::hostExecutableDir());
    const QString shared = componentFolder();
    // Code others could change is never trusted: the folders and the copies are the user's to
    // write alone, whatever the umask.
    system::createFolders(shared, 0755);
    const QDir target(shared);
    // The toolkit keeps its name: the component looks for "pdfkit.dll" beside itself, and here
    // letter case tells files apart.
    for (const char* file : kComponentFiles) {
        const QString name = QString::fromLatin1(file);
        const QString installed = target.filePath(name);
        const bool present = QFileInfo::exists(installed);
        if (present && !QFileInfo::exists(source.filePath(name)))
            continue; // nothing shipped to compare with
        // The copy becomes code this user trusts: only a source nobody else can change is copied.
        QString why;
        const QString trusted = system::trustedFile(source.filePath(name), &why);
        if (trusted.isEmpty())
            throw std::runtime_error(QStringLiteral("Cannot install %1: %2").arg(name, why).toStdString());
        const QByteArray shipped = system::readWholeFile(trusted);
        if (present && contentsOrEmpty(installed) == shipped)
            continue;
        try {
            // A new file under the name: a program still running the older copy keeps it intact.
            system::writeFileAtomically(installed, shipped, 0644);
        } catch (const std::exception& e) {
            if (!present)
                throw;
            throw std::runtime_error(
                QStringLiteral("%1 is outdated (it differs from %2) and cannot be replaced: %3")
                    .arg(installed, trusted, QString::fromUtf8(e.what()))
                    .toStdString());
        }
    }
    registerComponent(target.filePath(QString::fromLatin1(pdf::kComponentFile)), true, confirm, dialogs);
}

bool installedComponentsAreCurrent() {
    const QDir source(system::hostExecutableDir());
    const QDir target(componentFolder());
    for (const char* file : kComponentFiles) {
        const QString name = QString::fromLatin1(file);
        const QString shipped = source.filePath(name);
        if (QFileInfo::exists(shipped) && contentsOrEmpty(shipped) != contentsOrEmpty(target.filePath(name)))
            return false;
    }
    return true;
}

void registerComponent(const QString& library, bool registering, bool confirm, ui::DialogService& dialogs) {
    try {
        {
            // Refused code is a failure to tell, not a library that merely does not load.
            QString why;
            if (QFileInfo::exists(library) && system::trustedLibrary(library, &why).isEmpty())
                throw std::runtime_error(QStringLiteral("refused: %1").arg(why).toStdString());
            const LoadedLibrary loaded(library);
            if (!loaded.loaded())
                return;
            if (loaded.exports("DllRegisterServer"))
                runRegistrationProgram(library, registering);
        }
        if (confirm)
            ui::messageDlg(dialogs, QStringLiteral("DLL %1 registrada com sucesso!").arg(library),
                           ui::DialogKind::Information, {ui::DialogButton::Ok});
    } catch (const std::exception& e) {
        ui::messageDlg(dialogs,
                       QStringLiteral("Atenção não foi possível registrar a DLL %1").arg(library) + u'\r' +
                           QString::fromUtf8(e.what()),
                       ui::DialogKind::Error, {ui::DialogButton::Ok});
    }
}

QString systemRegistrationProgram() {
    // The process's working folder is the host's; looking by full path leaves it alone.
    const QString program = system::systemFolder() + u'/' + kRegistrationProgram;
    return QFileInfo::exists(program) ? program : QString();
}

} // namespace kestu::pdfmerge
