// The program's pictures without image-format plugins. A test binary of its own: nothing else in
// the process may have loaded a plugin before.
#include "ticker/PngImage.h"
#include "ticker/PropertyBag.h"
#include "ticker/Ticker.h"

#include <QFile>
#include <gtest/gtest.h>

namespace {

int ImagePluginsMapped()
{
    QFile maps(QStringLiteral("/proc/self/maps"));
    if (!maps.open(QIODevice::ReadOnly))
        return -1;
    return int(maps.readAll().count("/imageformats/"));
}

TEST(PngImageTest, TheProgramsPicturesLoadNoImagePlugin)
{
    EXPECT_EQ(Ticker::BuiltInPicture().size(), QSize(32, 32));
    EXPECT_EQ(PngImage(QStringLiteral(":/zarvane/icon96.png")).size(), QSize(96, 96));
    QFile icon(QStringLiteral(":/zarvane/icon32.png"));
    ASSERT_TRUE(icon.open(QIODevice::ReadOnly));
    EXPECT_EQ(PngImage(icon.readAll()).size(), QSize(32, 32));
    const PropertyBag bag =
        PropertyBag::FromFile(QStringLiteral(":/zarvane/frmTicker.Ticker1.props"));
    EXPECT_EQ(bag.ReadProperty(QStringLiteral("Picture"), QVariant()).value<QPixmap>().size(),
              QSize(32, 32));
    // What is not PNG is no picture, whatever it is.
    QByteArray gif("GIF89a\x01\x00\x01\x00\x00\x00\x00;", 14);
    EXPECT_TRUE(PngImage(gif).isNull());
    EXPECT_TRUE(PngImage(QStringLiteral(":/no/such.png")).isNull());
    EXPECT_EQ(ImagePluginsMapped(), 0);
}

} // namespace
