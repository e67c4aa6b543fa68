// Opens a text in a document window and paints its first screen; prints the
// time that took and the process's peak memory before and after, for the
// scripts to compare with `wc -l` and the file's size; then the time until
// every row of the text is known; then how long a stop
// asked during a second load of it takes to end that load.
// Usage: bench_open_text FILE

#include <cstdio>
#include <fstream>
#include <string>
#include <string_view>

#include <QTimer>

#include "gui_bench_support.h"

namespace {

// The process's private memory now (KiB): the pages no other process maps.
// With `prefix` "Private_Dirty" only the pages it wrote: the rest are clean
// pages of libraries and fonts, private or not as other processes happen to
// map them at the time.
long PrivateKiB(std::string_view prefix = "Private_")
{
    std::ifstream in("/proc/self/smaps_rollup");
    std::string key;
    long total = 0;
    long value = 0;
    while (in >> key) {
        if (key.starts_with(prefix) && in >> value)
            total += value;
    }
    return total;
}

}  // namespace

int main(int argc, char** argv)
{
    PrepareGuiBenchEnvironment();
    QApplication app(argc, argv);
    if (argc != 2) {
        std::fprintf(stderr, "usage: bench_open_text FILE\n");
        return 2;
    }
    CBenchWindow window;
    const long before = PeakRssKiB();
    const long privateBefore = PrivateKiB();
    const long writtenBefore = PrivateKiB("Private_Dirty");
    QElapsedTimer clock;
    clock.start();
    if (!window.pDoc->LoadTextFile(argv[1])) {
        std::fprintf(stderr, "bench_open_text: cannot open %s\n", argv[1]);
        return 2;
    }
    const double loadMs = static_cast<double>(clock.nsecsElapsed()) / 1e6;
    window.pDoc->UpdateAllViews();
    const double updateMs = static_cast<double>(clock.nsecsElapsed()) / 1e6;
    window.pText->viewport()->repaint();
    const double ms = static_cast<double>(clock.nsecsElapsed()) / 1e6;
    std::printf("lines %zu\nopen_and_paint_ms %.1f\nload_ms %.1f\nupdate_ms %.1f\npaint_ms %.1f\n"
                "peak_rss_before_kib %ld\npeak_rss_kib %ld\nprivate_before_kib %ld\nprivate_kib %ld\n",
                window.pDoc->m_textList.GetCount(), ms, loadMs, updateMs - loadMs, ms - updateMs, before,
                PeakRssKiB(), privateBefore, PrivateKiB());

    std::printf("written_before_kib %ld\nwritten_kib %ld\n", writtenBefore, PrivateKiB("Private_Dirty"));

    // A wrapped text's rows go on being measured from the event loop after
    // the first paint: until every row is known.
    while (window.pText->IsMeasuringRows())
        QApplication::processEvents();
    std::printf("all_rows_ms %.1f\nprivate_all_rows_kib %ld\nwritten_all_rows_kib %ld\n",
                static_cast<double>(clock.nsecsElapsed()) / 1e6, PrivateKiB(), PrivateKiB("Private_Dirty"));

    // The same text again, stopped from the event loop a quarter into the
    // first load's time, as Esc or a close stops it: from the stop asked to
    // the load returned.
    QElapsedTimer stopClock;
    QTimer::singleShot(static_cast<int>(loadMs / 4), [&] {
        stopClock.start();
        window.pDoc->StopTextLoad();
    });
    window.pDoc->LoadTextFile(argv[1]);
    const double stopMs = stopClock.isValid() ? static_cast<double>(stopClock.nsecsElapsed()) / 1e6 : -1.0;
    std::printf("stop_ms %.1f\nlines_kept_after_stop %zu\n", stopMs, window.pDoc->m_textList.GetCount());
    return 0;
}
