// The PDF merge component for real: the plugin built over qpdf, registered by the registration
// program into a registry in a private common-data folder, loaded with dlopen through its class
// identifier, and the common routines that install, register, check and use it.

#include "support/FileSizeLimit.h"
#include "support/GuiApplication.h"
#include "support/PdfProbe.h"
#include "support/RunFolders.h"

#include "pdfmerge/PdfComponents.h"
#include "pdfmerge/PdfMergeService.h"
#include "platform/pdf/ComponentFactory.h"
#include "platform/pdf/ComponentRegistry.h"
#include "platform/pdf/PDFSplitMerge_TLB.h"
#include "platform/system/AtomicFile.h"
#include "platform/system/Folders.h"
#include "platform/system/LibraryLoader.h"
#include "platform/system/TrustedFile.h"
#include "platform/system/UserTempFolder.h"
#include "platform/ui/Application.h"
#include "platform/ui/ScriptedDialogs.h"
#include "session/ProductName.h"
#include "session/U_KESTU.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QPainter>
#include <QPdfWriter>
#include <QProcess>
#include <QTemporaryDir>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <fcntl.h>
#include <functional>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

using namespace kestu;
using pdf::ComError;
using test::PdfProbe;

namespace {

const QString kClass = QString::fromLatin1(pdf::CLASS_CPDFSplitMergeObj);

QString binary(const char* name) {
    return QDir(system::hostExecutableDir()).filePath(QString::fromLatin1(name));
}

// A PDF with one page per text, each page showing its text.
void writePdf(const QString& path, const QStringList& pages) {
    QPdfWriter writer(path);
    QPainter painter(&writer);
    for (qsizetype i = 0; i < pages.size(); ++i) {
        if (i > 0)
            writer.newPage();
        painter.setFont(QFont(QStringLiteral("Liberation Sans"), 24));
        painter.drawText(QPointF(1000, 1000), pages[i]);
    }
}

QByteArray contents(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// The first word of every page.
QStringList pageWords(const QString& path) {
    const PdfProbe pdf(path);
    QStringList out;
    for (int p = 0; p < pdf.pageCount(); ++p)
        out << (pdf.words(p).isEmpty() ? QString() : pdf.words(p).first().text);
    return out;
}

class ComponentTest : public ::testing::Test {
protected:
    void SetUp() override {
        test::ensureGuiApplication();
        // The merge routine writes to the temporary folder of the add-on's name.
        ui::Application::instance().setProgramName(session::productName());
        ASSERT_TRUE(common.isValid());
        writePdf(file("a.pdf"), {"alpha1", "alpha2"});
        writePdf(file("b.pdf"), {"bravo"});
        writePdf(file("c.pdf"), {"charlie"});
    }

    QString file(const QString& name) const { return work.filePath(name); }
    QString shared(const QString& name) const {
        return QDir(common.path()).filePath(QStringLiteral("Quibrane/") + name);
    }
    static void registerBuiltComponent(bool on = true) {
        ASSERT_TRUE(session::ExecutarComoAdministrador(
            binary("kestu-regsvr"),
            {on ? QStringLiteral("/s") : QStringLiteral("/u"), binary(pdf::kComponentFile)}));
    }

    // The user's temporary folder (XDG_RUNTIME_DIR) and the shared component folder
    // (KESTU_COMMON_APPDATA) inside this test's own, for the test's life.
    test::RunFolders folders;
    QTemporaryDir& common = folders.common;
    QTemporaryDir& work = folders.temp;
};

// Every document the component writes, merged or split, ends each stream's data on a line of its
// own, as an archive document (PDF/A) must.
TEST_F(ComponentTest, TheRegisteredComponentMergesPagesInInputOrder) {
    registerBuiltComponent();
    EXPECT_EQ(pdf::ComponentRegistry::lookup(kClass), binary(pdf::kComponentFile));
    const QString out = file("out.pdf");
    const auto streamsEndOnALine = [](const QString& path) {
        QFile document(path);
        const QByteArray bytes = document.open(QIODevice::ReadOnly) ? document.readAll() : QByteArray();
        return bytes.count("endstream") > 0 && bytes.count("endstream") == bytes.count("\nendstream");
    };
    {
        pdf::TCPDFSplitMergeObj merger;
        merger.Merge(file("c.pdf") + u'|' + file("a.pdf") + u'|' + file("b.pdf"), out);
        EXPECT_EQ(pageWords(out), (QStringList{"charlie", "alpha1", "alpha2", "bravo"}));
        EXPECT_TRUE(streamsEndOnALine(out));
        // The same object again, a single input without a separator, over the previous output.
        merger.Merge(file("b.pdf"), out);
        EXPECT_EQ(pageWords(out), (QStringList{"bravo"}));
        // The output may be one of the inputs.
        merger.Merge(file("a.pdf") + u'|' + out, out);
        EXPECT_EQ(pageWords(out), (QStringList{"alpha1", "alpha2", "bravo"}));
        merger.Split(out, QStringLiteral("3,1"), file("split.pdf"));
        EXPECT_EQ(pageWords(file("split.pdf")), (QStringList{"bravo", "alpha1"}));
        EXPECT_TRUE(streamsEndOnALine(file("split.pdf")));
    }
    registerBuiltComponent(false);
    EXPECT_FALSE(pdf::ComponentRegistry::lookup(kClass));
}

TEST_F(ComponentTest, FailuresBecomeErrorsAndLeaveThePreviousOutput) {
    registerBuiltComponent();
    const QString out = file("out.pdf");
    QFile::copy(file("b.pdf"), out);
    const QByteArray before = contents(out);
    QFile text(file("note.txt"));
    ASSERT_TRUE(text.open(QIODevice::WriteOnly));
    text.write("not a PDF");
    text.close();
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
            ADD_FAILURE() << "merged " << c.inputs.toStdString();
        } catch (const ComError& e) {
            EXPECT_EQ(e.status(), pdf::kFail);
            EXPECT_TRUE(QString::fromUtf8(e.what()).contains(c.mentions)) << e.what();
        }
    }
    EXPECT_EQ(contents(out), before);
    // No half-written file is left behind.
    EXPECT_EQ(QDir(work.path()).entryList(QDir::Files | QDir::Hidden).filter(QStringLiteral("out.pdf")),
              QStringList{QStringLiteral("out.pdf")});
}

TEST_F(ComponentTest, UnregisteredAndUntrustedClassesAreRefused) {
    const auto status = [&] {
        try {
            pdf::TCPDFSplitMergeObj merger;
            merger.Merge(file("a.pdf"), file("out.pdf"));
            return pdf::kOk;
        } catch (const ComError& e) {
            return e.status();
        }
    };
    EXPECT_EQ(status(), pdf::kClassNotRegistered);
    registerBuiltComponent();
    ASSERT_EQ(status(), pdf::kOk);
    // A registry other users could change might name any code.
    const QByteArray registry = QFile::encodeName(pdf::ComponentRegistry::path());
    ASSERT_EQ(::chmod(registry.constData(), 0666), 0);
    EXPECT_EQ(status(), pdf::kAccessDenied);
    // Group write is fine for the user's own group, not for another.
    ASSERT_EQ(::chmod(registry.constData(), 0664), 0);
    EXPECT_EQ(status(), pdf::kOk);
    if (::geteuid() == 0) {
        ASSERT_EQ(::chown(registry.constData(), 0, 65534), 0);
        EXPECT_EQ(status(), pdf::kAccessDenied);
        ASSERT_EQ(::chown(registry.constData(), 0, 0), 0);
    }
    ASSERT_EQ(::chmod(registry.constData(), 0644), 0);
    // So might a registered library lying in such a folder.
    QDir(work.path()).mkdir(QStringLiteral("open"));
    const QString copy = file("open/PDFSplitMerge.DLL");
    QFile::copy(binary(pdf::kComponentFile), copy);
    pdf::ComponentRegistry::registerClass(kClass, copy);
    ASSERT_EQ(::chmod(QFile::encodeName(file("open")).constData(), 0777), 0);
    EXPECT_EQ(status(), pdf::kAccessDenied);
}

// An in-process object registered as the running instance of the class.
class RecordingMerger final : public pdf::IPDFSplitMerge {
public:
    pdf::HResult QueryInterface(const char*, void** object) override {
        AddRef();
        *object = static_cast<pdf::IPDFSplitMerge*>(this);
        return pdf::kOk;
    }
    std::uint32_t AddRef() override { return ++references; }
    std::uint32_t Release() override { return --references; }
    const char* ErrorMessage() override { return ""; }
    pdf::HResult Split(const char*, const char*, const char*) override { return pdf::kFail; }
    pdf::HResult Merge(const char* in, const char* out) override {
        merged << QString::fromUtf8(in) + QStringLiteral(" -> ") + QString::fromUtf8(out);
        return pdf::kOk;
    }
    std::uint32_t references = 0;
    QStringList merged;
};

TEST_F(ComponentTest, ARunningInstanceIsTakenBeforeCreatingOne) {
    RecordingMerger running;
    pdf::ComponentFactory::registerActiveObject(kClass, &running);
    const QString merged = session::MesclarPDF({QStringLiteral("/x/a.pdf")}, QStringLiteral("one.pdf"));
    EXPECT_EQ(merged, system::userTempFolder(session::productName()) + QStringLiteral("one.pdf"));
    EXPECT_EQ(running.merged, QStringList{QStringLiteral("/x/a.pdf -> ") + merged});
    session::MesclarPDF({QStringLiteral("/x/a.pdf"), QStringLiteral("/y/b c.pdf")},
                        QStringLiteral("two.pdf"));
    EXPECT_EQ(running.merged.last(), QStringLiteral("/x/a.pdf|/y/b c.pdf -> ") +
                                         system::userTempFolder(session::productName()) +
                                         QStringLiteral("two.pdf"));
    pdf::ComponentFactory::registerActiveObject(kClass, nullptr);
    EXPECT_EQ(running.references, 0u); // every wrapper released what it took
}

TEST_F(ComponentTest, InstallingCopiesWhatShipsRegistersEveryTimeAndTheCopyWorks) {
    ui::ScriptedDialogs dialogs;
    session::InstalarDLLsPDF(true);
    const QString component = shared(QString::fromLatin1(pdf::kComponentFile));
    ASSERT_TRUE(QFileInfo::exists(component));
    ASSERT_TRUE(QFileInfo::exists(shared(QString::fromLatin1(pdf::kToolkitFile))));
    EXPECT_EQ(pdf::ComponentRegistry::lookup(kClass), component);
    EXPECT_EQ(dialogs.texts(), QStringList{QStringLiteral("DLL %1 registrada com sucesso!").arg(component)});

    // A copy that is what ships stays (the same file); the registration is made again.
    struct stat before {};
    ::stat(QFile::encodeName(component).constData(), &before);
    pdf::ComponentRegistry::unregisterClass(kClass);
    session::InstalarDLLsPDF(false);
    struct stat after {};
    ::stat(QFile::encodeName(component).constData(), &after);
    EXPECT_EQ(after.st_ino, before.st_ino);
    EXPECT_EQ(pdf::ComponentRegistry::lookup(kClass), component);
    EXPECT_EQ(dialogs.texts().size(), 1);

    // Copies left by another build are replaced by what ships: one of another size, and one of
    // the same size with other bytes.
    const QString toolkit = shared(QString::fromLatin1(pdf::kToolkitFile));
    QByteArray flipped = contents(binary(pdf::kComponentFile));
    flipped[flipped.size() / 2] = char(flipped[flipped.size() / 2] ^ 1);
    system::writeFileAtomically(component, flipped, 0644);
    system::writeFileAtomically(toolkit, contents(binary(pdf::kToolkitFile)) + "#", 0644);
    EXPECT_FALSE(pdfmerge::installedComponentsAreCurrent());
    session::InstalarDLLsPDF(false);
    EXPECT_EQ(contents(component), contents(binary(pdf::kComponentFile)));
    EXPECT_EQ(contents(toolkit), contents(binary(pdf::kToolkitFile)));
    EXPECT_TRUE(pdfmerge::installedComponentsAreCurrent());

    // The installed copy finds its toolkit beside itself and merges.
    const QString out = session::MesclarPDF({file("b.pdf"), file("c.pdf")}, QStringLiteral("installed.pdf"));
    EXPECT_EQ(pageWords(out), (QStringList{"bravo", "charlie"}));
}

TEST_F(ComponentTest, RegistrationSkipsWhatDoesNotLoadAndConfirmsOnlyWhatSucceeded) {
    registerBuiltComponent();
    ui::ScriptedDialogs dialogs;
    const QString confirmed = QStringLiteral("DLL %1 registrada com sucesso!");
    const QString failed = QStringLiteral("Atenção não foi possível registrar a DLL %1\r");
    const struct {
        QString library;
        bool registrar;
        QString message; // the start of the one message that appears, if any
        bool registered; // the class is registered afterwards
        QString common;  // the common-data folder, when not the test's own
    } cases[] = {
        {QStringLiteral("/no/such/library.so"), true, {}, true, {}},
        {file("a.pdf"), true, {}, true, {}},                     // not a library at all
        {binary(pdf::kToolkitFile), false, confirmed, true, {}}, // loads, but has no entry points
        {binary(pdf::kComponentFile), false, confirmed, false, {}},
        {binary(pdf::kComponentFile), true, confirmed, true, {}},
        // The registration program cannot write the registry: a failure, never "registrada".
        {binary(pdf::kComponentFile), true, failed, false, QStringLiteral("/dev/null/common")},
    };
    for (const auto& c : cases) {
        dialogs.clear();
        if (!c.common.isEmpty())
            qputenv("KESTU_COMMON_APPDATA", c.common.toUtf8());
        session::RegistrarDLL(c.library, c.registrar, true);
        qputenv("KESTU_COMMON_APPDATA", common.path().toUtf8());
        if (c.message.isEmpty()) {
            EXPECT_TRUE(dialogs.texts().isEmpty()) << c.library.toStdString();
        } else {
            ASSERT_EQ(dialogs.texts().size(), 1) << c.library.toStdString();
            EXPECT_TRUE(dialogs.texts().first().startsWith(c.message.arg(c.library)))
                << dialogs.texts().first().toStdString();
        }
        if (c.common.isEmpty()) {
            EXPECT_EQ(bool(pdf::ComponentRegistry::lookup(kClass)), c.registered) << c.library.toStdString();
        } else {
            EXPECT_TRUE(dialogs.texts().first().contains(QStringLiteral("ended with code 1")))
                << dialogs.texts().first().toStdString();
        }
    }
}

// The registration program's exit code and its message agree.
TEST_F(ComponentTest, TheRegistrationProgramExitsAsItSays) {
    QDir(work.path()).mkdir(QStringLiteral("open"));
    const QString planted = file("open/PDFSplitMerge.DLL");
    QFile::copy(binary(pdf::kComponentFile), planted);
    ::chmod(QFile::encodeName(file("open")).constData(), 0777);
    const struct {
        QString library;
        QString common;
        bool fullOutput; // standard output is /dev/full
        int code;
        QString says;
    } cases[] = {
        {binary(pdf::kComponentFile), common.path(), false, 0, QStringLiteral("succeeded")},
        {binary(pdf::kComponentFile), QStringLiteral("/dev/null/common"), false, 1, QStringLiteral("failed")},
        {planted, common.path(), false, 1, QStringLiteral("may be changed by other users")},
        {binary(pdf::kComponentFile), common.path(), true, 1, QString()},
    };
    for (const auto& c : cases) {
        QProcess program;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("KESTU_COMMON_APPDATA"), c.common);
        program.setProcessEnvironment(environment);
        if (c.fullOutput)
            program.setStandardOutputFile(QStringLiteral("/dev/full"));
        program.start(binary("kestu-regsvr"), {c.library});
        ASSERT_TRUE(program.waitForFinished(30000));
        const QString said =
            QString::fromUtf8(program.readAllStandardOutput() + program.readAllStandardError());
        EXPECT_EQ(program.exitCode(), c.code) << said.toStdString();
        EXPECT_TRUE(said.contains(c.says)) << said.toStdString();
        if (c.code != 0) {
            EXPECT_FALSE(said.contains(QStringLiteral("succeeded"))) << said.toStdString();
        }
    }
}

TEST_F(ComponentTest, LibrariesAreAvailableByPathOrInTheSharedComponentFolder) {
    const QString component = QString::fromLatin1(pdf::kComponentFile);
    const QString toolkit = QString::fromLatin1(pdf::kToolkitFile);
    const struct {
        QString library;
        bool available;
    } cases[] = {
        {binary(pdf::kComponentFile), true},
        {component, false},                   // a bare name is the shared folder's file, not installed yet
        {QStringLiteral("libc.so.6"), false}, // never a search of the library path
        {file("a.pdf"), false},
        {file("missing.so"), false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(session::DLLDisponivel(c.library), c.available) << c.library.toStdString();
    // Copies of the component cut short (inside its headers, or before the end of its code) are
    // read safely and refused.
    const QByteArray whole = contents(binary(pdf::kComponentFile));
    for (const qsizetype size : {16, 64, 1000, 16384}) {
        const QString cut = file(QStringLiteral("cut-%1.so").arg(size));
        system::writeFileAtomically(cut, whole.left(size));
        EXPECT_FALSE(session::DLLDisponivel(cut)) << size;
    }
    ui::ScriptedDialogs dialogs;
    session::InstalarDLLsPDF(false);
    EXPECT_TRUE(session::DLLDisponivel(component));
    EXPECT_TRUE(session::DLLDisponivel(toolkit));
}

// What the report run asks: the component is found where the install put it, so a second run
// installs nothing and starts no registration program (which would rewrite the registry).
TEST_F(ComponentTest, TheInstalledComponentIsFoundAndNotInstalledAgain) {
    ui::ScriptedDialogs dialogs;
    pdfmerge::ComponentPdfMerge merge;
    EXPECT_FALSE(merge.available());
    merge.install(dialogs);
    ASSERT_TRUE(merge.available());
    const auto inode = [] {
        struct stat info {};
        ::stat(QFile::encodeName(pdf::ComponentRegistry::path()).constData(), &info);
        return info.st_ino;
    };
    const auto registered = inode();
    for (int run = 0; run < 2; ++run)
        EXPECT_TRUE(merge.available());
    EXPECT_EQ(inode(), registered) << "the registry was written again";
    EXPECT_TRUE(dialogs.texts().isEmpty());
    // A registry others could change is not one to rely on.
    ::chmod(QFile::encodeName(pdf::ComponentRegistry::path()).constData(), 0666);
    EXPECT_FALSE(merge.available());
    // Nor a toolkit beside the component that others could change.
    ::chmod(QFile::encodeName(pdf::ComponentRegistry::path()).constData(), 0644);
    ::chmod(QFile::encodeName(shared(QString::fromLatin1(pdf::kToolkitFile))).constData(), 0666);
    EXPECT_FALSE(merge.available());
}

// An outdated copy that cannot be replaced (here: the disk is full) is never run: the report run
// finds it unavailable, the install says why, and the merge refuses with that reason.
TEST_F(ComponentTest, AnOutdatedCopyThatCannotBeReplacedIsNeverRun) {
    ui::ScriptedDialogs dialogs;
    pdfmerge::ComponentPdfMerge merge;
    merge.install(dialogs);
    const QString component = shared(QString::fromLatin1(pdf::kComponentFile));
    const QByteArray older = contents(binary(pdf::kComponentFile)) + "#";
    system::writeFileAtomically(component, older, 0644);
    EXPECT_FALSE(merge.available());
    {
        const test::FileSizeLimit full(4096);
        try {
            merge.install(dialogs);
            ADD_FAILURE() << "the install succeeded on a full disk";
        } catch (const std::exception& e) {
            EXPECT_TRUE(QString::fromUtf8(e.what()).contains(component + QStringLiteral(" is outdated")))
                << e.what();
        }
    }
    EXPECT_EQ(contents(component), older) << "the older copy is kept whole";
    try {
        merge.merge({file("a.pdf"), file("b.pdf")}, work.path() + u'/', QStringLiteral("merged.pdf"));
        ADD_FAILURE() << "the outdated component ran";
    } catch (const pdfmerge::MergeError& e) {
        EXPECT_FALSE(e.notInstalled());
        EXPECT_TRUE(QString::fromUtf8(e.what()).contains(QStringLiteral("outdated"))) << e.what();
    }
    EXPECT_FALSE(QFileInfo::exists(file("merged.pdf")));
    // Once it can be replaced, it is, and the merge runs the shipped copy.
    EXPECT_FALSE(merge.available());
    merge.install(dialogs);
    EXPECT_TRUE(merge.available());
    EXPECT_EQ(contents(component), contents(binary(pdf::kComponentFile)));
}

// Code planted where the component or its toolkit is looked for never runs: not through the
// availability check, the registration, the registration program, the install or the factory.
// The planted library records its loading, so a load shows even where it then fails.
TEST_F(ComponentTest, UntrustedComponentsAreNeverLoaded) {
    const QString probe = binary("kestu_trust_probe.so");
    const QString component = QString::fromLatin1(pdf::kComponentFile);
    const QString toolkit = QString::fromLatin1(pdf::kToolkitFile);
    const auto mode = [](const QString& path, mode_t bits) {
        ASSERT_EQ(::chmod(QFile::encodeName(path).constData(), bits), 0) << path.toStdString();
    };
    const auto owner = [](const QString& path, uid_t uid, gid_t gid) {
        ASSERT_EQ(::lchown(QFile::encodeName(path).constData(), uid, gid), 0) << path.toStdString();
    };
    // An entry of the access ACL, shown in the mode only as a group bit and "+".
    const auto acl = [](const QString& path, const char* entry) {
        ASSERT_EQ(QProcess::execute(QStringLiteral("setfacl"),
                                    {QStringLiteral("-m"), QString::fromLatin1(entry), path}),
                  0)
            << "setfacl (Debian's acl) on " << path.toStdString();
    };
    // Each case gets a fresh base folder holding base/common/Quibrane with a planted component
    // (the probe) and the real toolkit, or the real component and a planted toolkit.
    const struct {
        const char* name;
        bool plantToolkit;
        bool rootOnly;
        std::function<void(const QString& base, const QString& quibrane, const QString& planted)> spoil;
        bool loads;
    } cases[] = {
        {"nothing wrong (the probe does show a load)", false, false, [](auto&, auto&, auto&) {}, true},
        {"component folder open to all", false, false, [&](auto&, auto& q, auto&) { mode(q, 0777); }, false},
        {"component open to all", false, false, [&](auto&, auto&, auto& p) { mode(p, 0666); }, false},
        {"folder above open to all", false, false,
         [&](auto& b, auto&, auto&) { mode(b + QStringLiteral("/common"), 0777); }, false},
        {"component reached through a link into an open folder", false, false,
         [&](auto& b, auto& q, auto&) {
             QDir().rename(q, b + QStringLiteral("/open"));
             mode(b + QStringLiteral("/open"), 0777);
             QFile::link(b + QStringLiteral("/open"), q);
         },
         false},
        {"component of another user", false, true, [&](auto&, auto&, auto& p) { owner(p, 65534, 0); }, false},
        {"component writable by another group", false, true,
         [&](auto&, auto&, auto& p) {
             owner(p, 0, 65534);
             mode(p, 0664);
         },
         false},
        {"component writable by another user through its ACL", false, false,
         [&](auto&, auto&, auto& p) { acl(p, "u:65534:rw"); }, false},
        {"component writable by another group through its ACL", false, false,
         [&](auto&, auto&, auto& p) { acl(p, "g:65534:rw"); }, false},
        {"component readable by another user through its ACL", false, false,
         [&](auto&, auto&, auto& p) { acl(p, "u:65534:r"); }, true},
        {"component folder writable by another user through its ACL", false, false,
         [&](auto&, auto& q, auto&) { acl(q, "u:65534:rwx"); }, false},
        {"toolkit writable by another user through its ACL", true, false,
         [&](auto&, auto&, auto& p) { acl(p, "u:65534:rw"); }, false},
        {"toolkit open to all", true, false, [&](auto&, auto&, auto& p) { mode(p, 0666); }, false},
        {"toolkit of another user", true, true, [&](auto&, auto&, auto& p) { owner(p, 65534, 0); }, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        if (c.rootOnly && ::geteuid() != 0)
            continue;
        QTemporaryDir base;
        const QString quibrane = base.filePath(QStringLiteral("common/Quibrane"));
        ASSERT_TRUE(QDir().mkpath(quibrane));
        const QString planted = quibrane + u'/' + (c.plantToolkit ? toolkit : component);
        ASSERT_TRUE(QFile::copy(probe, planted));
        ASSERT_TRUE(QFile::copy(binary(c.plantToolkit ? pdf::kComponentFile : pdf::kToolkitFile),
                                quibrane + u'/' + (c.plantToolkit ? component : toolkit)));
        const QString marker = work.filePath(QStringLiteral("loaded-") + QString::fromLatin1(c.name));
        qputenv("KESTU_TRUST_PROBE", QFile::encodeName(marker));
        qputenv("KESTU_COMMON_APPDATA", QFile::encodeName(base.filePath(QStringLiteral("common"))));
        c.spoil(base.path(), quibrane, planted);
        const QString installed = quibrane + u'/' + component;

        ui::ScriptedDialogs dialogs;
        EXPECT_EQ(session::DLLDisponivel(component), c.loads);
        EXPECT_EQ(session::DLLDisponivel(installed), c.loads);
        session::RegistrarDLL(installed, true, false); // in this process and in the program
        pdfmerge::ComponentPdfMerge merge;
        if (!merge.available()) {
            try {
                merge.install(dialogs);
            } catch (const std::exception&) {
            }
        }
        // The factory, with the planted library registered directly.
        ASSERT_NO_THROW(pdf::ComponentRegistry::registerClass(kClass, installed));
        try {
            pdf::TCPDFSplitMergeObj merger;
            merger.Merge(file("a.pdf"), file("out.pdf"));
        } catch (const ComError& e) {
            if (!c.loads) {
                EXPECT_EQ(e.status(), pdf::kAccessDenied) << e.what();
            }
        }
        EXPECT_EQ(QFileInfo::exists(marker), c.loads);
        if (!c.loads) {
            // The refusal is told, with its reason.
            ASSERT_FALSE(dialogs.texts().isEmpty());
            EXPECT_TRUE(dialogs.texts().last().contains(QStringLiteral("refused")))
                << dialogs.texts().last().toStdString();
        }
        qunsetenv("KESTU_TRUST_PROBE");
        if (::geteuid() == 0)
            owner(planted, 0, 0);
        QDir(base.path()).removeRecursively();
    }
    qputenv("KESTU_COMMON_APPDATA", common.path().toUtf8());
}

// What is loaded is what was checked. Another name is swapped with the checked one (an exchange
// of two entries, over and over) while libraries load: the library open to all behind the other
// name is refused when it is checked and never loaded when the trusted one was. Each round loads a
// name of its own, as a name the loader still holds would be taken without opening the file.
TEST_F(ComponentTest, ALibrarySwappedAfterItsCheckIsNeverLoaded) {
    const QString folder = file("swap");
    ASSERT_TRUE(QDir().mkpath(folder));
    const QString good = folder + QStringLiteral("/good");
    const QString bad = folder + QStringLiteral("/bad");
    ASSERT_TRUE(QFile::copy(binary(pdf::kToolkitFile), good));
    ASSERT_TRUE(QFile::copy(binary("kestu_trust_probe.so"), bad));
    ASSERT_EQ(::chmod(QFile::encodeName(bad).constData(), 0666), 0);
    const QString marker = file("swapped-in");
    qputenv("KESTU_TRUST_PROBE", QFile::encodeName(marker));
    const auto names = [&](int round) {
        return std::pair{QFile::encodeName(folder + QStringLiteral("/lib-%1.so").arg(round)),
                         QFile::encodeName(folder + QStringLiteral("/other-%1.so").arg(round))};
    };
    // The round whose two names are being swapped, -1 between rounds.
    std::atomic<int> swapping{-1};
    std::atomic<bool> stop{false};
    std::thread swapper([&] {
        while (!stop) {
            const int round = swapping;
            if (round < 0)
                continue;
            const auto [name, other] = names(round);
            for (int i = 0; i < 64 && swapping == round; ++i)
                ::renameat2(AT_FDCWD, name.constData(), AT_FDCWD, other.constData(), RENAME_EXCHANGE);
        }
    });
    int loaded = 0;
    int refused = 0;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(3);
    for (int round = 0; round < 400 && std::chrono::steady_clock::now() < deadline; ++round) {
        const auto [name, other] = names(round);
        ASSERT_EQ(::link(QFile::encodeName(good).constData(), name.constData()), 0);
        ASSERT_EQ(::link(QFile::encodeName(bad).constData(), other.constData()), 0);
        swapping = round;
        void* handle = system::LibraryLoader::load(QFile::decodeName(name));
        swapping = -1;
        (handle ? loaded : refused) += 1;
        system::LibraryLoader::release(handle);
        ::unlink(name.constData());
        ::unlink(other.constData());
    }
    stop = true;
    swapper.join();
    qunsetenv("KESTU_TRUST_PROBE");
    EXPECT_FALSE(QFileInfo::exists(marker)) << "the library open to all was loaded";
    // Both names were met at the check, so the swap did race the loads.
    EXPECT_GT(loaded, 0);
    EXPECT_GT(refused, 0);
}

// Group write is trusted only for a group that holds nobody but the user and the administrator:
// the user's own primary group shared with another user is not such a group.
TEST_F(ComponentTest, GroupWriteIsTrustedOnlyForAGroupOfNobodyElse) {
    if (::geteuid() != 0)
        GTEST_SKIP() << "needs root to give files to other groups";
    const QString path = file("code.so");
    ASSERT_TRUE(QFile::copy(binary("kestu_trust_probe.so"), path));
    const QByteArray name = QFile::encodeName(path);
    ASSERT_EQ(::chmod(name.constData(), 0664), 0);
    QString why;
    // The administrator's group, holding nobody else here.
    ASSERT_EQ(::chown(name.constData(), 0, 0), 0);
    EXPECT_FALSE(system::trustedFile(path, &why).isEmpty()) << why.toStdString();
    // The user's own group while it is also the primary group of the user "nobody".
    ASSERT_EQ(::chown(name.constData(), 0, 65534), 0);
    const gid_t group = ::getegid();
    ASSERT_EQ(::setegid(65534), 0);
    const QString trusted = system::trustedFile(path, &why);
    ASSERT_EQ(::setegid(group), 0);
    EXPECT_TRUE(trusted.isEmpty());
    EXPECT_TRUE(why.contains(QStringLiteral("may be changed by other users"))) << why.toStdString();
}

// The install writes the component, its toolkit and the registry as 0644 in folders of 0755, so
// that a permissive umask (002 with a shared primary group) leaves nothing others may replace.
TEST_F(ComponentTest, TheInstallWritesWhatOnlyItsOwnerMayChangeWhateverTheUmask) {
    QTemporaryDir base;
    const QString commonFolder = base.filePath(QStringLiteral("common/data"));
    qputenv("KESTU_COMMON_APPDATA", QFile::encodeName(commonFolder));
    const mode_t previous = ::umask(0002);
    ui::ScriptedDialogs dialogs;
    try {
        session::InstalarDLLsPDF(false);
    } catch (...) {
    }
    ::umask(previous);
    qputenv("KESTU_COMMON_APPDATA", common.path().toUtf8());
    const auto bits = [](const QString& path) {
        struct stat info {};
        return ::lstat(QFile::encodeName(path).constData(), &info) == 0 ? int(info.st_mode & 07777) : -1;
    };
    const QString quibrane = commonFolder + QStringLiteral("/Quibrane");
    EXPECT_EQ(bits(base.filePath(QStringLiteral("common"))), 0755);
    EXPECT_EQ(bits(commonFolder), 0755);
    EXPECT_EQ(bits(quibrane), 0755);
    for (const char* name : {pdf::kComponentFile, pdf::kToolkitFile, "components.reg"})
        EXPECT_EQ(bits(quibrane + u'/' + QString::fromLatin1(name)), 0644) << name;
    EXPECT_TRUE(dialogs.texts().isEmpty()) << dialogs.texts().join(u'\n').toStdString();
}

// The merge component on a full disk: the writer's last buffer only reaches the disk when the file
// is flushed and closed, which must be checked like every write. Limits from a few bytes short of
// the document to far short of it all fail, keep the previous document and leave nothing behind.
TEST_F(ComponentTest, AMergeOnAFullDiskKeepsThePreviousDocument) {
    registerBuiltComponent();
    const QString out = file("out.pdf");
    const QString inputs = file("a.pdf") + u'|' + file("b.pdf") + u'|' + file("c.pdf");
    {
        pdf::TCPDFSplitMergeObj merger;
        merger.Merge(inputs, out);
    }
    const qint64 size = QFileInfo(out).size();
    QFile::remove(out);
    QFile::copy(file("b.pdf"), out);
    const QByteArray before = contents(out);
    for (const qint64 limit : {size - 1, size - 100, size / 2, qint64(512)}) {
        SCOPED_TRACE(limit);
        pdf::TCPDFSplitMergeObj merger;
        try {
            const test::FileSizeLimit full{rlim_t(limit)};
            merger.Merge(inputs, out);
            ADD_FAILURE() << "merged past the limit";
        } catch (const ComError& e) {
            EXPECT_TRUE(QString::fromUtf8(e.what()).contains(QStringLiteral("cannot write ") + out))
                << e.what();
        }
        EXPECT_TRUE(contents(out) == before) << "the previous document was replaced";
        EXPECT_EQ(QDir(work.path()).entryList(QDir::Files | QDir::Hidden).filter(QStringLiteral("out.pdf")),
                  QStringList{QStringLiteral("out.pdf")});
    }
}

} // namespace
