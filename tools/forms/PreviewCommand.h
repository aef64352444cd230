#pragma once

// kestu-forms preview: the ante-mortem front page of one day in the preview window, for real, so a
// person can page through it on the screen.
//
//   kestu-forms preview --db URL --date YYYY-MM-DD [--company N]
//                       [--page N] [--zoom ITEM] [--snapshot FILE.png] [--timing]
//
// Once the pages are produced, the page asked for (--page, default 1) is shown at the zoom list's
// item (--zoom, 0 to 8, default 0 "Largura da Página"); --snapshot photographs the window then
// and closes it. --timing prints, on standard output, what the preview cost: the day's queries,
// the first page on the screen, going from the first to the last page (best of five), the page count and the
// peak memory. Without a display nobody could close the window, so offscreen it needs --snapshot or --timing
// (and closes by itself).

#include <QDate>
#include <QString>

namespace kestu::tools {

struct PreviewOptions {
    QString url;     // the host database
    QDate date;      // the slaughter date
    int company = 0; // 0 = all companies
    int page = 1;
    int zoom = 0;
    QString snapshot;
    bool timing = false;
};

// Runs the preview; returns the program's exit code (0 shown, 1 no data or a failure, 2 a usage
// error). Messages go to standard error.
int previewCommand(const PreviewOptions& options);

} // namespace kestu::tools
