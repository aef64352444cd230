#include "PreviewCommand.h"

#include "forms/TF_Preview.h"
#include "forms/TF_Print_Form5.h"
#include "platform/ui/Application.h"
#include "programs/CommandLine.h"
#include "programs/Output.h"
#include "programs/qtstart/ImageFile.h"
#include "reports/antemortem/AnteMortemDatasets.h"
#include "reports/antemortem/AnteMortemReports.h"
#include "session/DataModule_Library.h"

#include <QElapsedTimer>
#include <QGuiApplication>
#include <QTimer>
#include <algorithm>
#include <sys/resource.h>

namespace kestu::tools {

namespace {

bool offscreen() {
    return QGuiApplication::platformName() == QLatin1String("offscreen");
}

long peakMemoryKb() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss;
}

// What --timing prints, one "name value" pair a line: the day's queries, the first page on the
// screen (from the call that opens the window until page 1 has been painted, the report's
// production included), showing the last page once all are produced, the page count and the
// process's peak memory.
struct PreviewTiming {
    double queriesMs = 0;
    double firstPageMs = -1;
    double lastPageMs = -1;
    int pages = 0;
    bool snapshotFailed = false; // --snapshot could not be written: the run failed
};

// Once the preview has produced its pages: the page and zoom asked for, then the picture, and the
// window closed, on a display too (a scripted run has nobody to close it). Also the timing of the
// first and the last page.
void driveWhenProduced(const PreviewOptions& o, const QElapsedTimer& clock, PreviewTiming& timing) {
    auto* poll = new QTimer;
    poll->setInterval(0);
    QObject::connect(poll, &QTimer::timeout, [poll, &o, &clock, &timing] {
        forms::TF_Preview* w = forms::F_Preview;
        if (!w || !w->isVisible() || !w->executed())
            return;
        poll->stop();
        poll->deleteLater();
        QWidget* page = w->ppViewer1->viewport();
        page->repaint();
        timing.firstPageMs = clock.nsecsElapsed() / 1e6;
        timing.pages = w->ppViewer1->pageCount();
        // Going from the first page to the last, the best of a few times (the first time also
        // fills the font caches).
        for (int k = 0; k < 5; ++k) {
            w->ppViewer1->firstPage();
            page->repaint();
            QElapsedTimer last;
            last.start();
            w->ppViewer1->lastPage();
            page->repaint();
            const double ms = last.nsecsElapsed() / 1e6;
            timing.lastPageMs = k == 0 ? ms : std::min(timing.lastPageMs, ms);
        }

        w->AdrockComboBox1->setCurrentIndex(o.zoom);
        w->ppViewer1->gotoPage(o.page);
        ui::Application::instance().processMessages();
        if (!o.snapshot.isEmpty()) {
            if (const QString why = cli::savePng(w->grab().toImage(), o.snapshot); !why.isEmpty()) {
                cli::fail(why);
                timing.snapshotFailed = true;
            }
        }
        w->close();
    });
    poll->start();
}

} // namespace

int previewCommand(const PreviewOptions& o) {
    if (offscreen() && o.snapshot.isEmpty() && !o.timing) {
        cli::fail(QStringLiteral("preview needs a display, or --snapshot FILE.png or --timing"));
        return cli::Usage;
    }
    // The session module over --db is Data_Base, which the report's queries run on.
    session::TDataModule_Library module;
    QStringList params = module.Database1.params();
    params.removeIf([](const QString& line) {
        return line.startsWith(QStringLiteral("SERVER NAME="), Qt::CaseInsensitive);
    });
    params.prepend(QStringLiteral("SERVER NAME=") + o.url);
    module.Database1.setParams(params);

    PreviewTiming timing;
    QElapsedTimer clock;
    clock.start();
    reports::antemortem::AnteMortemDatasets data;
    reports::antemortem::AnteMortemReports reports(data);
    const reports::antemortem::AnteMortemParameters parameters{.company = double(o.company), .date = o.date};
    data.open(parameters);
    // Printed from the preview, to a printer or a file, the document bears the title the merged
    // PDF has.
    reports.ppReport1.setTitle(data.documentTitle(parameters));
    timing.queriesMs = clock.nsecsElapsed() / 1e6;
    if (data.Q_Relatorio.eof()) {
        return cli::fail(QStringLiteral("Não existem dados a serem exibidos para a data informada."));
    }

    // Errors of the report while the window shows it reach the application's handler.
    int failures = 0;
    ui::Application::instance().setExceptionHandler([&failures](const std::exception& e) {
        cli::fail(QString::fromUtf8(e.what()));
        ++failures;
    });
    auto* printWindow = ui::Application::instance().createForm<forms::TF_Print_Form5>();
    const bool scripted = !o.snapshot.isEmpty() || o.timing;
    if (scripted)
        driveWhenProduced(o, clock, timing);
    clock.restart();
    printWindow->Preview(nullptr, reports.ppReport1);
    delete printWindow;
    ui::Application::instance().setExceptionHandler(nullptr);
    if (o.timing)
        cli::print(QString::asprintf(
            "queries-ms %.1f\nfirst-page-ms %.1f\nlast-page-ms %.2f\npages %d\npeak-kb %ld\n",
            timing.queriesMs, timing.firstPageMs, timing.lastPageMs, timing.pages, peakMemoryKb()));
    return failures || timing.snapshotFailed ? 1 : 0;
}

} // namespace kestu::tools
