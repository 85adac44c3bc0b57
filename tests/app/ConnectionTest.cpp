#include "app/CommonRoutines.h"

#include <gtest/gtest.h>

namespace {

TEST(ConnectionTest, SeamReplacesAndRestoresTheRealTest)
{
    qint32 flags = 7;
    QByteArray name = "stale";
    for (bool answer : {true, false}) {
        SetConnectionTestForTesting([answer] { return answer; });
        EXPECT_EQ(IsConnected(flags, name), answer);
        EXPECT_EQ(flags, 0);
        EXPECT_EQ(name, "");
    }
    SetConnectionTestForTesting(nullptr);
    IsConnected(flags, name); // the real test answers either way, without throwing
}

} // namespace
