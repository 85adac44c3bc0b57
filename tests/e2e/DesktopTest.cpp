#include "Desktop.h"
#include "NewsSite.h"
#include "ZarvaneProcess.h"
#include "ZarvaneProfile.h"

#include <gtest/gtest.h>

using namespace std::chrono_literals;

namespace {

TEST(E2eDesktop, TickerIsADock)
{
    NewsSite site;
    ZarvaneProfile profile;
    ASSERT_TRUE(profile.Seed({{"UpdateSite", QString::fromLatin1(site.UpdateSite())}}));
    ZarvaneProcess zarvane(profile);
    ASSERT_TRUE(zarvane.Start());
    const quint32 ticker = zarvane.WaitForTickerWindow(20s);
    ASSERT_NE(ticker, 0u) << zarvane.Output().constData();
}

} // namespace
