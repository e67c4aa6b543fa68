// A pane's paint at the top and at the end of a text of 1,000,000 lines: the
// cost must follow the rows shown, not the scroll position.

#include <benchmark/benchmark.h>

#include <QScrollBar>

#include "gui_bench_support.h"

namespace {

// Rows in the shared text; scrolling to the bar's maximum puts the last of them on screen.
constexpr int kLines = 1000000;

// Built on the first call and shared by both benchmarks, so the long text is filled in once. The
// window is never deleted: a static object's destructor would run after main's QApplication is
// gone.
CBenchWindow& Window()
{
    static CBenchWindow* window = [] {
        auto* w = new CBenchWindow;
        std::string line;
        for (int i = 0; i < kLines; ++i) {
            line = "line " + std::to_string(i) + " of a long text, with \x93\xfa\x96\x7b\x8c\xea and a tab\there";
            w->pDoc->m_textList.AddTail(line);
        }
        w->pDoc->UpdateAllViews();
        for (int i = 0; i < 5; ++i)
            QApplication::processEvents();
        return w;
    }();
    return *window;
}

// Scrolling and its pending events are done before the timed loop, which then holds only
// repaint(), a paint that is finished when the call returns. The top_row counter shows which row
// was really on top.
void PaintAt(benchmark::State& state, bool atEnd)
{
    CBenchWindow& window = Window();
    CZelmoraView& pane = *window.pText;
    QScrollBar* bar = pane.verticalScrollBar();
    pane.ScrollToPosition(QPoint(0, atEnd ? bar->maximum() : 0));
    QApplication::processEvents();
    for (auto _ : state)
        pane.viewport()->repaint();
    state.counters["top_row"] = static_cast<double>(pane.GetScrollPosition().y() / pane.GetTextMetrics().tmHeight);
}

void BM_PaintAtTop(benchmark::State& state)
{
    PaintAt(state, false);
}
void BM_PaintAtEnd(benchmark::State& state)
{
    PaintAt(state, true);
}

BENCHMARK(BM_PaintAtTop)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_PaintAtEnd)->Unit(benchmark::kMicrosecond);

}  // namespace

int main(int argc, char** argv)
{
    // Must precede the QApplication, which reads QT_QPA_PLATFORM when it is constructed.
    PrepareGuiBenchEnvironment();
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
