#pragma once

#include "core/Settings.h"
#include "registry/cRegistry.h"
#include "tools/SettingsTool.h"

#include <QBuffer>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

// A profile of its own: the store, the autostart entry and the program's lock.
class Profile : public ::testing::Test
{
  protected:
    void SetUp() override
    {
        ASSERT_TRUE(config_.isValid() && runtime_.isValid());
        qputenv("XDG_CONFIG_HOME", QFile::encodeName(config_.path()));
        qputenv("XDG_RUNTIME_DIR", QFile::encodeName(runtime_.path()));
    }

    int Run(QList<QByteArray> arguments, const QByteArray& input = {})
    {
        out_.clear();
        err_.clear();
        QBuffer in;
        in.setData(input);
        in.open(QIODevice::ReadOnly);
        return RunSettingsTool(arguments, in, &out_, &err_);
    }

    // The stored bytes, as the store holds them.
    QByteArray Raw(const QByteArray& name)
    {
        cRegistry registry = OpenSettingsKey();
        registry.setValueKey(name);
        return registry.Value();
    }

    QTemporaryDir config_;
    QTemporaryDir runtime_;
    QByteArray out_;
    QByteArray err_;
};
