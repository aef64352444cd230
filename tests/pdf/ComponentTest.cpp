// The PDF merge component for real: the plugin built over qpdf, registered by the registration
// program into a registry in a private common-data folder, loaded with dlopen through its class
// identifier, and the common routines that install, register, check and use it, start programs
// and open files.

#include "report/GuiApplication.h"
#include "report/PdfProbe.h"

#include "platform/pdf/ComponentFactory.h"
#include "platform/pdf/ComponentRegistry.h"
#include "platform/pdf/PDFSplitMerge_TLB.h"
#include "platform/shell/Folders.h"
#include "platform/shell/ScriptedShell.h"
#include "platform/shell/UserTempFolder.h"
#include "platform/ui/ScriptedDialogs.h"
#include "session/U_KESTU.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QPainter>
#include <QPdfWriter>
#include <QTemporaryDir>
#include <QTimer>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace kestu;
using pdf::ComError;
using test::PdfProbe;

namespace {

// The class identifier in the QString form that the registry and the factory take throughout these
// tests.
const QString kClass = QString::fromLatin1(pdf::CLASS_CPDFSplitMergeObj);

// Joins the name to the folder that hostExecutableDir() gives. Nothing here checks that the file
// exists, so a program or library that was not built shows up later, as a failed registration or
// lookup.
QString binary(const char* name) {
    return QDir(shell::hostExecutableDir()).filePath(QString::fromLatin1(name));
}

// A PDF with one page per text, each page showing its text.
void writePdf(const QString& path, const QStringList& pages) {
    // The painter is declared after the writer, so it is destroyed first and ends the drawing
    // while the writer still exists. The PDF is therefore finished when this function returns, and
    // callers may read it at once.
    QPdfWriter writer(path);
    QPainter painter(&writer);
    for (qsizetype i = 0; i < pages.size(); ++i) {
        // The writer starts with a page of its own, so a new one is needed only from the second
        // text on: two texts call newPage() once.
        if (i > 0)
            writer.newPage();
        painter.setFont(QFont(QStringLiteral("Liberation Sans"), 24));
        // QPdfWriter works at 1200 dots per inch by default, so 1000 units place the text about
        // 0.83 inch in from the corner of the paint area.
        painter.drawText(QPointF(1000, 1000), pages[i]);
    }
}

// A file that cannot be opened gives the same empty array as an empty file, so comparing two
// results does not tell these cases apart.
QByteArray contents(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// The first word of every page.
QStringList pageWords(const QString& path) {
    const PdfProbe pdf(path);
    QStringList out;
    // A page without words adds an empty string instead of being skipped. The list thus has one
    // entry per page, and a stray blank page breaks the comparisons.
    for (int p = 0; p < pdf.pageCount(); ++p)
        out << (pdf.words(p).isEmpty() ? QString() : pdf.words(p).first().text);
    return out;
}

// Gives each test two private folders: one for common data, where the registry and installed
// copies go, and one for inputs, outputs and the user's temporary folder. The code under test
// learns of them through environment variables, which the registration program inherits as a child
// process, so both processes work on the same registry.
class ComponentTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Drawing text with QPainter needs Qt's GUI application object, so it must exist before
        // the sample PDFs are written below.
        test::ensureGuiApplication();
        ASSERT_TRUE(common.isValid());
        qputenv("KESTU_COMMON_APPDATA", common.path().toUtf8());
        // The user's temporary folder inside this test's own.
        runtime = qgetenv("XDG_RUNTIME_DIR");
        qputenv("XDG_RUNTIME_DIR", work.path().toUtf8());
        writePdf(file("a.pdf"), {"alpha1", "alpha2"});
        writePdf(file("b.pdf"), {"bravo"});
        writePdf(file("c.pdf"), {"charlie"});
    }
    void TearDown() override {
        qunsetenv("KESTU_COMMON_APPDATA");
        // A null array means the variable was not set at all, while a variable set to nothing
        // gives an empty array that is not null. The two are restored differently.
        if (runtime.isNull())
            qunsetenv("XDG_RUNTIME_DIR");
        else
            qputenv("XDG_RUNTIME_DIR", runtime);
    }

    QString file(const QString& name) const { return work.filePath(name); }
    // Path inside the subfolder of the common-data folder where the installation test expects the
    // component and its toolkit.
    QString shared(const QString& name) const {
        return QDir(common.path()).filePath(QStringLiteral("Quibrane/") + name);
    }
    // Runs the registration program on the freshly built plugin, with /s to register it and /u to
    // take it out again. A failed ASSERT_TRUE leaves only this helper, so the calling test still
    // goes on to its own checks.
    static void registerBuiltComponent(bool on = true) {
        ASSERT_TRUE(session::ExecutarComoAdministrador(
            binary("kestu-regsvr"),
            {on ? QStringLiteral("/s") : QStringLiteral("/u"), binary(pdf::kComponentFile)}));
    }

    // Both folders are deleted with the fixture object, which happens after TearDown has put the
    // environment back.
    QTemporaryDir common, work;
    // XDG_RUNTIME_DIR as it was before the test; null when it was not set.
    QByteArray runtime;
};

// The inputs are given as c, a, b, so a merge that sorted them by name would fail the first
// comparison.
TEST_F(ComponentTest, TheRegisteredComponentMergesPagesInInputOrder) {
    registerBuiltComponent();
    EXPECT_EQ(pdf::ComponentRegistry::lookup(kClass), binary(pdf::kComponentFile));
    const QString out = file("out.pdf");
    {
        // The inner scope destroys this wrapper before the class is unregistered further down.
        pdf::TCPDFSplitMergeObj merger;
        merger.Merge(file("c.pdf") + u'|' + file("a.pdf") + u'|' + file("b.pdf"), out);
        EXPECT_EQ(pageWords(out), (QStringList{"charlie", "alpha1", "alpha2", "bravo"}));
        // The same object again, a single input without a separator, over the previous output.
        merger.Merge(file("b.pdf"), out);
        // The output held four pages a moment ago. Finding only "bravo" shows that a merge
        // replaces the file and does not append to it.
        EXPECT_EQ(pageWords(out), (QStringList{"bravo"}));
        // The output may be one of the inputs.
        merger.Merge(file("a.pdf") + u'|' + out, out);
        // The output still held "bravo" when it was named as the second input, so its pages have
        // to be read before the file is replaced.
        EXPECT_EQ(pageWords(out), (QStringList{"alpha1", "alpha2", "bravo"}));
        // Page numbers start at 1 and keep the order given. The file holds alpha1, alpha2, bravo,
        // so "3,1" yields bravo and then alpha1.
        merger.Split(out, QStringLiteral("3,1"), file("split.pdf"));
        EXPECT_EQ(pageWords(file("split.pdf")), (QStringList{"bravo", "alpha1"}));
    }
    registerBuiltComponent(false);
    EXPECT_FALSE(pdf::ComponentRegistry::lookup(kClass));
}

// Three of the four cases aim at an output that already exists, and one at a folder that does not.
// Each must raise a ComError whose text names the cause.
TEST_F(ComponentTest, FailuresBecomeErrorsAndLeaveThePreviousOutput) {
    registerBuiltComponent();
    const QString out = file("out.pdf");
    // A copy of b.pdf plays the earlier output; its bytes are compared after all the cases have
    // run.
    QFile::copy(file("b.pdf"), out);
    const QByteArray before = contents(out);
    QFile text(file("note.txt"));
    ASSERT_TRUE(text.open(QIODevice::WriteOnly));
    text.write("not a PDF");
    text.close();
    // In order: a missing input after a good one, an empty name between two separators, a file
    // that is not a PDF, and an output folder that does not exist. The last field is the text the
    // error must contain.
    const struct {
        QString inputs;
        QString output;
        QString mentions;
    } cases[] = {
        {file("a.pdf") + u'|' + file("missing.pdf"), out, QStringLiteral("missing.pdf")},
        {file("a.pdf") + QStringLiteral("||") + file("b.pdf"), out, QStringLiteral("empty input")},
        {file("note.txt"), out, QStringLiteral("note.txt")},
        {file("a.pdf"), file("no/such/folder/out.pdf"), QStringLiteral("no/such/folder/out.pdf")},
    };
    for (const auto& c : cases) {
        pdf::TCPDFSplitMergeObj merger;
        try {
            merger.Merge(c.inputs, c.output);
            // Reached only when Merge returns without throwing, which is itself a failure of the
            // case.
            ADD_FAILURE() << "merged " << c.inputs.toStdString();
        } catch (const ComError& e) {
            EXPECT_EQ(e.status(), pdf::kFail);
            EXPECT_TRUE(QString::fromUtf8(e.what()).contains(c.mentions)) << e.what();
        }
    }
    // Checked once for all cases, since none may touch the file. The listing below includes hidden
    // files and filters by substring, so leftovers such as ".out.pdf.x" would also be found.
    EXPECT_EQ(contents(out), before);
    // No half-written file is left behind.
    EXPECT_EQ(QDir(work.path()).entryList(QDir::Files | QDir::Hidden).filter(QStringLiteral("out.pdf")),
              QStringList{QStringLiteral("out.pdf")});
}

TEST_F(ComponentTest, UnregisteredAndUntrustedClassesAreRefused) {
    // Makes a new wrapper and merges on every call, then turns the result into a status. Each
    // change of permissions below is thus judged by a complete creation and not by an object
    // already loaded.
    const auto status = [&] {
        try {
            pdf::TCPDFSplitMergeObj merger;
            merger.Merge(file("a.pdf"), file("out.pdf"));
            return pdf::kOk;
        } catch (const ComError& e) {
            return e.status();
        }
    };
    // The private common-data folder is new and nothing has been registered in it yet.
    EXPECT_EQ(status(), pdf::kClassNotRegistered);
    registerBuiltComponent();
    // The baseline: with the permissions the registration program leaves, the merge works, so the
    // refusals that follow come from the changes made here.
    ASSERT_EQ(status(), pdf::kOk);
    // A registry other users could change might name any code.
    const QByteArray registry = QFile::encodeName(pdf::ComponentRegistry::path());
    // Mode 0666 lets every user write to the registry.
    ASSERT_EQ(::chmod(registry.constData(), 0666), 0);
    EXPECT_EQ(status(), pdf::kAccessDenied);
    // Group write is fine for the user's own group, not for another.
    ASSERT_EQ(::chmod(registry.constData(), 0664), 0);
    EXPECT_EQ(status(), pdf::kOk);
    // Giving a file to a group one does not belong to takes root rights, so this half runs only as
    // root. The mode is still 0664, so the group alone makes the difference.
    if (::geteuid() == 0) {
        ASSERT_EQ(::chown(registry.constData(), 0, 65534), 0);
        EXPECT_EQ(status(), pdf::kAccessDenied);
        ASSERT_EQ(::chown(registry.constData(), 0, 0), 0);
    }
    // Owner, group and mode are ordinary again, so the next refusal can come only from where the
    // library lies.
    ASSERT_EQ(::chmod(registry.constData(), 0644), 0);
    // So might a registered library lying in such a folder.
    QDir(work.path()).mkdir(QStringLiteral("open"));
    // The copy is registered directly, replacing the entry for the built plugin. Its folder is
    // opened to everyone only afterwards: whoever can write to a folder can exchange the files in
    // it.
    const QString copy = file("open/PDFSplitMerge.DLL");
    QFile::copy(binary(pdf::kComponentFile), copy);
    pdf::ComponentRegistry::registerClass(kClass, copy);
    ASSERT_EQ(::chmod(QFile::encodeName(file("open")).constData(), 0777), 0);
    EXPECT_EQ(status(), pdf::kAccessDenied);
}

// An in-process object registered as the running instance of the class.
class RecordingMerger final : public pdf::IPDFSplitMerge {
public:
    // Hands out the object itself whatever interface is asked for, with one reference already
    // counted for the caller, who must release it as COM requires.
    pdf::HResult QueryInterface(const char*, void** object) override {
        AddRef();
        *object = static_cast<pdf::IPDFSplitMerge*>(this);
        return pdf::kOk;
    }
    std::uint32_t AddRef() override { return ++references; }
    // Only counts and never deletes, because the object lives on the test's stack.
    std::uint32_t Release() override { return --references; }
    const char* ErrorMessage() override { return ""; }
    pdf::HResult Split(const char*, const char*, const char*) override { return pdf::kFail; }
    // Keeps each call as "inputs -> output", so the test can see the exact joined string that
    // arrived. No file is opened, which is why made-up paths will do.
    pdf::HResult Merge(const char* in, const char* out) override {
        merged << QString::fromUtf8(in) + QStringLiteral(" -> ") + QString::fromUtf8(out);
        return pdf::kOk;
    }
    // Starts at zero because the test holds no counted reference, so a balanced run must end at
    // zero again.
    std::uint32_t references = 0;
    QStringList merged;
};

// The built component is not registered here, so creating an instance by class would fail with
// kClassNotRegistered. The merges succeed only through the running object.
TEST_F(ComponentTest, ARunningInstanceIsTakenBeforeCreatingOne) {
    RecordingMerger running;
    pdf::ComponentFactory::registerActiveObject(kClass, &running);
    // MesclarPDF takes a bare file name and returns the full path in the user's temporary folder,
    // the same path that the merger receives as output.
    const QString merged = session::MesclarPDF({QStringLiteral("/x/a.pdf")}, QStringLiteral("one.pdf"));
    EXPECT_EQ(merged, shell::userTempFolder() + QStringLiteral("one.pdf"));
    EXPECT_EQ(running.merged, QStringList{QStringLiteral("/x/a.pdf -> ") + merged});
    session::MesclarPDF({QStringLiteral("/x/a.pdf"), QStringLiteral("/y/b c.pdf")},
                        QStringLiteral("two.pdf"));
    // Several inputs arrive joined by '|', with the blank in "b c.pdf" left as it is.
    EXPECT_EQ(running.merged.last(), QStringLiteral("/x/a.pdf|/y/b c.pdf -> ") + shell::userTempFolder() +
                                         QStringLiteral("two.pdf"));
    // The entry has to go before the stack object does, or the factory would keep a dangling
    // pointer. It also goes before the count is read, so no reference held for the entry can
    // distort it.
    pdf::ComponentFactory::registerActiveObject(kClass, nullptr);
    EXPECT_EQ(running.references, 0u); // every wrapper released what it took
}

// The argument of InstalarDLLsPDF decides whether a confirmation appears: the first call shows
// one, the second none.
TEST_F(ComponentTest, InstallingCopiesOnceRegistersEveryTimeAndTheCopyWorks) {
    ui::ScriptedDialogs dialogs;
    session::InstalarDLLsPDF(true);
    const QString component = shared(QString::fromLatin1(pdf::kComponentFile));
    ASSERT_TRUE(QFileInfo::exists(component));
    ASSERT_TRUE(QFileInfo::exists(shared(QString::fromLatin1(pdf::kToolkitFile))));
    EXPECT_EQ(pdf::ComponentRegistry::lookup(kClass), component);
    EXPECT_EQ(dialogs.texts(), QStringList{QStringLiteral("DLL %1 registrada com sucesso!").arg(component)});

    // Files already there stay as they are; the registration is made again.
    QFile marker(component);
    // One extra byte at the end marks the installed copy, so a second copying would be noticed.
    // The library still loads, as the loader goes by the ELF headers and ignores trailing data.
    ASSERT_TRUE(marker.open(QIODevice::Append));
    marker.write("#");
    marker.close();
    const QByteArray changed = contents(component);
    // With the entry removed, the lookup after the second call can succeed only if that call
    // registered the class again.
    pdf::ComponentRegistry::unregisterClass(kClass);
    session::InstalarDLLsPDF(false);
    EXPECT_EQ(contents(component), changed);
    EXPECT_EQ(pdf::ComponentRegistry::lookup(kClass), component);
    EXPECT_EQ(dialogs.texts().size(), 1);

    // The installed copy finds its toolkit beside itself and merges.
    const QString out = session::MesclarPDF({file("b.pdf"), file("c.pdf")}, QStringLiteral("installed.pdf"));
    // By now the registry names the installed copy, so this merge runs the marked file and not the
    // plugin in the build folder.
    EXPECT_EQ(pageWords(out), (QStringList{"bravo", "charlie"}));
}

TEST_F(ComponentTest, RegistrationSkipsWhatDoesNotLoadAndConfirmsWhateverTheOutcome) {
    registerBuiltComponent();
    ui::ScriptedDialogs dialogs;
    // The cases depend on their order, because the registration carries over from one to the next:
    // registered at the start, left alone by the first two, removed by the third and made again by
    // the fourth. The message has the same wording when the class is being removed.
    const struct {
        QString library;
        bool registrar;
        bool confirmed;  // a message appears
        bool registered; // the class is registered afterwards
    } cases[] = {
        {QStringLiteral("/no/such/library.so"), true, false, true},
        {binary(pdf::kToolkitFile), false, true, true}, // loads, but has no entry points
        {binary(pdf::kComponentFile), false, true, false},
        {binary(pdf::kComponentFile), true, true, true},
    };
    for (const auto& c : cases) {
        // Drops the messages of the previous case, so the comparison sees only its own.
        dialogs.clear();
        session::RegistrarDLL(c.library, c.registrar, true);
        EXPECT_EQ(dialogs.texts(),
                  c.confirmed ? QStringList{QStringLiteral("DLL %1 registrada com sucesso!").arg(c.library)}
                              : QStringList())
            << c.library.toStdString();
        EXPECT_EQ(bool(pdf::ComponentRegistry::lookup(kClass)), c.registered) << c.library.toStdString();
    }
}

TEST_F(ComponentTest, LibrariesAreAvailableByPathOrOnTheSearchPath) {
    // A name with a slash is opened as a path, while a bare name goes through the dynamic loader's
    // search, which finds libc.so.6. That a.pdf exists does not help: it has to load as a library.
    const struct {
        QString library;
        bool available;
    } cases[] = {
        {binary(pdf::kComponentFile), true},
        {QString::fromLatin1(pdf::kComponentFile), false}, // the programs' folder is not searched
        {QStringLiteral("libc.so.6"), true},
        {file("a.pdf"), false},
        {file("missing.so"), false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(session::DLLDisponivel(c.library), c.available) << c.library.toStdString();
}

TEST_F(ComponentTest, ProgramsGetTheirArgumentsAsTheyAreWhileEventsKeepFlowing) {
    // Quotes, double blanks, a semicolon, $( ) and backticks would all be split or expanded if a
    // shell ever parsed this text as part of a command line.
    const QString weird = QStringLiteral("it's a \"path\" with  blanks; $(rm -rf x) `y`");
    const QString out = file("argument.txt");
    bool timerFired = false;
    // A zero timer fires only when an event loop runs, so it shows that events are handled during
    // the call. The sleep in the script keeps the program alive long enough for that.
    QTimer::singleShot(0, [&] { timerFired = true; });
    // After the script, "sh" becomes $0, the odd text $1 and the output path $2. printf '%s' adds
    // no newline, so the file can be compared exactly.
    ASSERT_TRUE(session::ExecutarComoAdministrador(QStringLiteral("/bin/sh"),
                                                   {QStringLiteral("-c"),
                                                    QStringLiteral("sleep 0.2; printf '%s' \"$1\" > \"$2\""),
                                                    QStringLiteral("sh"), weird, out}));
    // Read straight after the call, so the call must not return before the program has finished.
    EXPECT_EQ(QString::fromUtf8(contents(out)), weird);
    EXPECT_TRUE(timerFired);
    EXPECT_FALSE(session::ExecutarComoAdministrador(QStringLiteral("/no/such/program"), {}));
    EXPECT_FALSE(session::ExecutarComoAdministrador(QStringLiteral("no-such-program-on-the-path"), {}));
}

TEST_F(ComponentTest, OnlyExistingFilesAreOpened) {
    shell::ScriptedShell desktop;
    desktop.setOpenFileWorks(false); // what the desktop answers does not matter
    // A symbolic link can be made to a target that does not exist, which is how the dangling case
    // comes about.
    QFile::link(file("a.pdf"), file("link.pdf"));
    QFile::link(file("gone.pdf"), file("dangling.pdf"));
    const struct {
        QString path;
        bool opened;
    } cases[] = {
        {file("a.pdf"), true},
        {file("link.pdf"), true},
        {file("dangling.pdf"), false},
        {file("missing.pdf"), false},
    };
    for (const auto& c : cases) {
        const qsizetype before = desktop.calls().size();
        EXPECT_EQ(session::AbrirArquivo(c.path), c.opened) << c.path.toStdString();
        // Exactly one call to the desktop for an opened file and none for a refused one. This also
        // makes sure that last() below belongs to the current case.
        ASSERT_EQ(desktop.calls().size(), before + (c.opened ? 1 : 0));
        if (c.opened) {
            // The desktop receives the path as given: for link.pdf the link itself, not the file
            // it points to.
            EXPECT_EQ(desktop.calls().last().arguments, QStringList{c.path});
        }
    }
}

TEST_F(ComponentTest, SpecialFolders) {
    EXPECT_EQ(session::PastaDadosComuns(), common.path());
    EXPECT_EQ(session::PastaEspecial(35), common.path());
    EXPECT_EQ(session::PastaEspecial(0x0028), QDir::homePath());
    // A number that stands for no known folder gives an empty string and no error.
    EXPECT_EQ(session::PastaEspecial(9999), QString());
    EXPECT_EQ(session::DiretorioSistema(), QStringLiteral("/usr/bin"));
    const QString here = QDir::currentPath();
    EXPECT_EQ(session::LocalizarRegSvr32(), QString()); // not installed system-wide here
    EXPECT_EQ(QDir::currentPath(), here);               // and the working folder stays
}

TEST_F(ComponentTest, TheTemporaryFolderIsTheUsersAlone) {
    // The trailing slash is part of the result, since callers append a file name directly to it.
    const QString expected = work.filePath(QStringLiteral("kestu-antemortem")) + u'/';
    // The mask drops the file type and keeps the permission bits, including set-user-id,
    // set-group-id and sticky.
    const auto mode = [](const QString& path) {
        struct stat info {};
        ::lstat(QFile::encodeName(path).constData(), &info);
        return info.st_mode & 07777;
    };
    EXPECT_EQ(shell::userTempFolder(), expected);
    EXPECT_EQ(mode(expected), 0700u);
    // Opened up by mistake: closed again.
    ::chmod(QFile::encodeName(expected).constData(), 0777);
    EXPECT_EQ(shell::userTempFolder(), expected);
    EXPECT_EQ(mode(expected), 0700u);
    // Something else in its place is refused.
    QDir(expected).removeRecursively();
    // The link points to a folder this user owns, yet it is refused: the path must be a real
    // folder and not lead elsewhere.
    QFile::link(common.path(), work.filePath(QStringLiteral("kestu-antemortem")));
    EXPECT_THROW(shell::userTempFolder(), std::runtime_error);
    // Frees the name again, so that the next step can put a real folder there.
    QFile::remove(work.filePath(QStringLiteral("kestu-antemortem")));
    if (::geteuid() == 0) {
        QDir(work.path()).mkdir(QStringLiteral("kestu-antemortem"));
        // A folder with the wrong mode is repaired, as shown above, but one that belongs to
        // another user is refused. Changing the owner takes root rights.
        ASSERT_EQ(::chown(QFile::encodeName(expected).constData(), 65534, 65534), 0);
        EXPECT_THROW(shell::userTempFolder(), std::runtime_error);
    }
}

} // namespace
