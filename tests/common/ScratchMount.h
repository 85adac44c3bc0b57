#pragma once

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <sys/mount.h>

#include <cerrno>
#include <cstring>

// A small tmpfs of the test's own under a fresh folder, which holds the user's configuration;
// read-only and full are states of this file system that the superuser cannot write past.
class ScratchMount : public ::testing::Test
{
  public:
    void SetUp() override
    {
        ASSERT_EQ(::mount("tmpfs", QFile::encodeName(dir.path()).constData(), "tmpfs", 0,
                          "size=256k,mode=0700"),
                  0)
            << "cannot mount a tmpfs: " << std::strerror(errno);
        mounted = true;
    }
    void TearDown() override
    {
        if (mounted)
            ::umount2(QFile::encodeName(dir.path()).constData(), MNT_DETACH);
    }

    void MakeReadOnly()
    {
        ASSERT_EQ(::mount(nullptr, QFile::encodeName(dir.path()).constData(), nullptr,
                          MS_REMOUNT | MS_RDONLY, nullptr),
                  0)
            << std::strerror(errno);
    }

    void Fill()
    {
        QFile filler(dir.path() + "/filler");
        ASSERT_TRUE(filler.open(QIODevice::WriteOnly));
        const QByteArray block(4096, 'f');
        while (filler.write(block) == block.size() && filler.flush()) {
        }
    }

    void Free() { ASSERT_TRUE(QFile::remove(dir.path() + "/filler")); }

  protected:
    QTemporaryDir dir;
    bool mounted = false;
};
