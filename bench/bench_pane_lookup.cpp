// Double-clicks on words of a text in the text pane, timed from the click to
// the result pane painted, with the event loop's latency while the lookup
// runs. Usage: bench_pane_lookup TEXT RUNS WORD...
// (the index directory is the profile's Index/Dir).

#include <QKeyEvent>
#include <QTest>
#include <QTimer>

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "gui_bench_support.h"
#include "ui/user_feedback.h"
#include "views/row_layout.h"
#include "words/char_class.h"

namespace {

class CSilentFeedback : public IUserFeedback {
public:
    void Beep() override { ++m_nBeeps; }
    void ShowMessage(const QString& text, EMessageIcon) override
    {
        std::fprintf(stderr, "message: %s\n", text.toUtf8().constData());
    }
    int m_nBeeps = 0;
};

// Counts paints and the delay of posted key presses (the pane passes keys on).
class CEventProbe : public QObject {
public:
    bool eventFilter(QObject*, QEvent* event) override
    {
        if (event->type() == QEvent::Paint)
            ++m_nPaints;
        if (event->type() == QEvent::KeyPress) {
            ++m_nInputs;
            m_nMaxInputDelayMs = std::max(m_nMaxInputDelayMs, m_clock.elapsed() - m_nPostedAtMs);
        }
        return false;
    }
    QElapsedTimer m_clock;
    qint64 m_nPostedAtMs = 0;
    qint64 m_nMaxInputDelayMs = 0;
    int m_nPaints = 0;
    int m_nInputs = 0;
};

struct CWordPlace {
    std::size_t row = 0;
    int byte = -1;
};

// The first whole-word occurrence of `word` in the text.
CWordPlace FindWord(const CSortedStringList& list, const std::string& word)
{
    std::size_t row = 0;
    for (const std::string_view line : list) {
        for (std::size_t p = line.find(word); p != std::string_view::npos; p = line.find(word, p + 1)) {
            const bool leftOk = p == 0 || !IsAlnum(static_cast<unsigned char>(line[p - 1]));
            const std::size_t end = p + word.size();
            const bool rightOk = end >= line.size() || !IsAlnum(static_cast<unsigned char>(line[end]));
            if (leftOk && rightOk)
                return {row, static_cast<int>(p)};
        }
        ++row;
    }
    return {};
}

// The client point over the first byte of the word, with the pane scrolled
// so that its row is the top one.
QPoint PointOver(CZelmoraView& pane, const CWordPlace& place)
{
    const int h = pane.GetTextMetrics().tmHeight;
    pane.ScrollToPosition(QPoint(0, static_cast<int>(place.row) * h));
    CSortedStringList& list = pane.GetDocument()->m_textList;
    const CRowLayout layout(list.GetAt(list.FindIndex(place.row)), false, *pane.GetDisplayFont(), pane.viewport(),
                            pane.GetTextMetrics().tmAveCharWidth);
    for (const CRowRun& run : layout.Runs()) {
        if (place.byte < run.nBegin || place.byte >= run.nEnd || run.bCell)
            continue;
        int unit = 0;
        while (unit < static_cast<int>(run.offsets.size()) && run.offsets[unit] < place.byte)
            ++unit;
        const int x = run.XOfUnit(unit) + 1;
        return QPoint(x, static_cast<int>(place.row) * h + 1 + h / 2 - pane.GetScrollPosition().y());
    }
    return QPoint(1, 1 + h / 2);
}

double Median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return values.empty() ? 0.0 : values[values.size() / 2];
}

}  // namespace

int main(int argc, char** argv)
{
    PrepareGuiBenchEnvironment();
    QApplication app(argc, argv);
    if (argc < 4) {
        std::fprintf(stderr, "usage: bench_pane_lookup TEXT RUNS WORD...\n");
        return 2;
    }
    CSilentFeedback feedback;
    SetUserFeedback(&feedback);
    CBenchWindow window;
    if (!window.pDoc->LoadTextFile(argv[1])) {
        std::fprintf(stderr, "bench_pane_lookup: cannot open %s\n", argv[1]);
        return 2;
    }
    window.pDoc->UpdateAllViews();
    for (int i = 0; i < 5; ++i)
        QApplication::processEvents();
    const int runs = std::max(1, std::atoi(argv[2]));

    CEventProbe probe;
    window.pResult->viewport()->installEventFilter(&probe);
    window.pText->viewport()->installEventFilter(&probe);
    probe.m_clock.start();
    // Input arriving every 2 ms while a lookup runs.
    QTimer input;
    input.setInterval(2);
    QObject::connect(&input, &QTimer::timeout, [&] {
        probe.m_nPostedAtMs = probe.m_clock.elapsed();
        QCoreApplication::postEvent(window.pText->viewport(),
                                    new QKeyEvent(QEvent::KeyPress, Qt::Key_Shift, Qt::NoModifier));
    });

    // Every turn of the event loop fires a zero-interval timer: the longest
    // time between two turns during a lookup (the click and the painted
    // results count as turns) is how long the window went without handling
    // input or repaints.
    std::vector<qint64> turns;
    bool recording = false;
    QTimer turn;
    turn.setInterval(0);
    QObject::connect(&turn, &QTimer::timeout, [&] {
        if (recording)
            turns.push_back(probe.m_clock.nsecsElapsed());
    });
    turn.start();

    std::printf("%-12s %7s %9s %9s %8s %9s %12s %7s %11s\n", "word", "lines", "median_ms", "max_ms", "paints",
                "inputs", "input_lag_ms", "turns", "max_gap_ms");
    for (int w = 3; w < argc; ++w) {
        const std::string word = argv[w];
        const CWordPlace place = FindWord(window.pDoc->m_textList, word);
        if (place.byte < 0) {
            std::printf("%-12s not in the text\n", word.c_str());
            continue;
        }
        std::vector<double> times;
        int paints = 0, inputs = 0;
        std::size_t turnCount = 0;
        qint64 lag = 0, maxGap = 0;
        for (int r = 0; r < runs; ++r) {
            const QPoint point = PointOver(*window.pText, place);
            QApplication::processEvents();
            probe.m_nPaints = probe.m_nInputs = 0;
            probe.m_nMaxInputDelayMs = 0;
            input.start();
            turns.clear();
            turns.push_back(probe.m_clock.nsecsElapsed());
            recording = true;
            QElapsedTimer clock;
            clock.start();
            QTest::mouseDClick(window.pText->viewport(), Qt::LeftButton, Qt::NoModifier, point);
            window.pResult->viewport()->repaint();
            times.push_back(static_cast<double>(clock.nsecsElapsed()) / 1e6);
            recording = false;
            turns.push_back(probe.m_clock.nsecsElapsed());
            input.stop();
            for (std::size_t t = 1; t < turns.size(); ++t)
                maxGap = std::max(maxGap, turns[t] - turns[t - 1]);
            turnCount = std::max(turnCount, turns.size() - 2);
            paints = std::max(paints, probe.m_nPaints);
            inputs = std::max(inputs, probe.m_nInputs);
            lag = std::max(lag, probe.m_nMaxInputDelayMs);
        }
        std::printf("%-12s %7zu %9.2f %9.2f %8d %9d %12lld %7zu %11.2f\n", word.c_str(),
                    window.pDoc->m_resultList.GetCount(), Median(times), *std::max_element(times.begin(), times.end()),
                    paints, inputs, static_cast<long long>(lag), turnCount, static_cast<double>(maxGap) / 1e6);
    }
    SetUserFeedback(nullptr);
    return 0;
}
