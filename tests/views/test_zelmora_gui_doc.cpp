#include "views/zelmora_gui_doc.h"

#include <QCoreApplication>
#include <QTimer>

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <thread>

namespace {

struct CCountingView : IDocView {
    void OnUpdate() override
    {
        ++m_nUpdates;
        if (m_onUpdate)
            m_onUpdate();
    }
    int m_nUpdates = 0;
    std::function<void()> m_onUpdate;
};

TEST(ZelmoraGuiDocTest, UpdateAllViewsReachesAttachedViewsOnly)
{
    CZelmoraGuiDoc doc;
    CCountingView first, second, third;
    doc.AddView(&first);
    doc.AddView(&second);
    doc.AddView(&third);
    // A view that closes another one while updating: the closed one is not called.
    first.m_onUpdate = [&] { doc.RemoveView(&second); };
    doc.UpdateAllViews();
    EXPECT_EQ(first.m_nUpdates, 1);
    EXPECT_EQ(second.m_nUpdates, 0);
    EXPECT_EQ(third.m_nUpdates, 1);
    doc.RemoveView(&third);
    doc.UpdateAllViews();
    EXPECT_EQ(first.m_nUpdates, 2);
    EXPECT_EQ(third.m_nUpdates, 1);
}

TEST(ZelmoraGuiDocTest, PumpRunsTheEventLoopOnlyOnceItsIntervalHasPassed)
{
    CZelmoraGuiDoc doc;
    int delivered = 0;
    QTimer::singleShot(0, [&] { ++delivered; });
    doc.SetPumpInterval(3600 * 1000);
    doc.PumpOneMessage();
    EXPECT_EQ(delivered, 0);
    doc.SetPumpInterval(0);
    doc.PumpOneMessage();
    EXPECT_EQ(delivered, 1);
}

// The interval counts from the event loop's last turn, wherever it took
// place: a lookup started by a click (a turn) does not run the loop at its
// first record, however long ago this document last pumped.
TEST(ZelmoraGuiDocTest, PumpCountsTheIntervalFromTheEventLoopsLastTurn)
{
    CZelmoraGuiDoc doc;
    doc.SetPumpInterval(400);
    int delivered = 0;
    // Nothing ran the loop for longer than the interval: the pump runs it.
    std::this_thread::sleep_for(std::chrono::milliseconds(450));
    QTimer::singleShot(0, [&] { ++delivered; });
    for (int i = 0; i < 32; ++i)  // the pump reads the clock every few calls
        doc.PumpOneMessage();
    EXPECT_EQ(delivered, 1);

    // The loop turned outside the pump, after a long quiet spell of the
    // document's: its next pump waits.
    std::this_thread::sleep_for(std::chrono::milliseconds(450));
    QCoreApplication::processEvents();
    QTimer::singleShot(0, [&] { ++delivered; });
    for (int i = 0; i < 32; ++i)
        doc.PumpOneMessage();
    EXPECT_EQ(delivered, 1);
    QCoreApplication::processEvents();
    EXPECT_EQ(delivered, 2);
}

}  // namespace
