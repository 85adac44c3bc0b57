#include "core/CommonRoutines.h"

#include <QNetworkInformation>
#include <gtest/gtest.h>

namespace {

TEST(ConnectionTest, GuardReplacesAndRestoresTheTestBeforeIt)
{
    qint32 flags = 7;
    QByteArray name = "stale";
    for (bool answer : {true, false}) {
        const ScopedConnectionTestForTesting guard([answer] { return answer; });
        EXPECT_EQ(IsConnected(flags, name), answer);
        EXPECT_EQ(IsOnline(), answer);
        EXPECT_EQ(flags, 0);
        EXPECT_EQ(name, "");
        {
            const ScopedConnectionTestForTesting inner([answer] { return !answer; });
            EXPECT_EQ(IsOnline(), !answer);
        }
        EXPECT_EQ(IsOnline(), answer);
    }
    IsConnected(flags, name); // the real test answers either way, without throwing
}

// The system's network monitor is a plugin with libraries under it: the test loads it only
// when asked, so that the start need not.
TEST(ConnectionTest, TheMonitorIsLoadedOnlyWhenAsked)
{
    qint32 flags = 0;
    QByteArray name;
    IsConnected(flags, name);
    EXPECT_EQ(QNetworkInformation::instance(), nullptr);
    LoadConnectionMonitor();
    IsConnected(flags, name); // with or without a monitor the system offers
}

} // namespace
