#include "update/UpdateQuery.h"

#include "core/Settings.h"

#include <gtest/gtest.h>

namespace {

TEST(UpdateQuery, VersionDigitsThenTrimmedFields)
{
    Settings settings;
    settings.DefinitionsVersion = " 1.07 ";
    settings.DistributionCode = "ACME      ";
    settings.InstallationNumberK = "0123456780";
    settings.InstallationNumberS = "8765432100";
    EXPECT_EQ(BuildUpdateQuery(settings), "100&v=1.07&a=ACME&k=0123456780&s=8765432100");

    // Each field loses the blanks around it, one at a time, so none can keep them unseen.
    QByteArray Settings::*const fields[] = {
        &Settings::DefinitionsVersion, &Settings::DistributionCode, &Settings::InstallationNumberK,
        &Settings::InstallationNumberS};
    for (QByteArray Settings::*field : fields) {
        Settings padded = settings;
        padded.*field = " \t" + (settings.*field).trimmed() + "  ";
        EXPECT_EQ(BuildUpdateQuery(padded), BuildUpdateQuery(settings))
            << (padded.*field).constData();
    }
}

TEST(UpdateQuery, DefaultDistributionCode)
{
    Settings settings;
    settings.InstallationNumberK = settings.InstallationNumberS = "1111111111";
    EXPECT_EQ(BuildUpdateQuery(settings), "100&v=100&a=100&k=1111111111&s=1111111111");
}

TEST(UpdateQuery, AddressIsTheTrimmedSiteFollowedByTheQuery)
{
    Settings settings;
    settings.UpdateSite = "  http://h/update.asp?version= ";
    EXPECT_EQ(UpdateRequestAddress(settings),
              "http://h/update.asp?version=" + BuildUpdateQuery(settings));
}

} // namespace
