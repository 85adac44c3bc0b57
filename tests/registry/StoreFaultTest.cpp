#include "TextValue.h"
#include "common/ScratchMount.h"
#include "common/TempConfig.h"
#include "registry/RegistryStore.h"
#include "registry/cRegistry.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <fcntl.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <functional>

namespace {

const QByteArray kSection = "Software\\Orvenix\\Zarvane";
const std::pair<QByteArray, QByteArray> kValues[] = {
    {"Flags", "1 10 1 1 100       "},
    {"UpdateSite", "http://updates.example/update.asp?version="},
    {"ProxyAddress", "proxy.example.net"},
};

QByteArray Contents(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("(missing)");
}

// A store holding a few settings, closed again, so that all of it is in the file itself.
void MakeStore(const QString& path)
{
    RegistryStore store(path);
    for (const auto& [name, value] : kValues)
        store.Write(HKEY_CURRENT_USER, kSection, name, {REG_SZ, value});
}

void ExpectStoredValues(const QString& path)
{
    RegistryStore store(path);
    for (const auto& [name, value] : kValues) {
        const auto stored = store.Read(HKEY_CURRENT_USER, kSection, name);
        ASSERT_TRUE(stored) << name.constData();
        EXPECT_EQ(stored->Data, value);
    }
}

// The store's description of why it refuses a file; empty when it opens.
QString Refusal(const QString& path)
{
    try {
        RegistryStore store(path);
    } catch (const StoreError& e) {
        return e.Description;
    }
    return {};
}

cRegistry SettingsKey(const QByteArray& name)
{
    return TextValue(kSection, name);
}

// What a whole settings save raises, as the program's save runs it: one transaction.
QString SaveFailure(const QByteArray& largeValue)
{
    try {
        StoreTransaction transaction;
        for (const auto& [name, value] : kValues)
            SettingsKey(name).setValue(value + largeValue);
        transaction.Commit();
    } catch (const ProgramError& e) {
        EXPECT_EQ(e.Number, 26001);
        return e.Description;
    }
    return {};
}

void FlipLastByteOf(QByteArray& bytes, const QByteArray& text, bool firstCopy)
{
    const qsizetype at = firstCopy ? bytes.indexOf(text) : bytes.lastIndexOf(text);
    ASSERT_GE(at, 0);
    bytes[at + text.size() - 1] = char(bytes[at + text.size() - 1] ^ 0x01);
}

TEST(StoreFaultTest, DamagedStoreIsRefusedAndLeftAsItWas)
{
    struct Case
    {
        const char* what;
        std::function<void(QByteArray&)> damage;
    } cases[] = {
        {"cut by one byte", [](QByteArray& b) { b.chop(1); }},
        {"a value name flipped in the table",
         [](QByteArray& b) { FlipLastByteOf(b, "ProxyAddress", true); }},
        {"a value name flipped in the index",
         [](QByteArray& b) { FlipLastByteOf(b, "ProxyAddress", false); }},
    };
    for (const Case& c : cases) {
        TempConfig config;
        const QString path = RegistryStore::DefaultPath();
        MakeStore(path);
        QByteArray bytes = Contents(path);
        c.damage(bytes);
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(bytes);
        file.close();

        const QString refusal = Refusal(path);
        EXPECT_TRUE(refusal.contains(path) && refusal.contains("damaged"))
            << c.what << ": " << refusal.toStdString();
        EXPECT_EQ(Contents(path), bytes) << c.what;
        EXPECT_FALSE(QFile::exists(path + "-wal")) << c.what;
    }
}

TEST(StoreFaultTest, SymbolicLinkIsRefusedAndItsTargetLeftAlone)
{
    TempConfig config;
    const QString path = RegistryStore::DefaultPath();
    const QString target = config.path() + "/elsewhere.db";
    MakeStore(target);
    const QByteArray before = Contents(target);
    ASSERT_TRUE(QDir().mkpath(QFileInfo(path).absolutePath()));
    ASSERT_TRUE(QFile::link(target, path));

    const QString refusal = Refusal(path);
    EXPECT_TRUE(refusal.contains(path) && refusal.contains("symbolic link"))
        << refusal.toStdString();
    EXPECT_EQ(Contents(target), before);
    EXPECT_TRUE(QFileInfo(path).isSymLink());
    EXPECT_FALSE(QFile::exists(path + "-wal"));
}

TEST(StoreFaultTest, WideModeIsNarrowedAndTheSettingsKept)
{
    TempConfig config;
    const QString path = RegistryStore::DefaultPath();
    MakeStore(path);
    const QByteArray before = Contents(path);
    ASSERT_EQ(::chmod(QFile::encodeName(path).constData(), 0644), 0);

    ExpectStoredValues(path);
    struct stat info = {};
    ASSERT_EQ(::stat(QFile::encodeName(path).constData(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0600u);
    EXPECT_EQ(Contents(path), before);
}

TEST(StoreFaultTest, FailedOpensLeaveNoDescriptorOpen)
{
    TempConfig config;
    const QString path = RegistryStore::DefaultPath();
    {
        RegistryStore store(path);
    }
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(QFile::encodeName(path).constData(), &db), SQLITE_OK);
    sqlite3_exec(db, "PRAGMA user_version=99", nullptr, nullptr, nullptr);
    sqlite3_close(db);

    const auto openDescriptors = [] { return QDir("/proc/self/fd").entryList(QDir::Files).size(); };
    const auto before = openDescriptors();
    for (int i = 0; i < 50; ++i)
        EXPECT_TRUE(Refusal(path).contains("newer version"));
    EXPECT_EQ(openDescriptors(), before);
}

TEST_F(ScratchMount, ReadOnlyOrFullAtStartIsNamedAsSuch)
{
    struct Case
    {
        const char* what;
        bool storeExists;
        void (ScratchMount::*fault)();
        const char* reason;
    } cases[] = {
        {"read-only, no store yet", false, &ScratchMount::MakeReadOnly,
         "the file or its folder is read-only"},
        {"read-only store", true, &ScratchMount::MakeReadOnly,
         "the file or its folder is read-only"},
        {"full disk, no store yet", false, &ScratchMount::Fill, "the disk is full"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TearDown();
        SetUp();
        const QString path = dir.path() + "/zarvane/store.db";
        if (c.storeExists)
            MakeStore(path);
        const QByteArray before = Contents(path);
        (this->*c.fault)();

        const QString refusal = Refusal(path);
        EXPECT_TRUE(refusal.contains(path) && refusal.contains(c.reason)) << refusal.toStdString();
        EXPECT_EQ(Contents(path), before);
    }
}

TEST_F(ScratchMount, SaveOnAFullDiskNamesItAndKeepsTheStore)
{
    const QByteArray previous = qgetenv("XDG_CONFIG_HOME");
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(dir.path()));
    const QString path = RegistryStore::DefaultPath();
    MakeStore(path);
    const QByteArray before = Contents(path);
    Fill();

    const QString failure = SaveFailure(QByteArray(64 * 1024, 'x'));
    EXPECT_TRUE(failure.contains(path) && failure.contains("the disk is full"))
        << failure.toStdString();
    EXPECT_EQ(Contents(path), before);
    Free();
    ExpectStoredValues(path);
    qputenv("XDG_CONFIG_HOME", previous);
}

// Another process holding the store's write lock, until the test lets it go.
class LockHolder
{
  public:
    explicit LockHolder(const QString& path)
    {
        int ready[2], release[2];
        if (::pipe(ready) != 0 || ::pipe(release) != 0)
            return;
        pid_ = ::fork();
        if (pid_ == 0) {
            ::close(ready[0]);
            ::close(release[1]);
            sqlite3* db = nullptr;
            char done = 0;
            // In WAL mode the lock is taken at the first write, not at BEGIN.
            const bool held = sqlite3_open(QFile::encodeName(path).constData(), &db) == SQLITE_OK &&
                              sqlite3_exec(db, "BEGIN EXCLUSIVE; DELETE FROM vals;", nullptr,
                                           nullptr, nullptr) == SQLITE_OK;
            [[maybe_unused]] auto written = ::write(ready[1], held ? "1" : "0", 1);
            [[maybe_unused]] auto read = ::read(release[0], &done, 1);
            sqlite3_exec(db, "ROLLBACK", nullptr, nullptr, nullptr);
            sqlite3_close(db);
            ::_exit(0);
        }
        ::close(ready[1]);
        ::close(release[0]);
        release_ = release[1];
        char answer = 0;
        held_ = ::read(ready[0], &answer, 1) == 1 && answer == '1';
        ::close(ready[0]);
    }
    ~LockHolder()
    {
        ::close(release_);
        if (pid_ > 0)
            ::waitpid(pid_, nullptr, 0);
    }
    bool held() const { return held_; }

  private:
    pid_t pid_ = -1;
    int release_ = -1;
    bool held_ = false;
};

// A whole save fails at its start; a single value write names the value and the cause.
TEST(StoreFaultTest, WritesWhileAnotherProcessHoldsTheLockNameItAndKeepTheStore)
{
    TempConfig config;
    const QString path = RegistryStore::DefaultPath();
    MakeStore(path);
    {
        LockHolder other(path);
        ASSERT_TRUE(other.held()) << "the helper process could not lock the store";
        const QString save = SaveFailure("changed");
        EXPECT_TRUE(save.contains(path) && save.contains("another program holds its write lock"))
            << save.toStdString();
        const QString value = [&] {
            try {
                SettingsKey("ProxyAddress").setValue("changed");
            } catch (const ProgramError& e) {
                return e.Description;
            }
            return QString();
        }();
        EXPECT_TRUE(value.startsWith("Failed to set registry value Key: '-2147483647'"))
            << value.toStdString();
        EXPECT_TRUE(value.contains(path) && value.contains("another program holds its write lock"))
            << value.toStdString();
    }
    ExpectStoredValues(path);
}

} // namespace
