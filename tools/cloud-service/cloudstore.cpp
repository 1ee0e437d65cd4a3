/*
 * Keeps the cloud service's lasting state: rows in one SQLite database under the state folder, and
 * file contents as separate blob files beside it. open() must succeed before the other calls can
 * find or store rows. Public methods take m_mutex themselves and then run short-lived Statement
 * objects, grouped in a Transaction where several steps must hold together; the mutex is not
 * recursive, so a method that holds it may call only the helpers that do not lock. An upload goes
 * from newBlobPath() through writeBlob() to putFile(), which makes it visible by committing a row.
 * Blobs that lose their row are deleted after the database change. Document turns use separate
 * locks, one per project.
 */
#include "cloudstore.h"

#include "clouderrors.h"
#include "cloudpath.h"
#include "cloudsecrets.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSet>
#include <limits>
#include <sqlite3.h>

namespace {

constexpr char kDatabaseFile[] = "state.sqlite";
// The folder holds contents under random names; only the files table links a user's path to one of
// them.
constexpr char kBlobFolder[] = "blobs";
// Marks a blob that putFile() has not taken over yet.
constexpr char kTemporarySuffix[] = ".part";
// How long SQLite keeps retrying when another connection holds a lock, before a statement fails as
// busy.
constexpr int kBusyTimeoutMs = 10000;
// Written in hexadecimal, so 16 bytes give a name of 32 characters, before the suffix.
constexpr int kBlobNameBytes = 16;
// The status record that says a cloud project changed.
constexpr int kProjectChangedType = 7;

// Runs at each open(), so each statement must do no harm on a database that already has the table;
// a changed column list here does not alter an existing table. The cascades work only with foreign
// keys switched on for the connection. AUTOINCREMENT keeps ids from being used again, which
// matters because user and project ids are compared with those in folder names. Emails are unique
// without regard to ASCII case, names with regard to it. A message's sender_id has no reference,
// so messages outlive their sender.
constexpr char kSchema[] = R"sql(
CREATE TABLE IF NOT EXISTS users(
  id INTEGER PRIMARY KEY AUTOINCREMENT,
  name TEXT NOT NULL UNIQUE,
  email TEXT NOT NULL UNIQUE COLLATE NOCASE,
  salt BLOB NOT NULL,
  hash BLOB NOT NULL,
  iterations INTEGER NOT NULL,
  talents TEXT NOT NULL,
  vendor TEXT NOT NULL,
  account TEXT NOT NULL,
  meta TEXT NOT NULL DEFAULT '',
  public INTEGER NOT NULL DEFAULT 1,
  created INTEGER NOT NULL,
  storage_limit INTEGER NOT NULL,
  upstream_limit INTEGER NOT NULL,
  downstream_limit INTEGER NOT NULL,
  upstream_used INTEGER NOT NULL DEFAULT 0,
  downstream_used INTEGER NOT NULL DEFAULT 0);
CREATE TABLE IF NOT EXISTS sessions(
  id INTEGER PRIMARY KEY,
  user_id INTEGER NOT NULL REFERENCES users(id) ON DELETE CASCADE,
  expires INTEGER NOT NULL);
CREATE TABLE IF NOT EXISTS projects(
  id INTEGER PRIMARY KEY AUTOINCREMENT,
  owner_id INTEGER NOT NULL REFERENCES users(id) ON DELETE CASCADE,
  name TEXT NOT NULL,
  meta TEXT NOT NULL DEFAULT '',
  created INTEGER NOT NULL,
  UNIQUE(owner_id, name));
CREATE TABLE IF NOT EXISTS members(
  project_id INTEGER NOT NULL REFERENCES projects(id) ON DELETE CASCADE,
  user_id INTEGER NOT NULL REFERENCES users(id) ON DELETE CASCADE,
  PRIMARY KEY(project_id, user_id));
CREATE TABLE IF NOT EXISTS files(
  path TEXT PRIMARY KEY,
  owner_id INTEGER NOT NULL REFERENCES users(id) ON DELETE CASCADE,
  size INTEGER NOT NULL,
  blob TEXT NOT NULL,
  modified INTEGER NOT NULL);
CREATE INDEX IF NOT EXISTS files_owner ON files(owner_id);
CREATE TABLE IF NOT EXISTS messages(
  id INTEGER PRIMARY KEY AUTOINCREMENT,
  receiver_id INTEGER NOT NULL REFERENCES users(id) ON DELETE CASCADE,
  sender_id INTEGER NOT NULL,
  type INTEGER NOT NULL,
  text TEXT NOT NULL,
  project_id INTEGER NOT NULL,
  reply_id INTEGER NOT NULL,
  date INTEGER NOT NULL);
CREATE INDEX IF NOT EXISTS messages_receiver ON messages(receiver_id, id);
CREATE TABLE IF NOT EXISTS textpairs(
  user_id INTEGER NOT NULL REFERENCES users(id) ON DELETE CASCADE,
  first TEXT NOT NULL,
  second TEXT NOT NULL,
  PRIMARY KEY(user_id, first));
)sql";

// Friendships as one row per direction (love: that side has accepted),
// the address of each user's last log-in, chats and their lines.
constexpr char kSocialSchema[] = R"sql(
CREATE TABLE IF NOT EXISTS loves(
  user_id INTEGER NOT NULL REFERENCES users(id) ON DELETE CASCADE,
  buddy_id INTEGER NOT NULL REFERENCES users(id) ON DELETE CASCADE,
  love INTEGER NOT NULL,
  initiator INTEGER NOT NULL,
  PRIMARY KEY(user_id, buddy_id));
CREATE TABLE IF NOT EXISTS addresses(
  user_id INTEGER PRIMARY KEY REFERENCES users(id) ON DELETE CASCADE,
  address TEXT NOT NULL);
CREATE TABLE IF NOT EXISTS chats(
  id INTEGER PRIMARY KEY AUTOINCREMENT,
  name TEXT NOT NULL,
  project_id INTEGER NOT NULL,
  owner_id INTEGER NOT NULL REFERENCES users(id) ON DELETE CASCADE);
CREATE TABLE IF NOT EXISTS chat_lines(
  id INTEGER PRIMARY KEY AUTOINCREMENT,
  chat_id INTEGER NOT NULL REFERENCES chats(id) ON DELETE CASCADE,
  text TEXT NOT NULL);
)sql";

// Owns one prepared statement. If the database is closed or the SQL does not compile, the handle
// stays null and next() and run() return false, so callers check only those two. Parameters count
// from 1, columns from 0, and columns may be read only after next() returned true.
class Statement
{
public:
    Statement(sqlite3* db, const char* sql)
    {
        if (db)
            sqlite3_prepare_v2(db, sql, -1, &m_statement, nullptr);
    }
    // Finalizing a null handle does nothing, so a failed preparation needs no special case.
    ~Statement() { sqlite3_finalize(m_statement); }
    // A copy would finalize the same handle twice.
    Statement(const Statement&) = delete;
    Statement& operator=(const Statement&) = delete;

    Statement& bind(int index, qint64 value)
    {
        sqlite3_bind_int64(m_statement, index, value);
        return *this;
    }
    Statement& bind(int index, const QString& text)
    {
        const QByteArray utf8 = text.toUtf8();
        // SQLite must take its own copy, because utf8 is gone when bind() returns. A null QString
        // still gives a non-null pointer here, so it is stored as empty text and satisfies NOT
        // NULL columns.
        sqlite3_bind_text(m_statement, index, utf8.constData(), utf8.size(), SQLITE_TRANSIENT);
        return *this;
    }
    Statement& bindBlob(int index, const QByteArray& bytes)
    {
        sqlite3_bind_blob(m_statement, index, bytes.constData(), bytes.size(), SQLITE_TRANSIENT);
        return *this;
    }
    // True while a row is there to read.
    bool next() { return m_statement && sqlite3_step(m_statement) == SQLITE_ROW; }
    // Runs a statement that returns no rows.
    bool run() { return m_statement && sqlite3_step(m_statement) == SQLITE_DONE; }

    qint64 integer(int column) const { return sqlite3_column_int64(m_statement, column); }
    // The first column of every remaining row.
    QVector<qint64> integers()
    {
        // A failure in the middle looks like the end of the rows, so the caller gets the values
        // read so far.
        QVector<qint64> values;
        while (next())
            values.append(integer(0));
        return values;
    }
    QString text(int column) const
    {
        // The text must be fetched before its length: this call may convert the value to UTF-8,
        // and the byte count then belongs to the converted form. A NULL column gives a null
        // pointer and length 0, hence an empty string.
        const auto* bytes = reinterpret_cast<const char*>(sqlite3_column_text(m_statement, column));
        return QString::fromUtf8(bytes, sqlite3_column_bytes(m_statement, column));
    }
    QByteArray blob(int column) const
    {
        const auto* bytes = static_cast<const char*>(sqlite3_column_blob(m_statement, column));
        return QByteArray(bytes, sqlite3_column_bytes(m_statement, column));
    }

private:
    sqlite3_stmt* m_statement = nullptr;
};

// Rolls back unless committed.
class Transaction
{
public:
    explicit Transaction(sqlite3* db)
        : m_db(db)
    {
        // IMMEDIATE takes the write lock at the start. What is read inside the transaction
        // therefore still holds when the write follows, and any wait for another connection
        // happens here and not halfway through.
        m_open = db && sqlite3_exec(db, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr) == SQLITE_OK;
    }
    ~Transaction()
    {
        if (m_open)
            sqlite3_exec(m_db, "ROLLBACK", nullptr, nullptr, nullptr);
    }
    bool isOpen() const { return m_open; }
    bool commit()
    {
        if (!m_open)
            return false;
        // Cleared before the attempt, so the destructor does nothing after commit() whatever its
        // result.
        m_open = false;
        if (sqlite3_exec(m_db, "COMMIT", nullptr, nullptr, nullptr) == SQLITE_OK)
            return true;
        // A failed COMMIT, for example on a busy database, can leave the transaction open; without
        // this the next BEGIN on the connection would fail.
        sqlite3_exec(m_db, "ROLLBACK", nullptr, nullptr, nullptr);
        return false;
    }

private:
    sqlite3* m_db;
    bool m_open = false;
};

// What is left of a limit; never below 0 (the client reads it as
// unsigned) and without overflow for any count.
qint64 remainderOf(qint64 limit, qint64 used)
{
    // With a limit of 100, a use of 30 leaves 70 and a use of 130 leaves 0, not -30.
    if (used >= 0)
        return qMax<qint64>(0, limit - used);
    // A negative count adds to the limit: 100 with -50 leaves 150. The test runs before the
    // subtraction, as limit - used could pass the largest value; for a limit of that largest value
    // and a use of -1 it holds, and the result stays at the maximum.
    return limit > std::numeric_limits<qint64>::max() + used ? std::numeric_limits<qint64>::max() : limit - used;
}

bool exec(sqlite3* db, const char* sql)
{
    return sqlite3_exec(db, sql, nullptr, nullptr, nullptr) == SQLITE_OK;
}

// Reads by position, so the order must match kUserColumns. The result is true in every case, which
// lets callers chain it after next() in one expression.
bool readUser(Statement& row, CloudUser* user)
{
    user->id = row.integer(0);
    user->name = row.text(1);
    user->email = row.text(2);
    user->talents = row.text(3);
    user->vendor = row.text(4);
    user->account = row.text(5);
    user->meta = row.text(6);
    user->isPublic = row.integer(7) != 0;
    user->created = row.integer(8);
    return true;
}

// A column added or moved here needs the same change in readUser().
constexpr char kUserColumns[] = "id, name, email, talents, vendor, account, meta, public, created";

} // namespace

// Opens nothing; the connection is made by open().
CloudStore::CloudStore(const Options& options)
    : m_options(options)
{
}

CloudStore::~CloudStore()
{
    close();
}

// Does nothing when already open. A failure resets m_db to null, so the call can be repeated and
// the other methods find no half-prepared connection.
bool CloudStore::open(QString* error)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    if (m_db)
        return true;
    if (!QDir().mkpath(blobFolder())) {
        *error = QStringLiteral("cannot create %1").arg(blobFolder());
        return false;
    }
    const QByteArray path = QFile::encodeName(QDir(m_options.stateDir).filePath(QLatin1String(kDatabaseFile)));
    if (sqlite3_open_v2(path.constData(), &m_db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_FULLMUTEX,
                        nullptr)
        != SQLITE_OK) {
        *error = QStringLiteral("cannot open %1: %2").arg(QString::fromLocal8Bit(path),
                                                          QString::fromUtf8(sqlite3_errmsg(m_db)));
        // SQLite usually hands out a handle even when opening fails. It supplies the message
        // above, so it is closed only afterwards.
        sqlite3_close(m_db);
        m_db = nullptr;
        return false;
    }
    // Set before the statements below, as the switch to WAL and the creation of tables may already
    // have to wait for a lock.
    sqlite3_busy_timeout(m_db, kBusyTimeoutMs);
    // Foreign keys belong to the connection and not to the database file, so they are switched on
    // at each open; without them deleting a user would leave sessions, files and memberships
    // behind. FULL makes each commit in WAL mode reach the disk before it returns.
    if (!exec(m_db, "PRAGMA foreign_keys = ON") || !exec(m_db, "PRAGMA journal_mode = WAL")
        || !exec(m_db, "PRAGMA synchronous = FULL") || !exec(m_db, kSchema) || !exec(m_db, kSocialSchema)) {
        *error = QStringLiteral("cannot set up %1: %2").arg(QString::fromLocal8Bit(path),
                                                            QString::fromUtf8(sqlite3_errmsg(m_db)));
        sqlite3_close(m_db);
        m_db = nullptr;
        return false;
    }
    return true;
}

// Deletes whatever in the blob folder no row of the files table names, including uploads that were
// cut off. Uploads must not be running meanwhile: a blob has no row until putFile() commits, so it
// would count as unused.
void CloudStore::removeUnusedBlobs()
{
    std::lock_guard<std::mutex> lock(m_mutex);
    if (!m_db)
        return;
    QSet<QString> used;
    Statement blobs(m_db, "SELECT blob FROM files");
    while (blobs.next())
        used.insert(blobs.text(0));
    QStringList unused;
    for (const QString& name : QDir(blobFolder()).entryList(QDir::Files | QDir::Hidden)) {
        if (!used.contains(name))
            unused.append(name);
    }
    removeBlobs(unused);
}

void CloudStore::close()
{
    // Statements live only inside methods that hold this mutex and are finalized before it is
    // released. None is left here, which sqlite3_close() requires, as it refuses to close a
    // connection with open statements.
    std::lock_guard<std::mutex> lock(m_mutex);
    if (m_db) {
        sqlite3_close(m_db);
        m_db = nullptr;
    }
}

// Sets *id only with Status::Ok. The hash is computed before the mutex is taken, so that its
// iterations do not hold up other calls.
CloudStore::Status CloudStore::addUser(const CloudUser& user, const QString& digest, qint64* id)
{
    const QByteArray salt = CloudSecrets::randomBytes(CloudSecrets::kSaltBytes);
    const QByteArray hash = CloudSecrets::hash(digest.toUtf8(), salt, m_options.hashIterations);
    if (salt.isEmpty() || hash.isEmpty())
        return Status::Failed;

    std::lock_guard<std::mutex> lock(m_mutex);
    // Covers both look-ups and the insert, so nobody can take the name or email in between. The
    // UNIQUE constraints would also stop a duplicate, but would not tell which status to return;
    // if both are taken, the name is reported. It is declared before the statements, so they are
    // finalized before a rollback.
    Transaction transaction(m_db);
    if (!transaction.isOpen())
        return Status::Failed;
    Statement name(m_db, "SELECT 1 FROM users WHERE name = ?");
    if (name.bind(1, user.name).next())
        return Status::NameTaken;
    Statement email(m_db, "SELECT 1 FROM users WHERE email = ?");
    if (email.bind(1, user.email).next())
        return Status::EmailTaken;
    // The limits are copied from the options into the row, so changed options do not reach users
    // added earlier. The iteration count is stored too, which keeps a hash checkable after the
    // option changes. Columns left out take their defaults, such as 0 for both traffic counters.
    Statement insert(m_db,
                     "INSERT INTO users(name, email, salt, hash, iterations, talents, vendor, account, public, "
                     "created, storage_limit, upstream_limit, downstream_limit) "
                     "VALUES(?, ?, ?, ?, ?, ?, ?, ?, 1, ?, ?, ?, ?)");
    insert.bind(1, user.name).bind(2, user.email).bindBlob(3, salt).bindBlob(4, hash);
    insert.bind(5, qint64(m_options.hashIterations)).bind(6, user.talents).bind(7, user.vendor);
    insert.bind(8, user.account).bind(9, now()).bind(10, m_options.storageLimit);
    insert.bind(11, m_options.upstreamLimit).bind(12, m_options.downstreamLimit);
    if (!insert.run())
        return Status::Failed;
    // Must be read before another insert on this connection replaces it.
    const qint64 newId = sqlite3_last_insert_rowid(m_db);
    if (!transaction.commit())
        return Status::Failed;
    *id = newId;
    return Status::Ok;
}

// Draws a new salt and stores the current iteration count with the new hash, so a user added under
// another count moves to the present one.
bool CloudStore::setPassword(qint64 id, const QString& digest)
{
    const QByteArray salt = CloudSecrets::randomBytes(CloudSecrets::kSaltBytes);
    const QByteArray hash = CloudSecrets::hash(digest.toUtf8(), salt, m_options.hashIterations);
    if (salt.isEmpty() || hash.isEmpty())
        return false;
    std::lock_guard<std::mutex> lock(m_mutex);
    Statement update(m_db, "UPDATE users SET salt = ?, hash = ?, iterations = ? WHERE id = ?");
    update.bindBlob(1, salt).bindBlob(2, hash).bind(3, qint64(m_options.hashIterations)).bind(4, id);
    // An UPDATE that matches no row still succeeds, so only the count of changed rows shows
    // whether the id exists. The mutex keeps other statements from changing that count in between.
    return update.run() && sqlite3_changes(m_db) == 1;
}

// Fills *user only when the digest fits. The row is copied out under the mutex, the hash is
// computed without it, and the full user is read by user(), which locks the mutex again and would
// hang if it were still held.
bool CloudStore::checkLogin(const QString& name, const QString& digest, CloudUser* user)
{
    qint64 id = 0;
    QByteArray salt;
    QByteArray stored;
    int iterations = m_options.hashIterations;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        Statement row(m_db, "SELECT id, salt, hash, iterations FROM users WHERE name = ?");
        if (row.bind(1, name).next()) {
            id = row.integer(0);
            salt = row.blob(1);
            stored = row.blob(2);
            // The stored hash can be matched only with the count it was made with, which may
            // differ from today's option.
            iterations = int(row.integer(3));
        }
    }
    // An unknown name costs as much as a wrong password.
    if (!id)
        salt = QByteArray(CloudSecrets::kSaltBytes, '\0');
    const QByteArray hash = CloudSecrets::hash(digest.toUtf8(), salt, iterations);
    if (!id || hash.isEmpty() || !CloudSecrets::sameBytes(hash, stored))
        return false;
    return this->user(id, user);
}

// Takes the mutex itself, so no caller may hold it. *user stays as it was when the id is unknown.
bool CloudStore::user(qint64 id, CloudUser* user)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    const QByteArray sql = QByteArray("SELECT ") + kUserColumns + " FROM users WHERE id = ?";
    Statement row(m_db, sql.constData());
    return row.bind(1, id).next() && readUser(row, user);
}

// Deleting the users row also removes the user's sessions, projects, memberships, files, received
// messages and the rest through the cascades.
bool CloudStore::deleteUser(qint64 id)
{
    QStringList blobs;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        Transaction transaction(m_db);
        // The blob names must be collected first, as the cascade deletes the rows that hold them.
        Statement files(m_db, "SELECT blob FROM files WHERE owner_id = ?");
        files.bind(1, id);
        while (files.next())
            blobs.append(files.text(0));
        Statement remove(m_db, "DELETE FROM users WHERE id = ?");
        // Rows deleted by a cascade are not counted, so one deleted user gives exactly 1 however
        // much hung on it.
        if (!remove.bind(1, id).run() || sqlite3_changes(m_db) != 1 || !transaction.commit())
            return false;
    }
    // Comes after the commit, so that a rollback cannot leave rows whose blobs are gone.
    removeBlobs(blobs);
    return true;
}

// The flag decides whether searchPublicUsers() finds the user; look-ups by id or name ignore it.
// Setting the value it already has succeeds too, since SQLite counts matched rows and not altered
// ones.
bool CloudStore::setPublic(qint64 id, bool isPublic)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    Statement update(m_db, "UPDATE users SET public = ? WHERE id = ?");
    return update.bind(1, isPublic ? 1 : 0).bind(2, id).run() && sqlite3_changes(m_db) == 1;
}

bool CloudStore::setMeta(qint64 id, const QString& meta)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    Statement update(m_db, "UPDATE users SET meta = ? WHERE id = ?");
    return update.bind(1, meta).bind(2, id).run() && sqlite3_changes(m_db) == 1;
}

bool CloudStore::setVendor(qint64 id, const QString& vendor)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    Statement update(m_db, "UPDATE users SET vendor = ? WHERE id = ?");
    return update.bind(1, vendor).bind(2, id).run() && sqlite3_changes(m_db) == 1;
}

// Traffic comes from running counters, but storage is summed from the files table, so it follows
// each put and removal without a counter to keep in step. COALESCE turns the NULL sum of a user
// without files into 0.
bool CloudStore::quota(qint64 id, CloudQuota* quota)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    Statement row(m_db,
                  "SELECT storage_limit, upstream_limit, downstream_limit, upstream_used, downstream_used, "
                  "(SELECT COALESCE(SUM(size), 0) FROM files WHERE owner_id = users.id) "
                  "FROM users WHERE id = ?");
    if (!row.bind(1, id).next())
        return false;
    quota->storage = row.integer(0);
    quota->upstream = row.integer(1);
    quota->downstream = row.integer(2);
    quota->remainUpstream = remainderOf(quota->upstream, row.integer(3));
    quota->remainDownstream = remainderOf(quota->downstream, row.integer(4));
    quota->remainStorage = remainderOf(quota->storage, row.integer(5));
    return true;
}

// Returns null when the file fits and an error text otherwise, also for an unknown owner. It
// reserves nothing, so the answer holds only until the owner's files change.
const char* CloudStore::spaceFor(qint64 ownerId, const QString& path, qint64 size)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    Statement row(m_db,
                  "SELECT storage_limit, (SELECT COALESCE(SUM(size), 0) FROM files WHERE owner_id = users.id), "
                  "(SELECT COALESCE(SUM(size), 0) FROM files WHERE owner_id = users.id AND path = ?) "
                  "FROM users WHERE id = ?");
    if (!row.bind(1, path).bind(2, ownerId).next())
        return CloudErrors::kFailed;
    const qint64 replaced = row.integer(2);
    // The file being replaced gives its space back. With a limit of 100 and 90 used, 30 of them at
    // this path, a new size of 40 needs 10 more and fits, while 41 does not. A file no larger than
    // the one it replaces fits even when the owner is over the limit.
    const bool fits = size <= replaced || size - replaced <= remainderOf(row.integer(0), row.integer(1));
    return fits ? nullptr : CloudErrors::kNoSpace;
}

// Adds to both counters and stops at the ends of the 64-bit range: a counter 10 below the maximum
// that gets 25 more becomes the maximum. Negative amounts are allowed and may take a counter below
// 0, for example from 5 by -20 to -15; quota() then reports more than the limit as left, 115 for a
// limit of 100.
bool CloudStore::addTraffic(qint64 id, qint64 upstream, qint64 downstream)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    // Sums stay integers: SQLite would turn an overflowing one into a real.
    Statement update(m_db,
                     "UPDATE users SET "
                     "upstream_used = CASE WHEN ?1 > 0 AND upstream_used > ?4 - ?1 THEN ?4 "
                     "WHEN ?1 < 0 AND upstream_used < ?5 - ?1 THEN ?5 ELSE upstream_used + ?1 END, "
                     "downstream_used = CASE WHEN ?2 > 0 AND downstream_used > ?4 - ?2 THEN ?4 "
                     "WHEN ?2 < 0 AND downstream_used < ?5 - ?2 THEN ?5 ELSE downstream_used + ?2 END "
                     "WHERE id = ?3");
    update.bind(1, upstream).bind(2, downstream).bind(3, id);
    update.bind(4, std::numeric_limits<qint64>::max()).bind(5, std::numeric_limits<qint64>::min());
    return update.run() && sqlite3_changes(m_db) == 1;
}

// The primary key is user and first text, so a second call with the same first text replaces the
// stored one. An unknown user fails on the foreign key.
bool CloudStore::setTextPair(qint64 id, const QString& first, const QString& second)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    Statement upsert(m_db,
                     "INSERT INTO textpairs(user_id, first, second) VALUES(?, ?, ?) "
                     "ON CONFLICT(user_id, first) DO UPDATE SET second = excluded.second");
    return upsert.bind(1, id).bind(2, first).bind(3, second).run();
}

// The result tells a missing pair from one whose second text is empty; *second is left alone when
// there is none.
bool CloudStore::textPair(qint64 id, const QString& first, QString* second)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    Statement row(m_db, "SELECT second FROM textpairs WHERE user_id = ? AND first = ?");
    if (!row.bind(1, id).bind(2, first).next())
        return false;
    *second = row.text(0);
    return true;
}

// Returns 0 when no session could be made.
qint64 CloudStore::openSession(qint64 userId)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    // The insert fails if the random id is already in use, so a few more ids are tried. An unknown
    // user fails in each round, through the foreign key.
    for (int attempt = 0; attempt < 4; ++attempt) {
        const qint64 id = CloudSecrets::randomId();
        if (!id)
            return 0;
        Statement insert(m_db, "INSERT INTO sessions(id, user_id, expires) VALUES(?, ?, ?)");
        if (insert.bind(1, id).bind(2, userId).bind(3, now() + m_options.sessionIdleSeconds).run())
            return id;
    }
    return 0;
}

// Returns the session's user and starts its idle time anew, or returns 0. With 600 idle seconds, a
// session opened at 1000 lasts to 1600: a request at 1600 still counts and moves the end to 2200,
// while one at 1601 deletes the row.
qint64 CloudStore::sessionUser(qint64 sessionId)
{
    if (sessionId <= 0)
        return 0;
    std::lock_guard<std::mutex> lock(m_mutex);
    // One reading of the clock serves both the test and the renewal, so they cannot disagree.
    const qint64 time = now();
    Statement row(m_db, "SELECT user_id, expires FROM sessions WHERE id = ?");
    if (!row.bind(1, sessionId).next())
        return 0;
    const qint64 userId = row.integer(0);
    if (row.integer(1) < time) {
        Statement remove(m_db, "DELETE FROM sessions WHERE id = ?");
        remove.bind(1, sessionId).run();
        return 0;
    }
    Statement renew(m_db, "UPDATE sessions SET expires = ? WHERE id = ?");
    renew.bind(1, time + m_options.sessionIdleSeconds).bind(2, sessionId).run();
    return userId;
}

void CloudStore::closeSession(qint64 sessionId)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    Statement remove(m_db, "DELETE FROM sessions WHERE id = ?");
    remove.bind(1, sessionId).run();
}

// Returns 0 on failure, which includes a second project of the same name for one owner and an
// unknown owner. Different owners may use the same name.
qint64 CloudStore::addProject(qint64 ownerId, const QString& name)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    Statement insert(m_db, "INSERT INTO projects(owner_id, name, created) VALUES(?, ?, ?)");
    if (!insert.bind(1, ownerId).bind(2, name).bind(3, now()).run())
        return 0;
    return sqlite3_last_insert_rowid(m_db);
}

// Adding a member twice succeeds and changes nothing. OR IGNORE does not cover foreign keys, so an
// unknown project or user still gives false.
bool CloudStore::addMember(qint64 projectId, qint64 userId)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    Statement insert(m_db, "INSERT OR IGNORE INTO members(project_id, user_id) VALUES(?, ?)");
    return insert.bind(1, projectId).bind(2, userId).run();
}

// The owner need not be in the members table; either tie is enough.
bool CloudStore::projectVisible(qint64 projectId, qint64 userId)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    Statement row(m_db,
                  "SELECT 1 FROM projects WHERE id = ?1 AND (owner_id = ?2 OR EXISTS("
                  "SELECT 1 FROM members WHERE project_id = ?1 AND user_id = ?2))");
    return row.bind(1, projectId).bind(2, userId).next();
}

// Works in one direction: the first user must own the project and the second must be listed as a
// member of it.
bool CloudStore::sharesProjectWith(qint64 ownerId, qint64 userId)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    Statement row(m_db,
                  "SELECT 1 FROM projects JOIN members ON members.project_id = projects.id "
                  "WHERE projects.owner_id = ? AND members.user_id = ?");
    return row.bind(1, ownerId).bind(2, userId).next();
}

// Decides whether a user may use a path, and sets *ownerId only on success, to the user whose
// folder it is, even when a member asks. An owner reaches the whole folder apart from malformed
// project folders. Others reach only projects they are members of, and may write there only the
// project document and their own media.
bool CloudStore::reachable(qint64 userId, const QString& path, Access access, qint64* ownerId)
{
    QStringList parts;
    qint64 folderUser = 0;
    QString folderName;
    if (!CloudPath::split(path, &parts) || !CloudPath::userFolder(parts.first(), &folderUser, &folderName))
        return false;
    // The folder's first part carries an id and a name, and both must belong to the same user;
    // otherwise one folder could be addressed under several names.
    CloudUser owner;
    if (!user(folderUser, &owner) || owner.name != folderName)
        return false;
    // Below "projects" lie only project folders, each under one name.
    qint64 projectId = 0;
    QString projectName;
    const bool inProjects = parts.size() >= 2 && parts.at(1) == QLatin1String(CloudPath::kProjectsFolder);
    // Applies to the owner as well. The projects folder itself has just two parts and passes.
    if (inProjects && parts.size() >= 3 && !CloudPath::projectFolder(parts.at(2), &projectId, &projectName))
        return false;
    if (folderUser != userId) {
        // A member reaches the owner's project folder and what lies below it.
        if (!inProjects || parts.size() < 3)
            return false;
        // Both calls of user() must come before the lock below, as user() takes the same mutex.
        CloudUser member;
        if (!user(userId, &member))
            return false;
        const bool document = CloudPath::isProjectDocument(parts) && !CloudPath::namesFolder(path);
        if (access == Access::Write && !document && !CloudPath::isMemberMedia(parts, member.name))
            return false;
        std::lock_guard<std::mutex> lock(m_mutex);
        Statement row(m_db,
                      "SELECT 1 FROM projects JOIN members ON members.project_id = projects.id "
                      "WHERE projects.id = ? AND projects.owner_id = ? AND projects.name = ? AND members.user_id = ?");
        // Id, owner and name must all fit the same project, so a folder with a valid id but
        // another project's name is refused, as is a user who is not a member.
        if (!row.bind(1, projectId).bind(2, folderUser).bind(3, projectName).bind(4, userId).next())
            return false;
    }
    *ownerId = folderUser;
    return true;
}

namespace {

// projectOfRow() reads these columns by position. The trailing space is needed because callers
// append their WHERE clause directly.
constexpr char kProjectColumns[] = "SELECT projects.id, projects.owner_id, users.name, projects.name, projects.meta "
                                   "FROM projects JOIN users ON users.id = projects.owner_id ";

template <class Row>
CloudProject projectOfRow(const Row& row)
{
    CloudProject project;
    project.id = row.integer(0);
    project.ownerId = row.integer(1);
    project.ownerName = row.text(2);
    project.name = row.text(3);
    project.meta = row.text(4);
    return project;
}

} // namespace

bool CloudStore::project(qint64 projectId, CloudProject* project)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    // The joined text is a temporary that lives to the end of this line, which is enough because
    // the constructor compiles the SQL at once.
    Statement row(m_db, (QByteArray(kProjectColumns) + "WHERE projects.id = ?").constData());
    if (!row.bind(1, projectId).next())
        return false;
    *project = projectOfRow(row);
    return true;
}

QVector<CloudProject> CloudStore::projectsOf(qint64 userId)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    // EXISTS instead of a join with members gives each project once, however many members it has.
    Statement rows(m_db, (QByteArray(kProjectColumns)
                          + "WHERE projects.owner_id = ?1 OR EXISTS(SELECT 1 FROM members WHERE "
                            "members.project_id = projects.id AND members.user_id = ?1) ORDER BY projects.id")
                             .constData());
    rows.bind(1, userId);
    QVector<CloudProject> projects;
    while (rows.next())
        projects.append(projectOfRow(rows));
    return projects;
}

bool CloudStore::hasProjectNamed(qint64 ownerId, const QString& name)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    Statement row(m_db, "SELECT 1 FROM projects WHERE owner_id = ? AND name = ?");
    return row.bind(1, ownerId).bind(2, name).next();
}

// Deletes the project and its memberships only. Files, messages and chats have no foreign key to a
// project and stay.
bool CloudStore::removeProject(qint64 projectId)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    Transaction transaction(m_db);
    Statement members(m_db, "DELETE FROM members WHERE project_id = ?");
    Statement project(m_db, "DELETE FROM projects WHERE id = ?");
    if (!members.bind(1, projectId).run() || !project.bind(1, projectId).run())
        return false;
    // The count belongs to the last DELETE, the one on projects. For an unknown project it is 0,
    // commit() is skipped and the transaction rolls back.
    return sqlite3_changes(m_db) > 0 && transaction.commit();
}

bool CloudStore::removeMember(qint64 projectId, qint64 userId)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    Statement remove(m_db, "DELETE FROM members WHERE project_id = ? AND user_id = ?");
    return remove.bind(1, projectId).bind(2, userId).run() && sqlite3_changes(m_db) > 0;
}

// Does not add the owner; projectPeople() gives the owner and the members together.
QVector<qint64> CloudStore::members(qint64 projectId)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    Statement rows(m_db, "SELECT user_id FROM members WHERE project_id = ? ORDER BY user_id");
    rows.bind(1, projectId);
    return rows.integers();
}

bool CloudStore::setProjectMeta(qint64 projectId, const QString& meta)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    Statement update(m_db, "UPDATE projects SET meta = ? WHERE id = ?");
    return update.bind(1, meta).bind(2, projectId).run() && sqlite3_changes(m_db) > 0;
}

// Only makes up a name; the file appears when something is written to it.
QString CloudStore::newBlobPath()
{
    return QDir(blobFolder()).filePath(QString::fromLatin1(CloudSecrets::randomBytes(kBlobNameBytes).toHex())
                                       + QLatin1String(kTemporarySuffix));
}

// Leaves either the complete blob or none: a partly written one is deleted.
bool CloudStore::writeBlob(const QString& blobPath, const QByteArray& bytes)
{
    // A write that fits the file's buffer fails only at the flush.
    QFile file(blobPath);
    const bool written = file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size() && file.flush();
    file.close();
    // Checked after close(), since closing can report an error as well.
    if (written && file.error() == QFileDevice::NoError)
        return true;
    QFile::remove(blobPath);
    return false;
}

// Makes an uploaded blob the content of a path, replacing what was there. The blob is taken over:
// it is renamed, so its old path is no longer valid afterwards.
bool CloudStore::putFile(const QString& path, qint64 ownerId, const QString& blobPath)
{
    // The blob loses its temporary suffix before the database names it, so
    // an interrupted upload leaves only an unused blob behind.
    QString name = QFileInfo(blobPath).fileName();
    if (name.endsWith(QLatin1String(kTemporarySuffix)))
        name.chop(int(qstrlen(kTemporarySuffix)));
    const QString finalPath = QDir(blobFolder()).filePath(name);
    // A blob that already has its final name in the blob folder needs no rename.
    if (finalPath != blobPath && !QFile::rename(blobPath, finalPath))
        return false;
    // Measured on the file itself, so the storage sums rest on what was really written.
    const qint64 size = QFileInfo(finalPath).size();

    QStringList replaced;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        Transaction transaction(m_db);
        Statement old(m_db, "SELECT blob FROM files WHERE path = ?");
        // Noted before the upsert overwrites it, since nothing else would name the old blob
        // afterwards.
        if (old.bind(1, path).next())
            replaced.append(old.text(0));
        Statement upsert(m_db,
                         "INSERT INTO files(path, owner_id, size, blob, modified) VALUES(?, ?, ?, ?, ?) "
                         "ON CONFLICT(path) DO UPDATE SET owner_id = excluded.owner_id, size = excluded.size, "
                         "blob = excluded.blob, modified = excluded.modified");
        upsert.bind(1, path).bind(2, ownerId).bind(3, size).bind(4, name).bind(5, now());
        if (!upsert.run() || !transaction.commit()) {
            QFile::remove(finalPath);
            return false;
        }
    }
    // The old content goes only after the commit, because until then the row still points to it.
    removeBlobs(replaced);
    return true;
}

// The blob path is good only until the file is replaced or removed, as both delete the blob. The
// two results are set only when the path is known.
bool CloudStore::file(const QString& path, QString* blobPath, qint64* size)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    Statement row(m_db, "SELECT blob, size FROM files WHERE path = ?");
    if (!row.bind(1, path).next())
        return false;
    *blobPath = QDir(blobFolder()).filePath(row.text(0));
    *size = row.integer(1);
    return true;
}

QStringList CloudStore::pathsBelow(const QString& folder)
{
    // The closing slash keeps neighbours out: for the folder "a/b" the prefix "a/b/" matches
    // "a/b/c" but not "a/bc", nor a file named "a/b" itself.
    const QString prefix = folder.endsWith(QLatin1Char('/')) ? folder : folder + QLatin1Char('/');
    QStringList paths;
    std::lock_guard<std::mutex> lock(m_mutex);
    // A plain prefix test: the folder's text is no pattern.
    Statement rows(m_db, "SELECT path FROM files WHERE substr(path, 1, length(?1)) = ?1 ORDER BY path");
    rows.bind(1, prefix);
    while (rows.next())
        paths.append(rows.text(0));
    return paths;
}

// Returns false for a path without a file. The row goes first and the blob after it, so an
// interruption between them leaves an unused blob and not a row without content.
bool CloudStore::removeFile(const QString& path)
{
    QStringList removed;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        Statement old(m_db, "SELECT blob FROM files WHERE path = ?");
        if (!old.bind(1, path).next())
            return false;
        removed.append(old.text(0));
        Statement erase(m_db, "DELETE FROM files WHERE path = ?");
        if (!erase.bind(1, path).run())
            return false;
    }
    removeBlobs(removed);
    return true;
}

bool CloudStore::removeBelow(const QString& folder)
{
    // The list is a snapshot, and each file is then removed on its own under a new lock. A file
    // added meanwhile stays, and one already gone is skipped.
    const QStringList paths = pathsBelow(folder);
    bool any = false;
    // removeFile() stands on the left so that it runs for each path; with the operands swapped,
    // the first success would stop further removals.
    for (const QString& path : paths)
        any = removeFile(path) || any;
    return any;
}

// Waits for the project's turn and returns it as a lock; the turn lasts as long as the caller
// keeps that object. The mutex is recursive, so a thread that has the turn may ask for it again,
// and the lock must be released on the thread that took it.
std::unique_lock<std::recursive_mutex> CloudStore::lockDocument(qint64 projectId)
{
    std::recursive_mutex* documentMutex = nullptr;
    DocumentTurnWatch watch;
    {
        // Guards the table and the watch only, and is released before the wait below, so that
        // waiting for one project does not block the others.
        std::lock_guard<std::mutex> lock(m_documentLocksMutex);
        std::unique_ptr<std::recursive_mutex>& entry = m_documentLocks[projectId];
        if (!entry)
            entry = std::make_unique<std::recursive_mutex>();
        // The pointer is used after the table's lock is gone. The unique_ptr keeps the mutex in
        // place when the table grows, but an entry must not be erased while someone holds or
        // awaits its turn.
        documentMutex = entry.get();
        watch = m_documentTurnWatch;
    }
    // The watch is told false before the wait and true once the turn is gained. It runs on a copy
    // and outside the table's lock, so it may itself call setDocumentTurnWatch() without hanging.
    if (watch)
        watch(projectId, false);
    std::unique_lock<std::recursive_mutex> turn(*documentMutex);
    if (watch)
        watch(projectId, true);
    return turn;
}

// Calls of lockDocument() that have already copied the former watch go on using it.
void CloudStore::setDocumentTurnWatch(DocumentTurnWatch watch)
{
    std::lock_guard<std::mutex> lock(m_documentLocksMutex);
    m_documentTurnWatch = std::move(watch);
}

qint64 CloudStore::queueMessage(const CloudMessage& message)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return insertMessage(message);
}

// Queues one copy for each receiver, or none at all, and returns the new ids in the order of the
// receivers. An empty result means failure or an empty list of receivers. A receiver listed twice
// gets two copies.
QVector<qint64> CloudStore::queueCopies(const CloudMessage& message, const QVector<qint64>& receivers)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    Transaction transaction(m_db);
    if (!transaction.isOpen())
        return {};
    QVector<qint64> ids;
    CloudMessage copy = message;
    for (const qint64 receiver : receivers) {
        copy.receiverId = receiver;
        const qint64 id = insertMessage(copy);
        // Leaving here lets the transaction's destructor undo the copies already inserted.
        if (!id)
            return {};
        ids.append(id);
    }
    if (!transaction.commit())
        return {};
    return ids;
}

// Takes no lock, so the caller must hold m_mutex. Returns 0 on failure, such as an unknown
// receiver; the sender is not checked.
qint64 CloudStore::insertMessage(const CloudMessage& message)
{
    Statement insert(m_db,
                     "INSERT INTO messages(receiver_id, sender_id, type, text, project_id, reply_id, date) "
                     "VALUES(?, ?, ?, ?, ?, ?, ?)");
    insert.bind(1, message.receiverId).bind(2, message.senderId).bind(3, qint64(message.type));
    insert.bind(4, message.text).bind(5, message.projectId).bind(6, message.replyId);
    // Message dates are in milliseconds while now() counts seconds, so a clock of 1700 gives
    // 1700000. A date of 0 means the present.
    insert.bind(7, message.date ? message.date : now() * 1000);
    if (!insert.run())
        return 0;
    return sqlite3_last_insert_rowid(m_db);
}

// Messages stay queued until a later call acknowledges them, so a lost reply loses nothing. With
// 5, 6 and 7 waiting, acknowledging 6 deletes 5 and 6 and returns 7; an acknowledged id of 0
// deletes nothing. An empty list can also mean failure.
QVector<CloudMessage> CloudStore::pendingMessages(qint64 receiverId, qint64 acknowledgedId, int max)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    Transaction transaction(m_db);
    if (acknowledgedId > 0 && !dropMessagesUpTo(receiverId, acknowledgedId))
        return {};
    const QVector<CloudMessage> messages = waitingMessages(receiverId, max);
    if (!transaction.commit())
        return {};
    return messages;
}

// Hands messages out once, without acknowledgement. With 5, 6 and 7 waiting and a maximum of 2, it
// returns 5 and 6 and leaves 7. If the commit fails it returns nothing, as the messages are then
// still queued.
QVector<CloudMessage> CloudStore::takeMessages(qint64 receiverId, int max)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    Transaction transaction(m_db);
    const QVector<CloudMessage> messages = waitingMessages(receiverId, max);
    if (!messages.isEmpty() && !dropMessagesUpTo(receiverId, messages.last().id))
        return {};
    if (!transaction.commit())
        return {};
    return messages;
}

// The caller must hold m_mutex. The order by id is what lets takeMessages() use the last id as the
// bound for deletion.
QVector<CloudMessage> CloudStore::waitingMessages(qint64 receiverId, int max)
{
    QVector<CloudMessage> messages;
    Statement rows(m_db,
                   "SELECT id, sender_id, type, text, project_id, reply_id, date FROM messages "
                   "WHERE receiver_id = ? ORDER BY id LIMIT ?");
    rows.bind(1, receiverId).bind(2, qint64(max));
    while (rows.next()) {
        CloudMessage message;
        message.id = rows.integer(0);
        message.receiverId = receiverId;
        message.senderId = rows.integer(1);
        message.type = int(rows.integer(2));
        message.text = rows.text(3);
        message.projectId = rows.integer(4);
        message.replyId = rows.integer(5);
        message.date = rows.integer(6);
        messages.append(message);
    }
    return messages;
}

bool CloudStore::dropMessagesUpTo(qint64 receiverId, qint64 lastId)
{
    // Ids are shared by all receivers, so the receiver must be part of the condition, or other
    // people's older messages would go too.
    Statement remove(m_db, "DELETE FROM messages WHERE receiver_id = ? AND id <= ?");
    return remove.bind(1, receiverId).bind(2, lastId).run();
}

// Tells the owner and members except the sender. The two calls lock m_mutex one after the other,
// so it must not be held here. A failure to queue is not reported.
void CloudStore::tellProjectChanged(qint64 projectId, qint64 senderId)
{
    CloudMessage message;
    message.senderId = senderId;
    message.type = kProjectChangedType;
    message.projectId = projectId;
    QVector<qint64> others = projectPeople(projectId);
    others.removeAll(senderId);
    queueCopies(message, others);
}

// In seconds. A clock given in the options replaces the system's, and session ends, stored times
// and default message dates all follow it.
qint64 CloudStore::now() const
{
    return m_options.clock ? m_options.clock() : QDateTime::currentSecsSinceEpoch();
}

QString CloudStore::blobFolder() const
{
    return QDir(m_options.stateDir).filePath(QLatin1String(kBlobFolder));
}

// Takes no lock and changes no rows; callers delete or replace the rows first. A blob that is
// already gone is passed over.
void CloudStore::removeBlobs(const QStringList& names)
{
    const QDir folder(blobFolder());
    for (const QString& name : names)
        QFile::remove(folder.filePath(name));
}

// Social.

bool CloudStore::userByName(const QString& name, CloudUser* user)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    const QByteArray sql = QByteArray("SELECT ") + kUserColumns + " FROM users WHERE name = ?";
    Statement row(m_db, sql.constData());
    return row.bind(1, name).next() && readUser(row, user);
}

// Finds the text anywhere in a public user's name, ignoring case for ASCII letters only. An empty
// text matches each public user, up to the maximum.
QVector<qint64> CloudStore::searchPublicUsers(const QString& text, int max)
{
    QString pattern = text;
    // Backslashes must be doubled first; done later, this would also double those added before %
    // and _. The text a_b% becomes a\_b\%, so both signs are matched literally.
    pattern.replace(QLatin1Char('\\'), QLatin1String("\\\\"));
    pattern.replace(QLatin1Char('%'), QLatin1String("\\%"));
    pattern.replace(QLatin1Char('_'), QLatin1String("\\_"));
    std::lock_guard<std::mutex> lock(m_mutex);
    Statement rows(m_db, "SELECT id FROM users WHERE public = 1 AND name LIKE ? ESCAPE '\\' ORDER BY id LIMIT ?");
    rows.bind(1, QLatin1Char('%') + pattern + QLatin1Char('%')).bind(2, qint64(max));
    return rows.integers();
}

// Uses the same limit as sessionUser(), where a session still counts in its last second, but does
// not renew it.
bool CloudStore::isOnline(qint64 userId)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    Statement row(m_db, "SELECT 1 FROM sessions WHERE user_id = ? AND expires >= ?");
    return row.bind(1, userId).bind(2, now()).next();
}

// Combines the rows of both directions, seen from userId. A missing row leaves that side at its
// default in CloudFriendship.
CloudFriendship CloudStore::friendship(qint64 userId, qint64 buddyId)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    CloudFriendship pair;
    Statement rows(m_db,
                   "SELECT user_id, love, initiator FROM loves WHERE (user_id = ?1 AND buddy_id = ?2) "
                   "OR (user_id = ?2 AND buddy_id = ?1)");
    rows.bind(1, userId).bind(2, buddyId);
    while (rows.next()) {
        if (rows.integer(0) == userId)
            pair.userLove = int(rows.integer(1));
        else
            pair.buddyLove = int(rows.integer(1));
        // Either row may carry the initiator; 0 means none and does not overwrite one already
        // found.
        if (rows.integer(2))
            pair.initiator = rows.integer(2);
    }
    return pair;
}

// Writes one direction only, so a friendship accepted by both sides takes two calls. On an
// existing row just the love value changes: the initiator passed then is ignored and the first one
// stays.
bool CloudStore::setLove(qint64 userId, qint64 buddyId, int love, qint64 initiator)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    Statement upsert(m_db,
                     "INSERT INTO loves(user_id, buddy_id, love, initiator) VALUES(?1, ?2, ?3, ?4) "
                     "ON CONFLICT(user_id, buddy_id) DO UPDATE SET love = ?3");
    return upsert.bind(1, userId).bind(2, buddyId).bind(3, qint64(love)).bind(4, initiator).run();
}

// Deletes both directions together, and returns true if at least one of them existed.
bool CloudStore::removeFriendship(qint64 userId, qint64 buddyId)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    Statement remove(m_db,
                     "DELETE FROM loves WHERE (user_id = ?1 AND buddy_id = ?2) OR (user_id = ?2 AND buddy_id = ?1)");
    return remove.bind(1, userId).bind(2, buddyId).run() && sqlite3_changes(m_db) > 0;
}

// Includes ties with a row in only one direction, whatever their love value. UNION drops the
// double that a pair with both rows would give.
QVector<qint64> CloudStore::relatedUsers(qint64 userId)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    Statement rows(m_db,
                   "SELECT buddy_id FROM loves WHERE user_id = ?1 UNION "
                   "SELECT user_id FROM loves WHERE buddy_id = ?1 ORDER BY 1");
    rows.bind(1, userId);
    return rows.integers();
}

// UNION also keeps an owner who is listed as a member from appearing twice, so
// tellProjectChanged() sends each person one message.
QVector<qint64> CloudStore::projectPeople(qint64 projectId)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    Statement rows(m_db,
                   "SELECT owner_id FROM projects WHERE id = ?1 UNION "
                   "SELECT user_id FROM members WHERE project_id = ?1 ORDER BY 1");
    rows.bind(1, projectId);
    return rows.integers();
}

// The user is the primary key, so a new address replaces the last one and no history is kept.
void CloudStore::setAddress(qint64 userId, const QString& address)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    Statement upsert(m_db, "INSERT OR REPLACE INTO addresses(user_id, address) VALUES(?, ?)");
    upsert.bind(1, userId).bind(2, address).run();
}

QString CloudStore::address(qint64 userId)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    Statement row(m_db, "SELECT address FROM addresses WHERE user_id = ?");
    return row.bind(1, userId).next() ? row.text(0) : QString();
}

// Returns 0 on failure. The owner must exist, but the project id is stored unchecked, as it has no
// foreign key.
qint64 CloudStore::addChat(const QString& name, qint64 projectId, qint64 ownerId)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    Statement insert(m_db, "INSERT INTO chats(name, project_id, owner_id) VALUES(?, ?, ?)");
    if (!insert.bind(1, name).bind(2, projectId).bind(3, ownerId).run())
        return 0;
    return sqlite3_last_insert_rowid(m_db);
}

// Returns the chats of all users; who may see which is left to the caller.
QVector<CloudChat> CloudStore::chats()
{
    std::lock_guard<std::mutex> lock(m_mutex);
    Statement rows(m_db, "SELECT id, name, project_id, owner_id FROM chats ORDER BY id");
    QVector<CloudChat> chats;
    // The values fill CloudChat in the order of its fields, so the column order here and in chat()
    // depends on that type.
    while (rows.next())
        chats.append({rows.integer(0), rows.text(1), rows.integer(2), rows.integer(3)});
    return chats;
}

bool CloudStore::chat(qint64 chatId, CloudChat* chat)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    Statement row(m_db, "SELECT id, name, project_id, owner_id FROM chats WHERE id = ?");
    if (!row.bind(1, chatId).next())
        return false;
    *chat = {row.integer(0), row.text(1), row.integer(2), row.integer(3)};
    return true;
}

// The foreign key makes this fail for an unknown chat.
bool CloudStore::addChatLine(qint64 chatId, const QString& text)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    Statement insert(m_db, "INSERT INTO chat_lines(chat_id, text) VALUES(?, ?)");
    return insert.bind(1, chatId).bind(2, text).run();
}

QStringList CloudStore::chatLines(qint64 chatId, int max)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    Statement rows(m_db,
                   "SELECT text FROM (SELECT id, text FROM chat_lines WHERE chat_id = ? ORDER BY id DESC LIMIT ?) "
                   "ORDER BY id");
    rows.bind(1, chatId).bind(2, qint64(max));
    QStringList lines;
    while (rows.next())
        lines.append(rows.text(0));
    return lines;
}
