#include "views/zelmora_gui_doc.h"

#include <QCoreApplication>
#include <QTimer>

#include <gtest/gtest.h>

#include <functional>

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

}  // namespace
