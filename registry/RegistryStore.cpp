#include "registry/RegistryStore.h"

#include "platform/ProgramError.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>

#include <sqlite3.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <map>

namespace {

const QString kSource = QStringLiteral("Zarvane.cRegistry");
QString ReadOnlyReason()
{
    return QCoreApplication::translate("ProgramError", "the file or its folder is read-only");
}
const QString kDiskFull = QStringLiteral("the disk is full");
const QString kLocked = QStringLiteral("another program holds its write lock");

QString ErrnoReason(int error)
{
    switch (error) {
    case EROFS:
    case EACCES:
    case EPERM:
        return ReadOnlyReason();
    case ENOSPC:
    case EDQUOT:
        return kDiskFull;
    default:
        return QString::fromLocal8Bit(std::strerror(error));
    }
}

// The cause of the connection's last failure in the words a user can act on.
QString DatabaseReason(sqlite3* db)
{
    switch (sqlite3_errcode(db)) {
    case SQLITE_READONLY:
        return ReadOnlyReason();
    case SQLITE_FULL:
        return kDiskFull;
    case SQLITE_BUSY:
    case SQLITE_LOCKED:
        return kLocked;
    case SQLITE_CORRUPT:
    case SQLITE_NOTADB:
        return QStringLiteral("it is damaged");
    case SQLITE_IOERR:
    case SQLITE_CANTOPEN:
        if (const int error = sqlite3_system_errno(db); error != 0 && error != ENOENT)
            return ErrnoReason(error);
        break;
    default:
        break;
    }
    return QString::fromUtf8(sqlite3_errmsg(db));
}

QByteArray ParentOf(const QByteArray& path)
{
    const int cut = path.lastIndexOf('\\');
    return cut < 0 ? QByteArray() : path.left(cut);
}

class Statement
{
  public:
    Statement(sqlite3* db, const char* sql) : db_(db)
    {
        if (sqlite3_prepare_v2(db, sql, -1, &stmt_, nullptr) != SQLITE_OK)
            stmt_ = nullptr;
    }
    ~Statement() { sqlite3_finalize(stmt_); }
    bool ok() const { return stmt_ != nullptr; }
    Statement& bind(int i, qint32 v)
    {
        sqlite3_bind_int(stmt_, i, v);
        return *this;
    }
    Statement& bindText(int i, const QByteArray& v)
    {
        sqlite3_bind_text(stmt_, i, v.constData(), int(v.size()), SQLITE_TRANSIENT);
        return *this;
    }
    Statement& bindBlob(int i, const QByteArray& v)
    {
        sqlite3_bind_blob(stmt_, i, v.constData(), int(v.size()), SQLITE_TRANSIENT);
        return *this;
    }
    int step() { return sqlite3_step(stmt_); }
    QByteArray column(int i) const
    {
        const auto* data = static_cast<const char*>(sqlite3_column_blob(stmt_, i));
        return QByteArray(data, sqlite3_column_bytes(stmt_, i));
    }
    qint32 columnInt(int i) const { return sqlite3_column_int(stmt_, i); }

  private:
    sqlite3* db_;
    sqlite3_stmt* stmt_ = nullptr;
};

} // namespace

QByteArray NormalizeKeyPath(QByteArray path)
{
    while (path.startsWith('\\'))
        path.remove(0, 1);
    while (path.endsWith('\\'))
        path.chop(1);
    return path;
}

QString RegistryStore::DefaultPath()
{
    QString config = qEnvironmentVariable("XDG_CONFIG_HOME");
    if (config.isEmpty() || !QDir::isAbsolutePath(config))
        config = QDir::homePath() + QStringLiteral("/.config");
    return config + QStringLiteral("/zarvane/store.db");
}

RegistryStore& RegistryStore::Current()
{
    static std::map<QString, std::unique_ptr<RegistryStore>> stores;
    const QString path = DefaultPath();
    auto found = stores.find(path);
    if (found == stores.end())
        found = stores.emplace(path, std::make_unique<RegistryStore>(path)).first;
    return *found->second;
}

StoreError::StoreError(const QString& description) : ProgramError(26001, kSource, description) {}

void RegistryStore::CloseDatabase::operator()(sqlite3* db) const
{
    sqlite3_close_v2(db);
}

RegistryStore::RegistryStore(const QString& path) : path_(path)
{
    CheckFiles();
    const bool created = CreateMissingFile();
    try {
        Open();
    } catch (const StoreError&) {
        // A store that could not be set up is not left behind as an empty file.
        db_.reset();
        if (created)
            ::unlink(QFile::encodeName(path).constData());
        throw;
    }
}

void RegistryStore::Open()
{
    sqlite3* db = nullptr;
    const int opened = sqlite3_open_v2(
        QFile::encodeName(path_).constData(), &db,
        SQLITE_OPEN_READWRITE | SQLITE_OPEN_FULLMUTEX | SQLITE_OPEN_NOFOLLOW, nullptr);
    db_.reset(db);
    if (opened != SQLITE_OK)
        FailLast();
    // SQLite falls back to reading only where it cannot write; settings it could not save are
    // refused now rather than lost at exit.
    if (sqlite3_db_readonly(db_.get(), "main") == 1)
        Fail(ReadOnlyReason());
    sqlite3_busy_timeout(db_.get(), 10000);

    // Look before writing anything: a file that is not ours stays as it is.
    const int found = ReadSchemaVersion();
    if (found > kSchemaVersion)
        Fail(QCoreApplication::translate("ProgramError",
                                         "it was written by a newer version of Zarvane"));
    if (found > 0)
        CheckIntegrity();
    Exec("PRAGMA journal_mode=WAL");
    Exec("PRAGMA synchronous=FULL");
    if (found == 0) {
        StoreTransaction transaction(*this);
        Exec("CREATE TABLE IF NOT EXISTS keys(root INTEGER NOT NULL, path TEXT COLLATE NOCASE NOT "
             "NULL,"
             " parent TEXT COLLATE NOCASE NOT NULL, PRIMARY KEY(root, path))");
        Exec("CREATE TABLE IF NOT EXISTS vals(root INTEGER NOT NULL, path TEXT COLLATE NOCASE NOT "
             "NULL,"
             " name TEXT COLLATE NOCASE NOT NULL, type INTEGER NOT NULL, data BLOB NOT NULL,"
             " PRIMARY KEY(root, path, name))");
        Exec("PRAGMA user_version=1");
        transaction.Commit();
    }
}

RegistryStore::~RegistryStore() = default;

void RegistryStore::CheckFiles() const
{
    // The journal files hold the same settings as the store itself.
    for (const char* suffix : {"", "-wal", "-shm"}) {
        const QByteArray native = QFile::encodeName(path_) + suffix;
        const int fd = ::open(native.constData(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
        if (fd < 0) {
            if (errno == ENOENT)
                continue;
            Fail(errno == ELOOP
                     ? QCoreApplication::translate("ProgramError",
                                                   "it is a symbolic link, which is not followed")
                     : ErrnoReason(errno));
        }
        struct stat info = {};
        const bool regular = ::fstat(fd, &info) == 0 && S_ISREG(info.st_mode);
        // A store others could read shows scrambled texts and addresses: narrowed, not refused.
        if (regular && (info.st_mode & 0077) != 0 && ::fchmod(fd, 0600) != 0) {
            const int error = errno;
            ::close(fd);
            Fail(ErrnoReason(error));
        }
        ::close(fd);
        if (!regular)
            Fail(QCoreApplication::translate("ProgramError", "it is not a regular file"));
    }
}

bool RegistryStore::CreateMissingFile() const
{
    const QFileInfo info(path_);
    const QByteArray folder = QFile::encodeName(info.absolutePath());
    if (!info.dir().exists()) {
        QDir().mkpath(info.absolutePath());
        if (::mkdir(folder.constData(), 0700) != 0 && errno != EEXIST)
            Fail(ErrnoReason(errno));
        ::chmod(folder.constData(), 0700);
    }
    const int fd = ::open(QFile::encodeName(path_).constData(),
                          O_CREAT | O_EXCL | O_WRONLY | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd < 0 && errno != EEXIST)
        Fail(ErrnoReason(errno));
    if (fd < 0)
        return false;
    ::close(fd);
    return true;
}

int RegistryStore::ReadSchemaVersion()
{
    Statement version(db_.get(), "PRAGMA user_version");
    if (!version.ok() || version.step() != SQLITE_ROW) {
        if (sqlite3_errcode(db_.get()) == SQLITE_NOTADB)
            Fail(QCoreApplication::translate("ProgramError",
                                             "it is not a settings store or cannot be read"));
        FailLast();
    }
    const int found = version.columnInt(0);
    if (found == 0) {
        Statement tables(db_.get(), "SELECT count(*) FROM sqlite_master");
        if (!tables.ok() || tables.step() != SQLITE_ROW)
            FailLast();
        if (tables.columnInt(0) != 0)
            Fail(QCoreApplication::translate("ProgramError", "it holds another program's data"));
    }
    return found;
}

void RegistryStore::CheckIntegrity()
{
    // A damaged page can still read as a plausible store that lacks a value, which the settings
    // would take for a first run and overwrite: the full check also compares rows and indexes.
    Statement check(db_.get(), "PRAGMA integrity_check(1)");
    if (!check.ok() || check.step() != SQLITE_ROW)
        FailLast();
    const QByteArray result = check.column(0);
    if (result != "ok")
        Fail(QCoreApplication::translate("ProgramError", "it is damaged (%1)")
                 .arg(QString::fromUtf8(result)));
}

void RegistryStore::Fail(const QString& reason) const
{
    throw StoreError(
        QCoreApplication::translate("ProgramError", "The settings store \"%1\" cannot be used: %2.")
            .arg(path_, reason));
}

void RegistryStore::FailLast() const
{
    Fail(DatabaseReason(db_.get()));
}

void RegistryStore::Exec(const char* sql)
{
    if (sqlite3_exec(db_.get(), sql, nullptr, nullptr, nullptr) != SQLITE_OK)
        FailLast();
}

bool RegistryStore::KeyExists(qint32 root, const QByteArray& path)
{
    const QByteArray key = NormalizeKeyPath(path);
    if (key.isEmpty())
        return true;
    Statement q(db_.get(), "SELECT 1 FROM keys WHERE root=? AND path=?");
    q.bind(1, root).bindText(2, key);
    return q.step() == SQLITE_ROW;
}

void RegistryStore::CreateKey(qint32 root, const QByteArray& path)
{
    StoreTransaction transaction(*this);
    for (QByteArray key = NormalizeKeyPath(path); !key.isEmpty(); key = ParentOf(key)) {
        Statement q(db_.get(), "INSERT OR IGNORE INTO keys(root, path, parent) VALUES(?, ?, ?)");
        q.bind(1, root).bindText(2, key).bindText(3, ParentOf(key));
        if (q.step() != SQLITE_DONE)
            FailLast();
    }
    transaction.Commit();
}

bool RegistryStore::DeleteKey(qint32 root, const QByteArray& path)
{
    const QByteArray key = NormalizeKeyPath(path);
    if (key.isEmpty() || !KeyExists(root, key) || !SubkeyNames(root, key).isEmpty())
        return false;
    StoreTransaction transaction(*this);
    Statement values(db_.get(), "DELETE FROM vals WHERE root=? AND path=?");
    values.bind(1, root).bindText(2, key);
    Statement keys(db_.get(), "DELETE FROM keys WHERE root=? AND path=?");
    keys.bind(1, root).bindText(2, key);
    if (values.step() != SQLITE_DONE || keys.step() != SQLITE_DONE)
        FailLast();
    transaction.Commit();
    return true;
}

std::optional<RegistryStore::StoredValue> RegistryStore::Read(qint32 root, const QByteArray& path,
                                                              const QByteArray& name)
{
    Statement q(db_.get(), "SELECT type, data FROM vals WHERE root=? AND path=? AND name=?");
    q.bind(1, root).bindText(2, NormalizeKeyPath(path)).bindText(3, name);
    const int rc = q.step();
    if (rc == SQLITE_ROW)
        return StoredValue{q.columnInt(0), q.column(1)};
    if (rc != SQLITE_DONE)
        FailLast();
    return std::nullopt;
}

void RegistryStore::Write(qint32 root, const QByteArray& path, const QByteArray& name,
                          const StoredValue& value)
{
    StoreTransaction transaction(*this);
    CreateKey(root, path);
    // An existing value keeps the spelling of its name, as in the registry.
    Statement q(db_.get(), "INSERT INTO vals(root, path, name, type, data) VALUES(?, ?, ?, ?, ?)"
                           " ON CONFLICT(root, path, name) DO UPDATE SET type=excluded.type,"
                           " data=excluded.data");
    q.bind(1, root).bindText(2, NormalizeKeyPath(path)).bindText(3, name).bind(4, value.Type);
    q.bindBlob(5, value.Data);
    if (q.step() != SQLITE_DONE)
        FailLast();
    transaction.Commit();
}

bool RegistryStore::DeleteValue(qint32 root, const QByteArray& path, const QByteArray& name)
{
    StoreTransaction transaction(*this);
    Statement q(db_.get(), "DELETE FROM vals WHERE root=? AND path=? AND name=?");
    q.bind(1, root).bindText(2, NormalizeKeyPath(path)).bindText(3, name);
    if (q.step() != SQLITE_DONE)
        FailLast();
    const bool deleted = sqlite3_changes(db_.get()) > 0;
    transaction.Commit();
    return deleted;
}

QList<QByteArray> RegistryStore::ValueNames(qint32 root, const QByteArray& path)
{
    Statement q(db_.get(), "SELECT name FROM vals WHERE root=? AND path=? ORDER BY rowid");
    q.bind(1, root).bindText(2, NormalizeKeyPath(path));
    QList<QByteArray> names;
    while (q.step() == SQLITE_ROW)
        names.append(q.column(0));
    return names;
}

QList<QByteArray> RegistryStore::SubkeyNames(qint32 root, const QByteArray& path)
{
    Statement q(db_.get(), "SELECT path FROM keys WHERE root=? AND parent=? ORDER BY rowid");
    q.bind(1, root).bindText(2, NormalizeKeyPath(path));
    QList<QByteArray> names;
    while (q.step() == SQLITE_ROW) {
        const QByteArray key = q.column(0);
        names.append(key.mid(key.lastIndexOf('\\') + 1));
    }
    return names;
}

void RegistryStore::Begin()
{
    if (depth_ == 0) {
        Exec("BEGIN IMMEDIATE");
        rollbackOnly_ = false;
    }
    ++depth_;
}

void RegistryStore::Commit()
{
    if (--depth_ > 0)
        return;
    if (rollbackOnly_) {
        Exec("ROLLBACK");
        Fail(QCoreApplication::translate("ProgramError", "a write failed, nothing was saved"));
    }
    try {
        Exec("COMMIT");
    } catch (const StoreError&) {
        // A commit that fails may leave the transaction open; nothing of it may stay.
        sqlite3_exec(db_.get(), "ROLLBACK", nullptr, nullptr, nullptr);
        throw;
    }
}

void RegistryStore::Rollback()
{
    if (--depth_ > 0) {
        rollbackOnly_ = true;
        return;
    }
    Exec("ROLLBACK");
}

StoreTransaction::StoreTransaction(RegistryStore& store) : store_(store)
{
    store_.Begin();
}

StoreTransaction::~StoreTransaction()
{
    if (!done_) {
        try {
            store_.Rollback();
        } catch (...) {
        }
    }
}

void StoreTransaction::Commit()
{
    done_ = true;
    store_.Commit();
}
