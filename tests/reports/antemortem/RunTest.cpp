// The report run as the window and the headless command call it, on both backends: the three
// files in the user's private temporary folder, the component installed on first use, the merged
// document's page order and its opening, the two warnings with the silent abort, failures, and
// the headless command itself, whose exit code tells a day without lots from a failure. Every
// document the runs make passes the archive check.

#include "LotFixture.h"
#include "support/RunFolders.h"

#include "pdfmerge/PdfMergeService.h"
#include "platform/db/Database.h"
#include "platform/db/DatabaseError.h"
#include "platform/pdf/ComponentRegistry.h"
#include "platform/pdf/PDFSplitMergeInterface.h"
#include "platform/shell/ScriptedShell.h"
#include "platform/system/AtomicFile.h"
#include "platform/system/Folders.h"
#include "platform/system/PhaseTimer.h"
#include "platform/system/UserTempFolder.h"
#include "platform/ui/ScriptedDialogs.h"
#include "platform/ui/SilentAbort.h"
#include "platform/ui/UserError.h"
#include "reports/antemortem/AnteMortemRun.h"
#include "session/ProductName.h"
#include "support/ArchiveCheck.h"
#include "support/FileSizeLimit.h"
#include "support/GuiApplication.h"
#include "support/HostSessionTest.h"
#include "support/PdfProbe.h"

#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <ctime>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <optional>
#include <sys/stat.h>
#include <unistd.h>

using namespace kestu;
using reports::antemortem::AnteMortemDatasets;
using reports::antemortem::AnteMortemParameters;
using reports::antemortem::AnteMortemRun;
using reports::antemortem::AnteMortemRunServices;
using reports::antemortem::LotOrder;
using test::Backend;
using test::HostSessionTest;
using test::kDay;
using test::LotFixture;
using test::PdfProbe;
using test::RunFolders;

namespace {

class RunTest : public HostSessionTest {
protected:
    void SetUp() override {
        test::ensureGuiApplication();

        HostSessionTest::SetUp();
        LotFixture f(*host);
        f.standardCatalogue();
        f.config(1);
        // 14 lots of plant 1 (two front pages) and one of plant 2.
        for (int n = 1; n <= 15; ++n) {
            const int order = f.order({n == 15 ? 2 : 1, std::nullopt, std::nullopt});
            const int lot = f.lot({order, kDay, 100 + n, n, 0, 1, std::nullopt});
            f.place(lot, f.item(f.receipt(order, 4.5), LotFixture::Boi, 5), 5);
        }
        f.commit();
    }
    void TearDown() override {
        db::Query::setFaultInjector(nullptr);
        EXPECT_EQ(test::archiveFailures(test::documentsHandedOver(folders.folder())), QString());
    }

    QString file(const QString& name) const { return folders.file(name); }
    QStringList filesWritten() const { return folders.filesWritten(); }

    // A private temporary folder and a private common-data folder for this test.
    RunFolders folders;
    AnteMortemDatasets data;
    shell::ScriptedShell desktop;
    ui::ScriptedDialogs dialogs;
    pdfmerge::ComponentPdfMerge component;
    // The run's services given explicitly: the scripted dialogs and shell, the merge component,
    // the user's private temporary folder and a fixed day of printing.
    AnteMortemRunServices services() {
        return {dialogs, desktop, component, [] { return system::userTempFolder(session::productName()); },
                [] {
                    return kDay;
                }};
    }
};

TEST_P(RunTest, WritesTheThreeFilesMergesFrontPagesBeforeTheVersoAndOpensTheDocument) {
    AnteMortemRun run(data, services());
    const QString merged =
        run.run({.company = 1, .date = kDay, .order = LotOrder::SlaughterSequence, .printSummary = true});
    EXPECT_EQ(merged, file(QStringLiteral("AnteMortem.pdf")));
    EXPECT_EQ(filesWritten(), (QStringList{"AnteMortem.pdf", "relatorio.pdf", "verso.pdf"}));
    EXPECT_TRUE(dialogs.texts().isEmpty()) << dialogs.texts().join(u'|').toStdString();
    // The component was copied to the shared folder and registered there on the way.
    EXPECT_EQ(pdf::ComponentRegistry::lookup(QString::fromLatin1(pdf::CLASS_CPDFSplitMergeObj)),
              folders.common.filePath(QStringLiteral("Quibrane/PDFSplitMerge.DLL")));

    const PdfProbe front(file(QStringLiteral("relatorio.pdf"))), document(merged);
    ASSERT_EQ(front.pageCount(), 2);
    ASSERT_EQ(document.pageCount(), 3);
    for (int page = 0; page < 2; ++page) {
        EXPECT_EQ(document.text(page), front.text(page)) << page;
        EXPECT_TRUE(document.find(page, QStringLiteral("Pag.: %1").arg(page + 1)));
    }
    EXPECT_TRUE(document.find(2, QStringLiteral("Médico Veterinário Oficial")));
    EXPECT_TRUE(document.find(1, QStringLiteral("Resumo")));
    EXPECT_TRUE(document.find(0, QStringLiteral("4,5")));
    // The shell opens the run's own file with the document's bytes (see the viewer's test).
    ASSERT_EQ(desktop.calls().size(), 1);
    ASSERT_EQ(desktop.calls().first().arguments.size(), 1);
    const QString opened = desktop.calls().first().arguments.first();
    EXPECT_EQ(QFileInfo(opened).absolutePath(), file(AnteMortemRun::kViewerFolder));
    EXPECT_TRUE(system::readWholeFile(opened) == system::readWholeFile(merged));

    // A second run with other choices rewrites all three files.
    QFile::remove(file(QStringLiteral("verso.pdf")));
    run.run({.company = 2, .date = kDay, .order = LotOrder::LotNumber, .hideTravelTime = true});
    EXPECT_EQ(PdfProbe(file(QStringLiteral("relatorio.pdf"))).pageCount(), 1);
    EXPECT_TRUE(QFileInfo::exists(file(QStringLiteral("verso.pdf"))));
    const PdfProbe second(merged);
    ASSERT_EQ(second.pageCount(), 2);
    EXPECT_TRUE(second.find(0, QStringLiteral("2 - PLANTA DOIS S/A")));
    EXPECT_FALSE(second.find(0, QStringLiteral("Resumo")));
    EXPECT_FALSE(second.find(0, QStringLiteral("4,5"))); // the travel time is hidden
    EXPECT_TRUE(second.find(0, QStringLiteral("Tempo de viagem (3)")));
    EXPECT_EQ(desktop.calls().size(), 2);
}

// What a killed run left half written (the safe writer's fresh names) goes at the next run;
// nothing else in the folder does.
TEST_P(RunTest, TheNextRunRemovesWhatAKilledRunLeftHalfWritten) {
    const QString folder = system::userTempFolder(session::productName());
    const QStringList left{".verso.pdf.k3j2h9", ".relatorio.pdf.0a", ".AnteMortem.pdf.zz81"};
    const QStringList kept{".other.pdf.k3j2h9", "verso.pdf.keep", ".verso.pdfx"};
    for (const QString& name : left + kept) {
        QFile file(folder + name);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly)) << name.toStdString();
    }
    AnteMortemRun run(data, services());
    run.run({.company = 1, .date = kDay, .order = LotOrder::SlaughterSequence, .printSummary = true});
    for (const QString& name : left)
        EXPECT_FALSE(QFileInfo::exists(folder + name)) << name.toStdString();
    for (const QString& name : kept)
        EXPECT_TRUE(QFileInfo::exists(folder + name)) << name.toStdString();
}

// A run that finds the folder held by another run of the user says so once and, past its bound,
// fails naming the folder instead of waiting for ever; once the folder is free it runs.
TEST_P(RunTest, ARunWaitingForTheFolderSaysSoAndGivesUpAfterItsBound) {
    const QString folder = system::userTempFolder(session::productName());
    // Another run of this user, as the lock sees it: a process holding the folder's flock (on a
    // descriptor of its own, so that the lock goes with it).
    QProcess holder;
    holder.start(QStringLiteral("sh"),
                 {QStringLiteral("-c"), QStringLiteral("exec 9<\"$0\"; flock -x 9; echo held; exec sleep 30"),
                  folder});
    ASSERT_TRUE(holder.waitForReadyRead(10000)) << "flock (util-linux) did not take the folder";
    AnteMortemRunServices waitingServices = services();
    waitingServices.lockWaitMs = 300;
    QStringList told;
    waitingServices.waiting = [&told](const QString& f) {
        told << f;
    };
    AnteMortemRun run(data, waitingServices);
    try {
        run.run({.company = 1, .date = kDay, .order = LotOrder::SlaughterSequence});
        ADD_FAILURE() << "ran while another run held the folder";
    } catch (const std::runtime_error& e) {
        EXPECT_TRUE(QString::fromUtf8(e.what()).startsWith(QStringLiteral("Cannot lock ") + folder))
            << e.what();
        EXPECT_TRUE(QString::fromUtf8(e.what()).contains(QStringLiteral("for over 0.3 s"))) << e.what();
    }
    EXPECT_EQ(told, QStringList{folder});
    EXPECT_TRUE(filesWritten().isEmpty());
    holder.kill();
    holder.waitForFinished();
    told.clear();
    EXPECT_EQ(run.run({.company = 1, .date = kDay, .order = LotOrder::SlaughterSequence}),
              file(QStringLiteral("AnteMortem.pdf")));
    EXPECT_TRUE(told.isEmpty());
}

// The viewer gets a file of the run's own that no later run changes, so a viewer slow to start
// still shows its run's day when the next run has replaced AnteMortem.pdf. A file the shell did
// not open is not kept; the runs remove those handed over more than the bound ago and nothing
// else; the viewer folder is never reached through a link.
TEST_P(RunTest, TheViewerGetsAFileNoLaterRunChanges) {
    const auto contents = [](const QString& path) {
        QFile f(path);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    };
    const auto opened = [this] {
        return desktop.calls().isEmpty() ? QString() : desktop.calls().last().arguments.value(0);
    };
    const QString viewer = file(AnteMortemRun::kViewerFolder);
    const auto viewerFiles = [&viewer] {
        return QDir(viewer).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
    };
    AnteMortemRun run(data, services());
    const QString merged =
        run.run({.company = 1, .date = kDay, .order = LotOrder::SlaughterSequence, .printSummary = true});
    const QString first = opened();
    EXPECT_TRUE(first.startsWith(viewer + QStringLiteral("/AnteMortem-") + kDay.toString(Qt::ISODate) + u'-'))
        << first.toStdString();
    const QByteArray firstBytes = contents(first);
    EXPECT_FALSE(firstBytes.isEmpty());
    EXPECT_TRUE(firstBytes == contents(merged));

    // Another document (the other plant, no summary) over AnteMortem.pdf.
    run.run({.company = 2, .date = kDay, .order = LotOrder::LotNumber, .hideTravelTime = true});
    const QString second = opened();
    EXPECT_NE(second, first);
    EXPECT_TRUE(contents(second) == contents(merged));
    EXPECT_FALSE(contents(second) == firstBytes);
    EXPECT_TRUE(contents(first) == firstBytes) << "a later run changed the document handed over";

    // The shell does not open it: nothing is left for it.
    desktop.setOpenFileWorks(false);
    run.run({.company = 1, .date = kDay, .order = LotOrder::SlaughterSequence, .printSummary = true});
    EXPECT_EQ(viewerFiles().size(), 2) << viewerFiles().join(u' ').toStdString();
    desktop.setOpenFileWorks(true);

    // Handed over 61 and 50 minutes ago, and a file the runs do not name: only the first goes.
    const auto age = [](const QString& path, int minutes) {
        const timespec when{std::time(nullptr) - minutes * 60, 0};
        const timespec times[2]{when, when};
        return ::utimensat(AT_FDCWD, QFile::encodeName(path).constData(), times, AT_SYMLINK_NOFOLLOW) == 0;
    };
    const QString other = viewer + QStringLiteral("/notes.txt");
    {
        QFile f(other);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    }
    ASSERT_TRUE(age(first, 61) && age(second, 50) && age(other, 600));
    run.run({.company = 1, .date = kDay, .order = LotOrder::SlaughterSequence, .printSummary = true});
    const QString third = opened();
    EXPECT_FALSE(QFileInfo::exists(first)) << "a document handed over an hour ago is kept";
    for (const QString& kept : {second, other, third})
        EXPECT_TRUE(QFileInfo::exists(kept)) << kept.toStdString();
    EXPECT_EQ(viewerFiles().size(), 3) << viewerFiles().join(u' ').toStdString();

    // A link in place of the folder is never followed: the run fails on one line naming the folder,
    // and nothing is opened or put where the link leads.
    QTemporaryDir elsewhere;
    ASSERT_TRUE(QDir(viewer).removeRecursively());
    ASSERT_TRUE(QFile::link(elsewhere.path(), viewer));
    const qsizetype calls = desktop.calls().size();
    try {
        run.run({.company = 1, .date = kDay, .order = LotOrder::SlaughterSequence, .printSummary = true});
        ADD_FAILURE() << "handed the document over through a link";
    } catch (const std::runtime_error& e) {
        EXPECT_TRUE(QString::fromUtf8(e.what()).startsWith(
            QStringLiteral("Cannot hand the document to the viewer in ") + viewer))
            << e.what();
    }
    EXPECT_EQ(desktop.calls().size(), calls);
    EXPECT_TRUE(QDir(elsewhere.path()).isEmpty());
}

TEST_P(RunTest, EveryRunSeesTheDataAsItIsThen) {
    AnteMortemRun run(data, services());
    run.run({.company = 0, .date = kDay, .order = LotOrder::LotNumber}); // the summary's query is left unread
    EXPECT_FALSE(PdfProbe(file(QStringLiteral("relatorio.pdf"))).find(1, QStringLiteral("999")));
    LotFixture f(*host);
    const int order = f.order({1, std::nullopt, std::nullopt});
    f.place(f.lot({order, kDay, 999, 99, 0, 1, std::nullopt}),
            f.item(f.receipt(order, 1), LotFixture::Boi, 3), 3);
    f.commit();
    run.run({.company = 0, .date = kDay, .order = LotOrder::LotNumber});
    EXPECT_TRUE(PdfProbe(file(QStringLiteral("relatorio.pdf"))).find(1, QStringLiteral("999")));
}

TEST_P(RunTest, AMissingDateOrADayWithoutLotsWarnsAndWritesNothing) {
    const struct {
        std::optional<QDate> date;
        QString warning;
    } cases[] = {
        {std::nullopt, QStringLiteral("Por Favor, informe uma data!")},
        {kDay.addDays(1), QStringLiteral("Não existem dados a serem exibidos para a data informada.")},
    };
    AnteMortemRun run(data, services());
    for (const auto& c : cases) {
        dialogs.clear();
        EXPECT_THROW(run.run({.company = 0, .date = c.date, .order = LotOrder::LotNumber}), ui::SilentAbort);
        ASSERT_EQ(dialogs.shown().size(), 1);
        EXPECT_EQ(dialogs.shown().first().request.text, c.warning);
        EXPECT_EQ(dialogs.shown().first().request.kind, ui::DialogKind::Warning);
        // The queries were opened all the same, and stay open.
        EXPECT_TRUE(data.Q_Relatorio.isActive() && data.Q_Resumo.isActive() && data.Q_verso.isActive());
    }
    EXPECT_TRUE(filesWritten().isEmpty());
    EXPECT_TRUE(desktop.calls().isEmpty());
}

// The form prints the day before the slaughter date: a date whose day before is no day of the
// years 1 to 9999 is no slaughter date, refused with one line as the parameters are made (so no
// run and no datasets ever see it); the dates at both ends are taken and run (they have no lots).
TEST_P(RunTest, ASlaughterDateWithoutADayBeforeIsRefused) {
    const QString noData = QStringLiteral("Não existem dados a serem exibidos para a data informada.");
    const struct {
        QDate date;
        QString says;
    } cases[] = {
        {QDate(1, 1, 1),
         QStringLiteral(
             "A data de abate 0001-01-01 está fora do período aceito, de 0001-01-02 a 9999-12-31.")},
        {QDate(-1, 12, 31), QStringLiteral("A data de abate -0001-12-31 está fora do período aceito")},
        {QDate(10000, 1, 1), QStringLiteral("A data de abate 10000-01-01 está fora do período aceito")},
        {QDate(1, 1, 2), noData},
        {QDate(9999, 12, 31), noData},
    };
    AnteMortemRun run(data, services());
    for (const auto& c : cases) {
        SCOPED_TRACE(c.says.toStdString());
        dialogs.clear();
        std::optional<AnteMortemParameters> parameters;
        try {
            parameters = AnteMortemParameters{.company = 0, .date = c.date, .order = LotOrder::LotNumber};
        } catch (const reports::antemortem::DateRefused& e) {
            EXPECT_TRUE(QString::fromUtf8(e.what()).startsWith(c.says)) << e.what();
            EXPECT_NE(c.says, noData);
            continue;
        }
        EXPECT_EQ(c.says, noData);
        EXPECT_EQ(parameters->day(), c.date);
        EXPECT_THROW(run.run(*parameters), ui::SilentAbort);
        ASSERT_EQ(dialogs.shown().size(), 1);
        EXPECT_EQ(dialogs.shown().first().request.text, noData);
    }
    EXPECT_TRUE(filesWritten().isEmpty());
    EXPECT_TRUE(desktop.calls().isEmpty());
}

TEST_P(RunTest, FailuresStopTheRunWhereTheyHappen) {
    AnteMortemRun run(data, services());
    // A database error while the summary's query opens: nothing is written.
    db::Query::setFaultInjector([](const QString& sql) {
        if (sql.contains(QStringLiteral("RASTREABILIDADE"), Qt::CaseInsensitive))
            throw db::DatabaseError(QStringLiteral("ORA-00942: table or view does not exist"));
    });
    EXPECT_THROW(run.run({.company = 0, .date = kDay, .order = LotOrder::LotNumber}), db::DatabaseError);
    EXPECT_TRUE(filesWritten().isEmpty());
    db::Query::setFaultInjector(nullptr);

    // No component to install (the common-data folder cannot be made): both pages are written, the
    // install's failure gets the run's message, the merge fails telling the user in Portuguese that
    // the component is not installed, with the folder it could not make (not "Class not
    // registered") as the technical detail; nothing is opened.
    qputenv("KESTU_COMMON_APPDATA", "/dev/null/common");
    try {
        run.run({.company = 0, .date = kDay, .order = LotOrder::LotNumber});
        ADD_FAILURE() << "merged without a component";
    } catch (const ui::UserError& e) {
        EXPECT_EQ(e.message(), QStringLiteral("O componente de mesclagem de PDF (PDFSplitMerge.DLL) não está "
                                              "instalado. Por favor, contacte o Setor de T.I."));
        const QString detail = QString::fromUtf8(e.what());
        EXPECT_TRUE(detail.contains(QStringLiteral("/dev/null/common/Quibrane"))) << e.what();
        EXPECT_FALSE(detail.contains(QStringLiteral("Class not registered"))) << e.what();
    }
    EXPECT_EQ(filesWritten(), (QStringList{"relatorio.pdf", "verso.pdf"}));
    EXPECT_TRUE(desktop.calls().isEmpty());
    EXPECT_EQ(dialogs.texts(),
              QStringList{QStringLiteral("É necessário Registrar as Dlls PDFSplitMerge.DLL e "
                                         "pdfkit.dll! Por favor, contacte o Setor de T.I. ")});
}

// Links planted at the run's file names are replaced, their targets untouched; a full disk at
// any file fails the run with that file's name and keeps the previous file; nothing half-written
// is left and nothing is opened. The component installed by the first run is found by the next
// ones, which install nothing (the registry stays the same file).
TEST_P(RunTest, PlantedLinksAndAFullDiskNeverCostAGoodFile) {
    AnteMortemRun run(data, services());
    run.run({.company = 0, .date = kDay, .order = LotOrder::LotNumber, .printSummary = true});
    const auto contents = [](const QString& path) {
        QFile f(path);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    };
    const auto inode = [](const QString& path) {
        struct stat info {};
        ::stat(QFile::encodeName(path).constData(), &info);
        return info.st_ino;
    };
    const QString registry = pdf::ComponentRegistry::path();
    const auto registered = inode(registry);
    const QStringList names{"relatorio.pdf", "verso.pdf", "AnteMortem.pdf"};

    QTemporaryDir elsewhere;
    for (const QString& name : names) {
        const QString victim = elsewhere.filePath(name);
        QFile f(victim);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("precious");
        f.close();
        QFile::remove(file(name));
        ASSERT_TRUE(QFile::link(victim, file(name)));
    }
    run.run({.company = 0, .date = kDay, .order = LotOrder::LotNumber, .printSummary = true});
    for (const QString& name : names) {
        EXPECT_TRUE(contents(elsewhere.filePath(name)) == "precious")
            << name.toStdString() << "'s link was followed";
        EXPECT_FALSE(QFileInfo(file(name)).isSymLink()) << name.toStdString();
    }
    EXPECT_EQ(inode(registry), registered) << "the component was installed again";

    qint64 pages = 0;
    for (const QString& name : {names[0], names[1]})
        pages = std::max(pages, QFileInfo(file(name)).size());
    const qint64 document = QFileInfo(file(names[2])).size();
    ASSERT_GT(document, pages + 4096);
    const struct {
        qint64 limit;
        QString failing;
    } cases[] = {
        {4096, file(names[0])},
        {(pages + document) / 2, file(names[2])},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.failing.toStdString());
        QMap<QString, QByteArray> before;
        for (const QString& name : names)
            before[name] = contents(file(name));
        const qsizetype opened = desktop.calls().size();
        try {
            const test::FileSizeLimit full{rlim_t(c.limit)};
            run.run({.company = 0, .date = kDay, .order = LotOrder::LotNumber, .printSummary = true});
            ADD_FAILURE() << "the run went through";
        } catch (const std::exception& e) {
            EXPECT_TRUE(QString::fromUtf8(e.what()).contains(c.failing, Qt::CaseInsensitive)) << e.what();
        }
        for (const QString& name : names)
            if (file(name) == c.failing || name == names[2]) {
                EXPECT_TRUE(contents(file(name)) == before[name]) << name.toStdString() << " was replaced";
            }
        EXPECT_EQ(filesWritten(), (QStringList{"AnteMortem.pdf", "relatorio.pdf", "verso.pdf"}));
        EXPECT_EQ(QDir(folders.folder()).entryList(QDir::Hidden | QDir::Files | QDir::System).size(), 3)
            << "nothing half-written is left";
        EXPECT_EQ(desktop.calls().size(), opened);
    }
    EXPECT_EQ(inode(registry), registered);
}

// Every step of a run fails in turn (each database call, each file the run puts in place, the
// merge): the run stops with one line saying what failed, the previous document stays as it was,
// nothing half-written is left beside it and nothing is opened.
TEST_P(RunTest, EachStepFailingInTurnKeepsThePreviousDocument) {
    // A merge that fails as a broken component does.
    struct FailingMerge : pdfmerge::PdfMergeService {
        bool available() override { return true; }
        void install(ui::DialogService&) override {}
        QString merge(const QStringList&, const QString&, const QString&) override {
            throw pdfmerge::MergeError(QStringLiteral("the merge component failed"), true);
        }
    } failingMerge;

    AnteMortemRun good(data, services());
    const AnteMortemParameters parameters{.date = kDay, .printSummary = true};
    QStringList statements;
    db::Query::setFaultInjector([&](const QString& sql) { statements << sql; });
    good.run(parameters);
    db::Query::setFaultInjector(nullptr);
    ASSERT_GE(statements.size(), 3) << "the three queries";
    const QString document = file(QStringLiteral("AnteMortem.pdf"));
    const auto contents = [](const QString& path) {
        QFile f(path);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    };
    const QByteArray previous = contents(document);
    const QStringList names{"relatorio.pdf", "verso.pdf", "AnteMortem.pdf"};

    // What fails, and the text the one message must hold.
    struct Step {
        QString what;
        std::function<void()> arm, disarm;
        QString says;
    };
    QList<Step> steps;
    for (qsizetype i = 0; i < statements.size(); ++i)
        steps.append({QStringLiteral("statement %1: %2").arg(i).arg(statements[i].left(40)),
                      [i] {
                          auto calls = std::make_shared<qsizetype>(0);
                          db::Query::setFaultInjector([i, calls](const QString&) {
                              if ((*calls)++ == i)
                                  throw db::DatabaseError(
                                      QStringLiteral("ORA-03113: end-of-file on communication channel"));
                          });
                      },
                      [] { db::Query::setFaultInjector(nullptr); }, QStringLiteral("ORA-03113")});
    // A file that cannot be put in place: a folder stands at its name.
    for (const QString& name : {names[0], names[1]})
        steps.append({name,
                      [this, name] {
                          QFile::remove(file(name));
                          QDir().mkpath(file(name) + QStringLiteral("/in-the-way"));
                      },
                      [this, name] { QDir(file(name)).removeRecursively(); }, name});
    steps.append({QStringLiteral("merge"), {}, {}, QStringLiteral("the merge component failed")});

    for (const Step& step : steps) {
        SCOPED_TRACE(step.what.toStdString());
        const qsizetype opened = desktop.calls().size();
        const qsizetype told = dialogs.texts().size();
        if (step.arm)
            step.arm();
        QString message;
        QString forUser; // what the error window shows instead of the message, if anything
        try {
            AnteMortemRun run(data, step.what == QLatin1String("merge")
                                        ? AnteMortemRunServices{
                                              dialogs, desktop, failingMerge,
                                              [] { return system::userTempFolder(session::productName()); },
                                              [] {
                                                  return kDay;
                                              }}
                                        : services());
            run.run(parameters);
        } catch (const std::exception& e) {
            message = QString::fromUtf8(e.what());
            if (const auto* own = dynamic_cast<const ui::UserError*>(&e))
                forUser = own->message();
        }
        if (step.disarm)
            step.disarm();
        EXPECT_TRUE(message.contains(step.says)) << message.toStdString();
        // The database's errors go to the host's translation; the run's own failures are told in
        // Portuguese.
        if (step.says == QLatin1String("ORA-03113"))
            EXPECT_TRUE(forUser.isEmpty()) << forUser.toStdString();
        else
            EXPECT_TRUE(forUser.startsWith(QStringLiteral("Não foi possível ")) ||
                        forUser.startsWith(QStringLiteral("O componente de mesclagem de PDF ")))
                << forUser.toStdString();
        EXPECT_FALSE(message.contains(u'\n')) << "one line: " << message.toStdString();
        EXPECT_EQ(dialogs.texts().size(), told) << "the failure is the run's one message";
        EXPECT_TRUE(contents(document) == previous) << "the previous document was replaced";
        EXPECT_EQ(desktop.calls().size(), opened) << "something was opened";
        for (const QString& entry :
             QDir(folders.folder()).entryList(QDir::Hidden | QDir::Files | QDir::System))
            EXPECT_TRUE(names.contains(entry)) << "left behind: " << entry.toStdString();
    }
}

KESTU_ON_BOTH_BACKENDS(RunTest);

// The headless command on a demo database: the document, its messages and exit codes.
// The headless command's world: a demo host database in a private folder, the programs, and an
// environment with that folder as the run folder and the component folder, and no display.
struct RenderWorld {
    QTemporaryDir dir;
    QString db = QStringLiteral("sqlite:") + dir.filePath(QStringLiteral("host.db"));
    QString bin = system::hostExecutableDir();
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();

    RenderWorld() {
        QProcess::execute(bin + QStringLiteral("/kestu-host"), {"init-db", "--db", db, "--demo"});
        env.insert(QStringLiteral("XDG_RUNTIME_DIR"), dir.path());
        env.insert(QStringLiteral("KESTU_COMMON_APPDATA"), dir.filePath(QStringLiteral("common")));
        env.remove(QStringLiteral("DISPLAY"));
        env.remove(QStringLiteral("WAYLAND_DISPLAY"));
    }
};

TEST(RenderCommand, PrintsTheDocumentOrSaysWhyNot) {
    RenderWorld world;
    QTemporaryDir& dir = world.dir;
    const QString& db = world.db;
    const QString& bin = world.bin;
    QProcessEnvironment& env = world.env;
    const auto command = [&](const QStringList& arguments) {
        QProcess process;
        process.setProcessEnvironment(env);
        process.start(bin + QStringLiteral("/kestu-antemortem"), arguments);
        process.waitForFinished(120000);
        return std::tuple{process.exitCode(), QString::fromUtf8(process.readAllStandardOutput()).trimmed(),
                          QString::fromUtf8(process.readAllStandardError())};
    };

    const QString out = dir.filePath(QStringLiteral("copy.pdf"));
    const QString kept = dir.filePath(QStringLiteral("kept.txt")),
                  link = dir.filePath(QStringLiteral("link.pdf"));
    {
        QFile file(kept);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("keep me");
    }
    ASSERT_TRUE(QFile::link(kept, link));
    const QString today = QDate::currentDate().toString(Qt::ISODate);
    const auto [code, path, errors] =
        command({"render", "--db", db, "--date", today, "--summary", "--no-open", "--out", out});
    ASSERT_EQ(code, 0) << errors.toStdString();
    EXPECT_EQ(path, out) << "the document asked for";
    const PdfProbe document(out);
    ASSERT_GE(document.pageCount(), 2);
    EXPECT_TRUE(document.find(0, QStringLiteral("COMUNICAÇÃO DE ABATE")));
    EXPECT_TRUE(document.find(document.pageCount() - 1, QStringLiteral("INSPEÇÃO \"ANTE MORTEM\"")));
    EXPECT_EQ(test::archiveFailures({out}), QString());

    const struct {
        QStringList arguments;
        int code;
        QString message;
    } failures[] = {
        // Nothing to render is no failure: its own exit code, the message the form shows.
        {{"render", "--db", db, "--date", "1990-01-01", "--no-open"},
         3,
         QStringLiteral("Não existem dados a serem exibidos para a data informada.")},
        {{"render", "--db", db, "--date", today, "--company", "99", "--no-open"},
         3,
         QStringLiteral("Não existem dados a serem exibidos para a data informada.")},
        {{"render", "--db", "mysql://kestu:s3cret@plant-db/kestu", "--date", today, "--no-open"},
         2,
         QStringLiteral("--db takes sqlite:PATH or a PostgreSQL URI (postgresql://...), not \"mysql:...\"")},
        {{"render", "--db", "host.db", "--date", today, "--no-open"},
         2,
         QStringLiteral("--db takes sqlite:PATH or a PostgreSQL URI (postgresql://...), not a name without a "
                        "scheme")},
        {{"render", "--db", db, "--date", "2026-02-30"},
         2,
         QStringLiteral("--date takes a date YYYY-MM-DD, not \"2026-02-30\"")},
        {{"render", "--db", db, "--date", today, "--format", "csv"},
         2,
         QStringLiteral("unknown option --format")},
        {{"render", "--date", today}, 2, QStringLiteral("--db URL is required")},
        // --out replaces a document only: never a folder, a device, a link or the database.
        {{"render", "--db", db, "--date", today, "--no-open", "--out", dir.path()},
         2,
         QStringLiteral("is not a regular file")},
        {{"render", "--db", db, "--date", today, "--no-open", "--out", "/dev/null"},
         2,
         QStringLiteral("is not a regular file")},
        {{"render", "--db", db, "--date", today, "--no-open", "--out", link},
         2,
         QStringLiteral("is not a regular file")},
        {{"render", "--db", db, "--date", today, "--no-open", "--out",
          dir.filePath(QStringLiteral("host.db"))},
         2,
         QStringLiteral("is the host database")},
    };
    for (const auto& f : failures) {
        const auto [failureCode, output, message] = command(f.arguments);
        EXPECT_EQ(failureCode, f.code) << f.arguments.join(u' ').toStdString();
        EXPECT_TRUE(message.contains(f.message)) << message.toStdString();
        EXPECT_FALSE(message.contains(QStringLiteral("s3cret"))) << message.toStdString();
        EXPECT_EQ(message.count(u'\n'), 1) << message.toStdString();
        EXPECT_TRUE(output.isEmpty());
    }
    QFile database(dir.filePath(QStringLiteral("host.db")));
    ASSERT_TRUE(database.open(QIODevice::ReadOnly));
    EXPECT_TRUE(database.read(16).startsWith("SQLite format 3")) << "the database is still one";
    QFile file(kept);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.readAll(), QByteArray("keep me")) << "the link's target is untouched";
}

// The form prints the day before the slaughter date: both commands refuse a date whose day
// before is no day of the years 1 to 9999 on one line, with exit code 1, writing nothing; the
// first and the last date taken go through (with nothing to render).
TEST(RenderCommand, ASlaughterDateWithoutADayBeforeIsRefused) {
    RenderWorld world;
    const QString refused =
        QStringLiteral("kestu-antemortem: A data de abate 0001-01-01 está fora do período aceito, de "
                       "0001-01-02 a 9999-12-31.\n");
    const struct {
        QStringList arguments;
        int code;
        QString errors; // standard error exactly
    } cases[] = {
        {{"render", "--date", "0001-01-01", "--no-open"}, 1, refused},
        {{"datasets", "--date", "0001-01-01"}, 1, refused},
        {{"datasets", "--date", "0001-01-01", "--format", "csv", "--dataset", "Q_Relatorio"}, 1, refused},
        {{"render", "--date", "0001-01-02", "--no-open"},
         3,
         QStringLiteral("kestu-antemortem: Não existem dados a serem exibidos para a data informada.\n")},
        {{"datasets", "--date", "0001-01-02"}, 0, QString()},
        {{"datasets", "--date", "9999-12-31"}, 0, QString()},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.arguments.join(u' ').toStdString());
        QProcess process;
        process.setProcessEnvironment(world.env);
        process.start(world.bin + QStringLiteral("/kestu-antemortem"),
                      c.arguments + QStringList{QStringLiteral("--db"), world.db});
        ASSERT_TRUE(process.waitForFinished(120000));
        const QString output = QString::fromUtf8(process.readAllStandardOutput());
        EXPECT_EQ(QString::fromUtf8(process.readAllStandardError()), c.errors);
        EXPECT_EQ(process.exitCode(), c.code);
        EXPECT_EQ(output.isEmpty(), c.code != 0) << output.toStdString();
    }
    EXPECT_TRUE(
        QDir(world.dir.filePath(QStringLiteral("kestu-antemortem"))).entryList(QDir::Files).isEmpty());
}

// --out never replaces a file SQLite keeps: the host database by any name (a linked folder, a hard
// link), the journal, log and index beside it even before they exist, or another SQLite database
// and its side files.
TEST(RenderCommand, OutNeverReplacesADatabaseOrTheFilesBesideIt) {
    RenderWorld world;
    const QDir dir(world.dir.path());
    ASSERT_TRUE(QFile::link(dir.path(), dir.filePath(QStringLiteral("through"))));
    ASSERT_EQ(::link(QFile::encodeName(dir.filePath(QStringLiteral("host.db"))).constData(),
                     QFile::encodeName(dir.filePath(QStringLiteral("hard.db"))).constData()),
              0);
    ASSERT_TRUE(
        QFile::copy(dir.filePath(QStringLiteral("host.db")), dir.filePath(QStringLiteral("other.db"))));
    const QString today = QDate::currentDate().toString(Qt::ISODate);
    const QString host = QStringLiteral("is the host database or one of its files");
    const QString other = QStringLiteral("is an SQLite database or one of its files");
    const struct {
        const char* out;
        QString message;
    } cases[] = {
        {"host.db-wal", host},     {"host.db-shm", host},         {"host.db-journal", host},
        {"through/host.db", host}, {"through/host.db-wal", host}, {"hard.db", host},
        {"other.db", other},       {"other.db-wal", other},       {"through/other.db-journal", other},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.out);
        QProcess process;
        process.setProcessEnvironment(world.env);
        process.start(world.bin + QStringLiteral("/kestu-antemortem"),
                      {"render", "--db", world.db, "--date", today, "--no-open", "--out",
                       dir.filePath(QString::fromLatin1(c.out))});
        ASSERT_TRUE(process.waitForFinished(120000));
        const QString errors = QString::fromUtf8(process.readAllStandardError());
        EXPECT_EQ(process.exitCode(), 2) << errors.toStdString();
        EXPECT_TRUE(errors.contains(c.message)) << errors.toStdString();
        EXPECT_TRUE(process.readAllStandardOutput().isEmpty());
    }
    for (const char* side :
         {"host.db-wal", "host.db-shm", "host.db-journal", "other.db-wal", "other.db-journal"})
        EXPECT_FALSE(QFileInfo::exists(dir.filePath(QString::fromLatin1(side)))) << side;
    for (const char* database : {"host.db", "other.db"}) {
        QFile file(dir.filePath(QString::fromLatin1(database)));
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        EXPECT_TRUE(file.read(16).startsWith("SQLite format 3")) << database;
    }
}

// --timing names every phase once, in the order the run passes them, in milliseconds: with the
// launcher's clock reading the program's start comes first and the phases add up to no more than
// the launcher saw; without a usable reading there is no start phase. Without --timing nothing is
// said (the convention test of the programs checks that standard error stays empty).
TEST(RenderCommand, TimingNamesEveryPhaseInOrder) {
    RenderWorld world;
    const QString today = QDate::currentDate().toString(Qt::ISODate);
    const QString out = world.dir.filePath(QStringLiteral("timed.pdf"));
    const QStringList phases{"session", "queries", "fonts", "front", "verso", "merge"};
    const struct {
        const char* origin; // nullptr: the launcher's reading; else the variable's text
        bool startShown;
    } cases[] = {{nullptr, true}, {"", false}, {"not a number", false}, {"99999999999999999999", false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.origin ? c.origin : "launcher's reading");
        QProcessEnvironment env = world.env;
        QProcess process;
        const std::int64_t launched = system::PhaseTimer::now();
        env.insert(QStringLiteral("KESTU_TIMING_T0_NS"),
                   c.origin ? QString::fromLatin1(c.origin) : QString::number(launched));
        process.setProcessEnvironment(env);
        process.start(world.bin + QStringLiteral("/kestu-antemortem"),
                      {"render", "--db", world.db, "--date", today, "--no-open", "--out", out, "--timing"});
        ASSERT_TRUE(process.waitForFinished(120000));
        const double wall = double(system::PhaseTimer::now() - launched) / 1e6;
        const QString errors = QString::fromUtf8(process.readAllStandardError());
        ASSERT_EQ(process.exitCode(), 0) << errors.toStdString();
        EXPECT_EQ(QString::fromUtf8(process.readAllStandardOutput()).trimmed(), out);

        QStringList expected = phases;
        if (c.startShown)
            expected.prepend(QStringLiteral("start"));
        QStringList named;
        double sum = 0;
        for (const QString& line : errors.split(u'\n', Qt::SkipEmptyParts)) {
            const QStringList words = line.split(u' ');
            ASSERT_EQ(words.size(), 3) << line.toStdString();
            EXPECT_EQ(words[0], QStringLiteral("timing"));
            bool number = false;
            const double ms = words[2].toDouble(&number);
            EXPECT_TRUE(number && ms >= 0) << line.toStdString();
            named << words[1];
            sum += ms;
        }
        EXPECT_EQ(named, expected);
        EXPECT_LE(sum, wall) << "milliseconds, within the process's life";
    }
    EXPECT_EQ(test::archiveFailures({out}), QString());
}

// Runs of one user at once, as a person clicking twice or two scripts would start them: the three
// file names are shared, so each run waits for the folder and every --out gets its own run's
// document (one with the summary, one without). A full disk fails the run on one line with exit
// code 1 and keeps the previous documents.
TEST(RenderCommand, RunsAtOnceGetTheirOwnDocumentsAndAFullDiskFails) {
    RenderWorld world;
    QTemporaryDir& dir = world.dir;
    const QString& db = world.db;
    const QString& bin = world.bin;
    QProcessEnvironment& env = world.env;
    const QString today = QDate::currentDate().toString(Qt::ISODate);
    const auto start = [&](QProcess& process, bool summary, const QString& out) {
        process.setProcessEnvironment(env);
        QStringList arguments{"render", "--db", db, "--date", today, "--no-open", "--out", out};
        if (summary)
            arguments << QStringLiteral("--summary");
        process.start(bin + QStringLiteral("/kestu-antemortem"), arguments);
    };
    const auto hasSummary = [](const QString& path) {
        const PdfProbe document(path);
        for (int page = 0; page < document.pageCount(); ++page)
            if (document.find(page, QStringLiteral("Resumo")))
                return true;
        return false;
    };
    {
        QProcess first; // installs the component
        start(first, false, dir.filePath(QStringLiteral("first.pdf")));
        ASSERT_TRUE(first.waitForFinished(120000));
        ASSERT_EQ(first.exitCode(), 0) << first.readAllStandardError().toStdString();
    }
    const int pairs = 6;
    int mixed = 0;
    for (int pair = 0; pair < pairs; ++pair) {
        QProcess with, without;
        const QString withOut = dir.filePath(QStringLiteral("with-%1.pdf").arg(pair)),
                      withoutOut = dir.filePath(QStringLiteral("without-%1.pdf").arg(pair));
        start(with, true, withOut);
        start(without, false, withoutOut);
        ASSERT_TRUE(with.waitForFinished(120000) && without.waitForFinished(120000));
        ASSERT_EQ(with.exitCode(), 0) << with.readAllStandardError().toStdString();
        ASSERT_EQ(without.exitCode(), 0) << without.readAllStandardError().toStdString();
        mixed += (!hasSummary(withOut) || hasSummary(withoutOut)) ? 1 : 0;
    }
    EXPECT_EQ(mixed, 0) << "of " << pairs << " pairs, documents holding the other run's pages";
    EXPECT_EQ(test::archiveFailures({dir.filePath(QStringLiteral("first.pdf")),
                                     dir.filePath(QStringLiteral("with-0.pdf")),
                                     dir.filePath(QStringLiteral("without-0.pdf"))}),
              QString());

    // A full disk (a tiny file system of its own for the temporary folder, which needs the
    // administrator to mount): the front page cannot be written.
    if (::geteuid() != 0) {
        std::fprintf(stderr, "note: the full-disk run needs root to mount a small file system\n");
        return;
    }
    const QString out = dir.filePath(QStringLiteral("with-0.pdf"));
    const QByteArray previous = [&] {
        QFile f(out);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }();
    QDir(dir.path()).mkdir(QStringLiteral("small"));
    env.insert(QStringLiteral("XDG_RUNTIME_DIR"), dir.filePath(QStringLiteral("small")));
    QProcess full;
    full.setProcessEnvironment(env);
    full.start(QStringLiteral("unshare"),
               {"-m", "sh", "-c", "mount -t tmpfs -o size=16k,mode=0700 tmpfs \"$1\" && shift && exec \"$@\"",
                "sh", dir.filePath(QStringLiteral("small")), bin + QStringLiteral("/kestu-antemortem"),
                "render", "--db", db, "--date", today, "--no-open", "--summary", "--out", out});
    ASSERT_TRUE(full.waitForFinished(120000));
    const QString said = QString::fromUtf8(full.readAllStandardError());
    EXPECT_EQ(full.exitCode(), 1) << said.toStdString();
    EXPECT_EQ(said.trimmed().count(u'\n'), 0) << said.toStdString();
    EXPECT_TRUE(said.startsWith(QStringLiteral("kestu-antemortem: Cannot write")) &&
                said.contains(QStringLiteral("relatorio.pdf: No space left on device")))
        << said.toStdString();
    EXPECT_TRUE(full.readAllStandardOutput().isEmpty());
    QFile kept(out);
    ASSERT_TRUE(kept.open(QIODevice::ReadOnly));
    EXPECT_TRUE(kept.readAll() == previous) << "the previous document was replaced";
}

} // namespace
