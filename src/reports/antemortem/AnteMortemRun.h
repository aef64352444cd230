#pragma once

// The run of the ante-mortem report, as the report window's buttons start it and as the headless
// command and the tests call it: parameters in (their slaughter date one the form prints); the
// three queries opened; the empty-date and no-data checks (a warning, then the silent abort); the
// front page and the verso written to relatorio.pdf and verso.pdf in the temporary folder; the merge
// component made available; AnteMortem.pdf merged there and handed to the shell to open, as a file of this
// run's own that no later run replaces (see kViewerFolder).
//
// Everything the run needs from its surroundings comes in as its services, so each caller
// decides how messages reach the user, where files go and what opens them. Database, rendering
// and merge failures leave as exceptions; the files of the steps already done stay.

#include "AnteMortemDatasets.h"
#include "AnteMortemReports.h"

#include "platform/signature/PdfSignature.h"
#include "platform/ui/SilentAbort.h"

#include <QDate>
#include <QDateTime>
#include <QString>
#include <functional>
#include <future>
#include <optional>

namespace kestu::ui {
class DialogService;
}
namespace kestu::system {
class FolderLock;
}
namespace kestu::shell {
class Shell;
}
namespace kestu::report {
struct DocumentRecord;
}
namespace kestu::pdfmerge {
class PdfMergeService;
}

namespace kestu::session {
struct InstallationSettings;
}

namespace kestu::reports::antemortem {

// The signature set-up of the installation settings' [signature] section.
signature::SignatureSettings signatureSettings(const session::InstallationSettings& settings);

// Who answers the run's messages, what opens the document, how the pages are merged, where the
// files go (a folder path ending with a separator) and which day the pages are printed on.
struct AnteMortemRunServices {
    ui::DialogService& dialogs;
    shell::Shell& shell;
    pdfmerge::PdfMergeService& pdfMerge;
    std::function<QString()> temporaryFolder;
    std::function<QDate()> today;
    // How long a run waits for another run of this user that is writing the same files (2 minutes
    // unless told), and what it says when it has to wait (nothing unless told).
    int lockWaitMs = 120000;
    std::function<void(const QString& folder)> waiting = {};
    // Told when the document could not be opened for the person (no viewer, a viewer that failed
    // at once), with the merged document's path and a technical reason; nothing is said unless told.
    std::function<void(const QString& document, const QString& why)> notOpened = {};
    // The program the documents name as their creator (the writer adds its version); none unless
    // told.
    std::function<QString()> creator = {};
    // Whether the document goes to the audit trail as one made (yes unless told): a render that
    // only checks an archived document makes none, and its own line says what it found.
    bool auditDocument = true;
    // The plant's signature set-up, asked for when the run starts (none unless told): with a
    // certificate, the merged document is signed before it is put in place under its name, and a
    // signature that cannot be made fails the run (told in the session's language, with an audit
    // line) without writing it. A failure to read the set-up fails the run the same way.
    std::function<signature::SignatureSettings()> signature = {};
    // The signing time (the clock unless told).
    std::function<QDateTime()> now = {};

    // The desktop's: the application object's dialog service and the current shell (as they are
    // when the run needs them), the installed merge component, the user's private temporary
    // folder of the application object's program name, the system clock and that program name as
    // the documents' creator; a document that cannot be opened is a message naming it, offering to
    // copy its path. For the report window (AnteMortemDesktopServices.cpp, with the windows).
    static AnteMortemRunServices desktop();
};

// The silent abort of a run that found nothing to render: no lots on the day, or none of the
// company on the day. It has said so, as the form says it; a caller that tells this end from a
// failure (the command line's exit code) catches it before the silent abort.
class NothingToRender : public ui::SilentAbort {};

class AnteMortemRun {
public:
    // The datasets stay the caller's (the window's): they stay open after a run.
    AnteMortemRun(AnteMortemDatasets& data, AnteMortemRunServices services);

    // Runs the report; returns the full path of the merged document. The files are written under
    // an exclusive lock of the temporary folder, so a second run of the user waits for this one.
    // With copyTo, the merged document is also written there (through a fresh file renamed over
    // it) before the lock is let go, so the copy is this run's document.
    QString run(const AnteMortemParameters& parameters, const QString& copyTo = {});

    AnteMortemReports& reports() { return m_reports; }
    // Whether the last run got as far as having read its data (its queries all answered): a
    // caller that tries a run again after a lost server does so only before this.
    bool hasReadData() const { return m_dataRead; }

    static const QString kFrontPageFile; // "relatorio.pdf"
    static const QString kVersoFile;     // "verso.pdf"
    static const QString kMergedFile;    // "AnteMortem.pdf"
    // "viewer": the subfolder of the temporary folder where each run puts the document it hands to
    // the shell, under a name of its own ("AnteMortem-DATE-RANDOM.pdf", a hard link to the merged
    // document, else a copy), so that a viewer still starting when the next run replaces
    // AnteMortem.pdf shows this run's document. The shell's refusal to open it removes it; the
    // runs remove those written more than kViewerFileLifeSeconds ago.
    static const QString kViewerFolder;
    static constexpr qint64 kViewerFileLifeSeconds = 3600;

private:
    // Shows the warning, then ends the run with the silent abort: NothingToRender when that is why.
    [[noreturn]] void warnAndAbort(const QString& text, bool nothingToRender = false);
    // Waits for the temporary folder's lock, saying so while it waits.
    system::FolderLock lockFolder(const QString& folder);
    // Renders the front page and the verso and puts both in place, checking (and if need be
    // installing) the merge component meanwhile; returns their paths.
    QStringList writePages(const QString& folder, const QDate& day, const report::DocumentRecord& record,
                           std::future<bool>& componentChecked);
    // Hands the person's viewer a file of this run's own; a viewer that cannot open it is told.
    void showDocument(const QString& folder, const QString& merged, const QDate& day);
    // Merges the two pages into the file name in folder; a failure is told in the user's words.
    QString mergePages(const QStringList& files, const QString& folder, const QString& name);
    // The signer of the set-up, checked for signing at that moment; none when the set-up names no
    // certificate. Throws signature::SignatureError, or a std::runtime_error when the set-up cannot
    // be read. Runs beside the queries: it touches nothing but the signature's services.
    std::optional<signature::Signer> loadSigner(const QDateTime& at);
    // The two pages merged into a memory file, and its bytes; a failure is told as mergePages tells it.
    QByteArray mergeInMemory(const QStringList& files);
    // Signs the merged pages and puts the signed document in place as kMergedFile, its one write;
    // returns its path.
    QString signDocument(const signature::Signer& signer, const QByteArray& pages, const QString& folder,
                         const AnteMortemParameters& parameters, const QDateTime& at);
    // Tells why the document cannot be signed (the audit trail too) and fails the run.
    [[noreturn]] void signingFailed(const AnteMortemParameters& parameters,
                                    std::optional<signature::Problem> problem, const QString& why);

    AnteMortemDatasets& m_data;
    AnteMortemRunServices m_services;
    AnteMortemReports m_reports;
    bool m_dataRead = false;
};

} // namespace kestu::reports::antemortem
