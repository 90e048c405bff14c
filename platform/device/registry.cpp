// registry.cpp: the registry hive in SQLite.
//
// Three tables: reg_keys (a tree through `parent`; the four roots have fixed
// ids 1..4 and no parent), reg_values and reg_classes (the classes keys were
// made with), each row with its checksum. Each name is stored as given and
// again folded, and lookups go through the folded copy. Key ids come from
// AUTOINCREMENT so a deleted key's id is never handed out again and stale
// ids keep failing with ERROR_KEY_DELETED, as a handle to a deleted key does.
#include "device/registry.h"

#include <sqlite3.h>

#include <unistd.h>
#include <zlib.h>

#include <algorithm>

#include "common/casefold.h"
#include "common/utf.h"

namespace dev {

namespace {

constexpr int64_t kRootIds[] = {1, 2, 3, 4};  // HKCR, HKCU, HKLM, HKU, in HKEY_*_NUMBER order

// `sum` is each row's checksum (kKeySum, kValueSum): SQLite checks the
// pages and the indexes, not the bytes of a column no index holds.
const char* const kSchema =
    "CREATE TABLE IF NOT EXISTS reg_keys("
    "  id INTEGER PRIMARY KEY AUTOINCREMENT,"
    "  parent INTEGER,"
    "  name TEXT NOT NULL,"
    "  folded TEXT NOT NULL,"
    "  sum INTEGER NOT NULL DEFAULT 0);"
    "CREATE UNIQUE INDEX IF NOT EXISTS reg_keys_child ON reg_keys(parent, folded);"
    "CREATE TABLE IF NOT EXISTS reg_values("
    "  key INTEGER NOT NULL,"
    "  name TEXT NOT NULL,"
    "  folded TEXT NOT NULL,"
    "  type INTEGER NOT NULL,"
    "  data BLOB NOT NULL,"
    "  sum INTEGER NOT NULL DEFAULT 0,"
    "  UNIQUE(key, folded));"
    "INSERT OR IGNORE INTO reg_keys(id, parent, name, folded) VALUES"
    "  (1, NULL, 'HKEY_CLASSES_ROOT', 'HKEY_CLASSES_ROOT'),"
    "  (2, NULL, 'HKEY_CURRENT_USER', 'HKEY_CURRENT_USER'),"
    "  (3, NULL, 'HKEY_LOCAL_MACHINE', 'HKEY_LOCAL_MACHINE'),"
    "  (4, NULL, 'HKEY_USERS', 'HKEY_USERS');";
// A key's class, when it was given one: a table of its own, which hives
// made before classes gain when they are opened.
const char* const kClassSchema =
    "CREATE TABLE IF NOT EXISTS reg_classes("
    "  key INTEGER PRIMARY KEY,"
    "  class TEXT NOT NULL,"
    "  sum INTEGER NOT NULL);";
// Hives made before rows had checksums get their column, filled in then.
const char* const kAddSums =
    "ALTER TABLE reg_keys ADD COLUMN sum INTEGER NOT NULL DEFAULT 0;"
    "ALTER TABLE reg_values ADD COLUMN sum INTEGER NOT NULL DEFAULT 0;";
// The checksums of rows that have none yet (the roots just made, or every
// row of a hive that had no checksums).
std::string fillSums() {
    return std::string("UPDATE reg_keys SET sum = ") + Registry::kKeySum + " WHERE sum = 0;" +
           "UPDATE reg_values SET sum = " + Registry::kValueSum + " WHERE sum = 0;";
}

// Everything below a key, the key included.
const char* const kDeleteTreeValues =
    "WITH RECURSIVE sub(id) AS (SELECT ?1 UNION ALL "
    "  SELECT k.id FROM reg_keys k JOIN sub ON k.parent = sub.id) "
    "DELETE FROM reg_values WHERE key IN sub";
const char* const kDeleteTreeClasses =
    "WITH RECURSIVE sub(id) AS (SELECT ?1 UNION ALL "
    "  SELECT k.id FROM reg_keys k JOIN sub ON k.parent = sub.id) "
    "DELETE FROM reg_classes WHERE key IN sub";
const char* const kDeleteTreeKeys =
    "WITH RECURSIVE sub(id) AS (SELECT ?1 UNION ALL "
    "  SELECT k.id FROM reg_keys k JOIN sub ON k.parent = sub.id) "
    "DELETE FROM reg_keys WHERE id IN sub";

const char* const kKeyExists = "SELECT 1 FROM reg_keys WHERE id = ?1";
const char* const kFindChild = "SELECT id FROM reg_keys WHERE parent = ?1 AND folded = ?2";
const char* const kInsertKey =
    "INSERT INTO reg_keys(parent, name, folded, sum) VALUES (?1, ?2, ?3, reg_sum(?1, ?2, ?3))";
const char* const kQueryValue = "SELECT type, data FROM reg_values WHERE key = ?1 AND folded = ?2";
// An existing value keeps its place in enumeration and the spelling of its name.
const char* const kSetValue =
    "INSERT INTO reg_values(key, name, folded, type, data, sum) "
    "VALUES (?1, ?2, ?3, ?4, ?5, reg_sum(?1, ?2, ?3, ?4, ?5)) "
    "ON CONFLICT(key, folded) DO UPDATE SET type = excluded.type, data = excluded.data, "
    "sum = reg_sum(key, name, folded, excluded.type, excluded.data)";
const char* const kDeleteValue = "DELETE FROM reg_values WHERE key = ?1 AND folded = ?2";
const char* const kInsertClass = "INSERT INTO reg_classes(key, class, sum) VALUES (?1, ?2, reg_sum(?1, ?2))";
const char* const kEnumKey =
    "SELECT k.name, coalesce(c.class, '') FROM reg_keys k LEFT JOIN reg_classes c ON c.key = k.id "
    "WHERE k.parent = ?1 ORDER BY k.folded LIMIT 1 OFFSET ?2";
const char* const kKeyClass = "SELECT class FROM reg_classes WHERE key = ?1";
const char* const kListSubKeyClasses =
    "SELECT c.class FROM reg_keys k JOIN reg_classes c ON c.key = k.id WHERE k.parent = ?1";
const char* const kEnumValue =
    "SELECT name, type, data FROM reg_values WHERE key = ?1 ORDER BY folded LIMIT 1 OFFSET ?2";
const char* const kListKeyNames = "SELECT name FROM reg_keys WHERE parent = ?1";
const char* const kListValueSizes = "SELECT name, length(data) FROM reg_values WHERE key = ?1";

// Resets a cached statement when the call is done with it, so that no
// statement keeps a read transaction open between calls.
struct Query {
    sqlite3_stmt* s;
    explicit Query(sqlite3_stmt* st) : s(st) {}
    ~Query() {
        if (s) {
            sqlite3_reset(s);
            sqlite3_clear_bindings(s);
        }
    }
    explicit operator bool() const { return s != nullptr; }
    void bind(int i, int64_t v) { sqlite3_bind_int64(s, i, v); }
    void bind(int i, const std::string& t) {
        sqlite3_bind_text(s, i, t.data(), static_cast<int>(t.size()), SQLITE_TRANSIENT);
    }
    void bindBlob(int i, const std::vector<uint8_t>& d) {
        if (d.empty())
            sqlite3_bind_zeroblob(s, i, 0);  // an empty blob, not NULL
        else
            sqlite3_bind_blob(s, i, d.data(), static_cast<int>(d.size()), SQLITE_TRANSIENT);
    }
    int step() { return sqlite3_step(s); }
    std::string text(int col) {
        const unsigned char* p = sqlite3_column_text(s, col);
        return p ? std::string(reinterpret_cast<const char*>(p), sqlite3_column_bytes(s, col)) : std::string();
    }
    std::vector<uint8_t> blob(int col) {
        const auto* p = static_cast<const uint8_t*>(sqlite3_column_blob(s, col));
        int n = sqlite3_column_bytes(s, col);
        return p ? std::vector<uint8_t>(p, p + n) : std::vector<uint8_t>();
    }
};

bool validName(std::u16string_view name) {
    return name.size() <= kMaxRegNameLength && name.find(u'\0') == std::u16string_view::npos;
}

std::string foldedUtf8(std::u16string_view name) { return ce::utf16ToUtf8(foldRegName(name)); }

// Splits "A\B\C" into its levels. A single trailing '\' is allowed; an empty
// level anywhere else, or a level that is not a valid name, fails.
bool splitPath(std::u16string_view path, std::vector<std::u16string_view>& levels) {
    levels.clear();
    if (path.empty()) return true;
    if (path.back() == u'\\') path.remove_suffix(1);
    size_t start = 0;
    while (true) {
        size_t end = path.find(u'\\', start);
        std::u16string_view level = path.substr(start, end == std::u16string_view::npos ? end : end - start);
        if (level.empty() || !validName(level)) return false;
        levels.push_back(level);
        if (end == std::u16string_view::npos) return true;
        start = end + 1;
    }
}

bool isRoot(int64_t id) { return id >= kRootIds[0] && id <= kRootIds[3]; }

}  // namespace

std::u16string foldRegName(std::u16string_view name) {
    std::u16string out(name);
    for (auto& c : out) c = ce::foldRegistryChar(c);
    return out;
}

// One transaction; rolled back unless committed.
// Inside an open Batch it is a savepoint of the batch's transaction, so that
// a failed call still leaves nothing behind.
class Registry::Txn {
public:
    Txn(Registry& r, bool write) : r_(r), nested_(r.batchOpen_) {
        active_ = r_.exec(nested_ ? "SAVEPOINT call" : write ? "BEGIN IMMEDIATE" : "BEGIN");
    }
    ~Txn() {
        if (active_) r_.exec(nested_ ? "ROLLBACK TO call; RELEASE call" : "ROLLBACK");
    }
    bool ok() const { return active_; }
    bool commit() {
        if (!active_) return false;
        if (!r_.exec(nested_ ? "RELEASE call" : "COMMIT")) return false;  // rolled back by the destructor
        active_ = false;
        return true;
    }

private:
    Registry& r_;
    bool nested_;
    bool active_ = false;
};

Registry::Batch::Batch(Registry& r, bool durable) : r_(r), durable_(durable) {
    std::lock_guard<std::mutex> lock(r_.mu_);
    if (!r_.db_ || r_.batchOpen_) return;
    if (!durable_) r_.exec("PRAGMA synchronous=NORMAL");
    if (r_.exec("BEGIN IMMEDIATE"))
        r_.batchOpen_ = open_ = true;
    else if (!durable_)
        r_.exec("PRAGMA synchronous=FULL");
}

Registry::Batch::~Batch() {
    std::lock_guard<std::mutex> lock(r_.mu_);
    if (!open_) return;
    r_.batchOpen_ = false;
    if (!r_.exec("COMMIT")) r_.exec("ROLLBACK");
    if (!durable_) r_.exec("PRAGMA synchronous=FULL");
}

Registry::~Registry() { close(); }

void Registry::close() {
    std::lock_guard<std::mutex> lock(mu_);
    for (auto& [sql, s] : stmts_) sqlite3_finalize(s);
    stmts_.clear();
    if (db_) sqlite3_close_v2(db_);
    db_ = nullptr;
}

namespace {

// One number for a row's columns (CRC-32 over each one's type, length and
// bytes), kept in the row and checked when the hive is opened.
void regSum(sqlite3_context* ctx, int argc, sqlite3_value** argv) {
    uLong crc = crc32(0, nullptr, 0);
    for (int i = 0; i < argc; ++i) {
        unsigned char tag = static_cast<unsigned char>(sqlite3_value_type(argv[i]));
        crc = crc32(crc, &tag, 1);
        unsigned char bytes[8];
        if (tag == SQLITE_INTEGER) {
            uint64_t v = static_cast<uint64_t>(sqlite3_value_int64(argv[i]));
            for (int b = 0; b < 8; ++b) bytes[b] = static_cast<unsigned char>(v >> (8 * b));
            crc = crc32(crc, bytes, 8);
        } else if (tag == SQLITE_TEXT || tag == SQLITE_BLOB) {
            const void* p = tag == SQLITE_TEXT ? static_cast<const void*>(sqlite3_value_text(argv[i]))
                                               : sqlite3_value_blob(argv[i]);
            uint32_t n = static_cast<uint32_t>(sqlite3_value_bytes(argv[i]));
            for (int b = 0; b < 4; ++b) bytes[b] = static_cast<unsigned char>(n >> (8 * b));
            crc = crc32(crc, bytes, 4);
            if (p && n) crc = crc32(crc, static_cast<const Bytef*>(p), n);
        }
    }
    // Never 0, which marks a row whose checksum is yet to be filled in.
    sqlite3_result_int64(ctx, static_cast<int64_t>(crc) + 1);
}

// Whether the tables of an existing file are this registry's: its two tables
// with their columns (`sums`: with their checksums; a hive made before rows
// had them has none), and the four roots. `what` says what differs.
bool hiveSchemaHolds(sqlite3* db, bool& sums, std::string& what) {
    struct Table {
        const char* name;
        std::vector<std::string> columns;
    };
    const Table tables[] = {{"reg_keys", {"id", "parent", "name", "folded", "sum"}},
                            {"reg_values", {"key", "name", "folded", "type", "data", "sum"}}};
    int withSums = 0;
    for (const Table& t : tables) {
        std::vector<std::string> have;
        std::string sql = std::string("PRAGMA table_info(") + t.name + ")";
        sqlite3_stmt* s = nullptr;
        if (sqlite3_prepare_v2(db, sql.c_str(), -1, &s, nullptr) != SQLITE_OK) {
            what = sqlite3_errmsg(db);
            return false;
        }
        int rc;
        while ((rc = sqlite3_step(s)) == SQLITE_ROW) {
            const unsigned char* n = sqlite3_column_text(s, 1);
            have.emplace_back(n ? reinterpret_cast<const char*>(n) : "");
        }
        sqlite3_finalize(s);
        if (rc != SQLITE_DONE) {
            what = sqlite3_errmsg(db);
            return false;
        }
        std::vector<std::string> without(t.columns.begin(), t.columns.end() - 1);
        if (have != t.columns && have != without) {
            what = have.empty() ? std::string("its table ") + t.name + " is missing"
                                : std::string("its table ") + t.name + " has other columns";
            return false;
        }
        withSums += have == t.columns;
    }
    if (withSums == 1) {
        what = "one of its tables has checksums, the other not";
        return false;
    }
    sums = withSums == 2;
    sqlite3_stmt* s = nullptr;
    // The classes' table, when the hive has one, is as this registry makes it.
    std::vector<std::string> classColumns;
    if (sqlite3_prepare_v2(db, "PRAGMA table_info(reg_classes)", -1, &s, nullptr) != SQLITE_OK) {
        what = sqlite3_errmsg(db);
        return false;
    }
    while (sqlite3_step(s) == SQLITE_ROW) {
        const unsigned char* n = sqlite3_column_text(s, 1);
        classColumns.emplace_back(n ? reinterpret_cast<const char*>(n) : "");
    }
    sqlite3_finalize(s);
    if (!classColumns.empty() && classColumns != std::vector<std::string>{"key", "class", "sum"}) {
        what = "its table reg_classes has other columns";
        return false;
    }
    const char* roots = "SELECT count(*) FROM reg_keys WHERE id BETWEEN 1 AND 4 AND parent IS NULL";
    bool ok = sqlite3_prepare_v2(db, roots, -1, &s, nullptr) == SQLITE_OK && sqlite3_step(s) == SQLITE_ROW &&
              sqlite3_column_int64(s, 0) == 4;
    if (!ok) what = "its four root keys are not all there";
    sqlite3_finalize(s);
    return ok;
}

}  // namespace

bool Registry::hasClassTable(sqlite3* db) {
    sqlite3_stmt* s = nullptr;
    bool has = sqlite3_prepare_v2(db, "SELECT 1 FROM sqlite_master WHERE type = 'table' AND name = 'reg_classes'", -1,
                                  &s, nullptr) == SQLITE_OK &&
               sqlite3_step(s) == SQLITE_ROW;
    sqlite3_finalize(s);
    return has;
}

namespace {

// Whether the file holds any table at all (a new or 0-byte file holds none).
// -1 when the file cannot be read.
int hiveTableCount(sqlite3* db) {
    sqlite3_stmt* s = nullptr;
    int n = -1;
    if (sqlite3_prepare_v2(db, "SELECT count(*) FROM sqlite_master WHERE type = 'table'", -1, &s, nullptr) ==
            SQLITE_OK &&
        sqlite3_step(s) == SQLITE_ROW)
        n = sqlite3_column_int(s, 0);
    sqlite3_finalize(s);
    return n;
}

}  // namespace

std::string Registry::checkHive(sqlite3* db, bool& empty, bool& sums) {
    // Reads only: a hive that fails is left as it was.
    empty = false;
    sums = true;
    sqlite3_stmt* s = nullptr;
    if (sqlite3_prepare_v2(db, "PRAGMA integrity_check(1)", -1, &s, nullptr) != SQLITE_OK) {
        std::string why = sqlite3_errmsg(db);
        sqlite3_finalize(s);
        return "is damaged (" + why + ")";
    }
    int rc = sqlite3_step(s);
    std::string first;
    if (rc == SQLITE_ROW) {
        const unsigned char* t = sqlite3_column_text(s, 0);
        first = t ? reinterpret_cast<const char*>(t) : "";
    } else {
        first = sqlite3_errmsg(db);
    }
    sqlite3_finalize(s);
    // One line: "*** in database main ***\nPage 8: ..." reads as "Page 8: ...".
    const std::string banner = "*** in database main ***\n";
    if (first.rfind(banner, 0) == 0) first.erase(0, banner.size());
    std::replace(first.begin(), first.end(), '\n', ' ');
    if (first != "ok") return "is damaged (" + first + ")";
    int tables = hiveTableCount(db);
    if (tables < 0) return std::string("is damaged (") + sqlite3_errmsg(db) + ")";
    if (tables == 0) {
        empty = true;
        return {};
    }
    std::string what;
    if (!hiveSchemaHolds(db, sums, what)) return "is not a registry hive of this device (" + what + ")";
    if (!sums) return {};
    // Every row's bytes as they were written.
    std::string sql = std::string("SELECT (SELECT count(*) FROM reg_keys WHERE sum IS NOT ") + kKeySum +
                      "), (SELECT count(*) FROM reg_values WHERE sum IS NOT " + kValueSum + ")";
    if (hasClassTable(db))
        sql = std::string("SELECT (SELECT count(*) FROM reg_keys WHERE sum IS NOT ") + kKeySum +
              ") + (SELECT count(*) FROM reg_classes WHERE sum IS NOT " + kClassSum +
              "), (SELECT count(*) FROM reg_values WHERE sum IS NOT " + kValueSum + ")";
    if (sqlite3_prepare_v2(db, sql.c_str(), -1, &s, nullptr) != SQLITE_OK || sqlite3_step(s) != SQLITE_ROW) {
        std::string why = sqlite3_errmsg(db);
        sqlite3_finalize(s);
        return "is damaged (" + why + ")";
    }
    int64_t keys = sqlite3_column_int64(s, 0), values = sqlite3_column_int64(s, 1);
    sqlite3_finalize(s);
    if (keys || values)
        return "is damaged (" + std::to_string(keys) + " keys and " + std::to_string(values) +
               " values do not match their checksums)";
    return {};
}

int Registry::openReader(const std::string& path, int flags, sqlite3*& db, std::vector<std::string>& made) {
    made.clear();
    for (const char* suffix : {"-wal", "-shm"})
        if (::access((path + suffix).c_str(), F_OK) != 0) made.push_back(path + suffix);
    int rc = sqlite3_open_v2(path.c_str(), &db, flags, nullptr);
    if (db) {
        sqlite3_db_config(db, SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 1, nullptr);
        sqlite3_create_function(db, "reg_sum", -1, SQLITE_UTF8 | SQLITE_DETERMINISTIC, nullptr, regSum, nullptr,
                                nullptr);
    }
    return rc;
}

void Registry::closeReader(sqlite3* db, const std::vector<std::string>& made) {
    if (db) sqlite3_close_v2(db);
    for (const std::string& p : made) ::unlink(p.c_str());
}

bool Registry::open(const std::string& path, std::string& error, bool create) {
    close();
    std::lock_guard<std::mutex> lock(mu_);
    sqlite3* db = nullptr;
    // A hive that is refused is not written to, not even by the checkpoint
    // that closing a connection makes, and the files a reader makes beside it
    // go again.
    std::vector<std::string> made;
    int rc = openReader(path, SQLITE_OPEN_READWRITE | (create ? SQLITE_OPEN_CREATE : 0), db, made);
    auto bail = [&](const std::string& what) {
        error = what;
        lastError_ = error;
        closeReader(db, made);
        return false;
    };
    if (rc != SQLITE_OK) return bail("cannot open " + path + ": " + (db ? sqlite3_errmsg(db) : sqlite3_errstr(rc)));
    sqlite3_busy_timeout(db, 5000);
    sqlite3_extended_result_codes(db, 1);
    bool empty = false, sums = true;
    std::string wrong = checkHive(db, empty, sums);
    if (!wrong.empty()) return bail(path + " " + wrong);
    if (empty && !create) return bail(path + " holds no registry");
    sqlite3_db_config(db, SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 0, nullptr);
    // WAL where the file system allows it; the rollback journal otherwise.
    // From here on synchronous=FULL makes each commit durable on return.
    const char* setup = "PRAGMA journal_mode=WAL; PRAGMA synchronous=FULL;";
    if (sqlite3_exec(db, setup, nullptr, nullptr, nullptr) != SQLITE_OK)
        return bail("cannot set up " + path + ": " + sqlite3_errmsg(db));
    if (empty || !sums) {
        std::string schema = "BEGIN IMMEDIATE;";
        schema += empty ? kSchema : kAddSums;
        schema += fillSums() + "COMMIT;";
        if (sqlite3_exec(db, schema.c_str(), nullptr, nullptr, nullptr) != SQLITE_OK) {
            std::string msg = sqlite3_errmsg(db);
            sqlite3_exec(db, "ROLLBACK", nullptr, nullptr, nullptr);
            return bail("cannot " + std::string(empty ? "create the registry tables in " : "add checksums to ") +
                        path + ": " + msg);
        }
    }
    if (sqlite3_exec(db, kClassSchema, nullptr, nullptr, nullptr) != SQLITE_OK)
        return bail("cannot create the classes' table in " + path + ": " + sqlite3_errmsg(db));
    db_ = db;
    return true;
}

int64_t Registry::rootKey(uint32_t hkey) const {
    if (hkey >= HKEY_CLASSES_ROOT_NUMBER && hkey <= HKEY_USERS_NUMBER) return kRootIds[hkey - HKEY_CLASSES_ROOT_NUMBER];
    return -1;
}

std::string Registry::lastError() const {
    std::lock_guard<std::mutex> lock(mu_);
    return lastError_;
}

sqlite3_stmt* Registry::stmt(const char* sql) {
    auto it = stmts_.find(sql);
    if (it != stmts_.end()) return it->second;
    sqlite3_stmt* s = nullptr;
    if (sqlite3_prepare_v3(db_, sql, -1, SQLITE_PREPARE_PERSISTENT, &s, nullptr) != SQLITE_OK) {
        lastError_ = sqlite3_errmsg(db_);
        return nullptr;
    }
    stmts_.emplace(sql, s);
    return s;
}

uint32_t Registry::fail() {
    if (db_) lastError_ = sqlite3_errmsg(db_);
    return ERROR_CANTOPEN;
}

bool Registry::exec(const char* sql) {
    if (sqlite3_exec(db_, sql, nullptr, nullptr, nullptr) == SQLITE_OK) return true;
    lastError_ = sqlite3_errmsg(db_);
    return false;
}

bool Registry::existsLocked(int64_t key, bool& exists) {
    Query q(stmt(kKeyExists));
    if (!q) return false;
    q.bind(1, key);
    int rc = q.step();
    if (rc != SQLITE_ROW && rc != SQLITE_DONE) return false;
    exists = rc == SQLITE_ROW;
    return true;
}

uint32_t Registry::findChild(int64_t parent, const std::u16string& folded, int64_t& child) {
    Query q(stmt(kFindChild));
    if (!q) return fail();
    q.bind(1, parent);
    q.bind(2, ce::utf16ToUtf8(folded));
    int rc = q.step();
    if (rc == SQLITE_ROW) {
        child = sqlite3_column_int64(q.s, 0);
        return ERROR_SUCCESS;
    }
    return rc == SQLITE_DONE ? ERROR_FILE_NOT_FOUND : fail();
}

// Inside a transaction: follows (and with `create`, makes) each level of
// `subKey` below `parent`.
uint32_t Registry::walk(int64_t parent, std::u16string_view subKey, bool create, int64_t& key, bool& created,
                        std::u16string_view className) {
    created = false;
    std::vector<std::u16string_view> levels;
    if (!splitPath(subKey, levels)) return ERROR_INVALID_PARAMETER;
    bool exists = false;
    if (!existsLocked(parent, exists)) return fail();
    if (!exists) return ERROR_KEY_DELETED;
    int64_t cur = parent;
    for (const auto& level : levels) {
        std::u16string folded = foldRegName(level);
        int64_t child = 0;
        uint32_t r = findChild(cur, folded, child);
        if (r == ERROR_FILE_NOT_FOUND && create) {
            Query q(stmt(kInsertKey));
            if (!q) return fail();
            q.bind(1, cur);
            q.bind(2, ce::utf16ToUtf8(level));
            q.bind(3, ce::utf16ToUtf8(folded));
            if (q.step() != SQLITE_DONE) return fail();
            child = sqlite3_last_insert_rowid(db_);
            created = true;
            if (&level == &levels.back() && !className.empty()) {
                Query c(stmt(kInsertClass));
                if (!c) return fail();
                c.bind(1, child);
                c.bind(2, ce::utf16ToUtf8(className));
                if (c.step() != SQLITE_DONE) return fail();
            }
        } else if (r != ERROR_SUCCESS) {
            return r;
        } else {
            created = false;
        }
        cur = child;
    }
    key = cur;
    return ERROR_SUCCESS;
}

uint32_t Registry::createKey(int64_t parent, std::u16string_view subKey, int64_t& key, bool& created,
                             std::u16string_view className) {
    return findKey(parent, subKey, true, key, created, className);
}

uint32_t Registry::openKey(int64_t parent, std::u16string_view subKey, int64_t& key) {
    bool created = false;
    return findKey(parent, subKey, false, key, created);
}

uint32_t Registry::findKey(int64_t parent, std::u16string_view subKey, bool create, int64_t& key, bool& created,
                           std::u16string_view className) {
    std::lock_guard<std::mutex> lock(mu_);
    created = false;
    if (!db_) return ERROR_CANTOPEN;
    Txn txn(*this, create);
    if (!txn.ok()) return fail();
    int64_t k = 0;
    bool made = false;
    uint32_t r = walk(parent, subKey, create, k, made, className);
    if (r != ERROR_SUCCESS) return r;
    if (!txn.commit()) return fail();
    key = k;
    created = made;
    return ERROR_SUCCESS;
}

uint32_t Registry::deleteKey(int64_t parent, std::u16string_view subKey) {
    std::lock_guard<std::mutex> lock(mu_);
    if (!db_) return ERROR_CANTOPEN;
    Txn txn(*this, true);
    if (!txn.ok()) return fail();
    int64_t target = 0;
    bool made = false;
    uint32_t r = walk(parent, subKey, false, target, made);
    if (r != ERROR_SUCCESS) return r;
    if (isRoot(target)) return ERROR_INVALID_PARAMETER;
    for (const char* sql : {kDeleteTreeValues, kDeleteTreeClasses, kDeleteTreeKeys}) {
        Query q(stmt(sql));
        if (!q) return fail();
        q.bind(1, target);
        if (q.step() != SQLITE_DONE) return fail();
    }
    if (!txn.commit()) return fail();
    return ERROR_SUCCESS;
}

bool Registry::keyExists(int64_t key) {
    std::lock_guard<std::mutex> lock(mu_);
    if (!db_) return false;
    bool exists = false;
    return existsLocked(key, exists) && exists;
}

template <class F>
uint32_t Registry::inKey(int64_t key, bool write, bool valid, F&& body) {
    std::lock_guard<std::mutex> lock(mu_);
    if (!db_) return ERROR_CANTOPEN;
    if (!valid) return ERROR_INVALID_PARAMETER;
    Txn txn(*this, write);
    if (!txn.ok()) return fail();
    bool exists = false;
    if (!existsLocked(key, exists)) return fail();
    if (!exists) return ERROR_KEY_DELETED;
    uint32_t r = body();
    if (r == ERROR_SUCCESS && write && !txn.commit()) return fail();
    return r;
}

uint32_t Registry::queryValue(int64_t key, std::u16string_view name, uint32_t& type, std::vector<uint8_t>& data) {
    return inKey(key, false, validName(name), [&]() -> uint32_t {
        Query q(stmt(kQueryValue));
        if (!q) return fail();
        q.bind(1, key);
        q.bind(2, foldedUtf8(name));
        int rc = q.step();
        if (rc == SQLITE_DONE) return ERROR_FILE_NOT_FOUND;
        if (rc != SQLITE_ROW) return fail();
        type = static_cast<uint32_t>(sqlite3_column_int64(q.s, 0));
        data = q.blob(1);
        return ERROR_SUCCESS;
    });
}

uint32_t Registry::setValue(int64_t key, std::u16string_view name, uint32_t type, const std::vector<uint8_t>& data) {
    return inKey(key, true, validName(name) && data.size() <= kMaxRegValueBytes, [&]() -> uint32_t {
        Query q(stmt(kSetValue));
        if (!q) return fail();
        q.bind(1, key);
        q.bind(2, ce::utf16ToUtf8(name));
        q.bind(3, foldedUtf8(name));
        q.bind(4, static_cast<int64_t>(type));
        q.bindBlob(5, data);
        if (q.step() != SQLITE_DONE) return fail();
        return ERROR_SUCCESS;
    });
}

uint32_t Registry::deleteValue(int64_t key, std::u16string_view name) {
    return inKey(key, true, validName(name), [&]() -> uint32_t {
        Query q(stmt(kDeleteValue));
        if (!q) return fail();
        q.bind(1, key);
        q.bind(2, foldedUtf8(name));
        if (q.step() != SQLITE_DONE) return fail();
        if (sqlite3_changes(db_) == 0) return ERROR_FILE_NOT_FOUND;
        return ERROR_SUCCESS;
    });
}

// The row at `index` of an enumeration statement over one key's children.
template <class F>
uint32_t Registry::enumRow(const char* sql, int64_t key, uint32_t index, F&& read) {
    return inKey(key, false, true, [&]() -> uint32_t {
        Query q(stmt(sql));
        if (!q) return fail();
        q.bind(1, key);
        q.bind(2, static_cast<int64_t>(index));
        int rc = q.step();
        if (rc == SQLITE_DONE) return ERROR_NO_MORE_ITEMS;
        if (rc != SQLITE_ROW) return fail();
        read(q);
        return ERROR_SUCCESS;
    });
}

uint32_t Registry::enumKey(int64_t key, uint32_t index, std::u16string& name, std::u16string* className) {
    return enumRow(kEnumKey, key, index, [&](Query& q) {
        name = ce::utf8ToUtf16(q.text(0));
        if (className) *className = ce::utf8ToUtf16(q.text(1));
    });
}

uint32_t Registry::enumValue(int64_t key, uint32_t index, std::u16string& name, uint32_t& type,
                             std::vector<uint8_t>& data) {
    return enumRow(kEnumValue, key, index, [&](Query& q) {
        name = ce::utf8ToUtf16(q.text(0));
        type = static_cast<uint32_t>(sqlite3_column_int64(q.s, 1));
        data = q.blob(2);
    });
}

uint32_t Registry::queryInfoKey(int64_t key, KeyInfo& info) {
    return inKey(key, false, true, [&]() -> uint32_t {
        KeyInfo out;
        {
            Query q(stmt(kListKeyNames));
            if (!q) return fail();
            q.bind(1, key);
            int rc;
            while ((rc = q.step()) == SQLITE_ROW) {
                ++out.subKeys;
                out.maxSubKeyLen = std::max<uint32_t>(out.maxSubKeyLen, ce::utf8ToUtf16(q.text(0)).size());
            }
            if (rc != SQLITE_DONE) return fail();
        }
        {
            Query q(stmt(kListValueSizes));
            if (!q) return fail();
            q.bind(1, key);
            int rc;
            while ((rc = q.step()) == SQLITE_ROW) {
                ++out.values;
                out.maxValueNameLen = std::max<uint32_t>(out.maxValueNameLen, ce::utf8ToUtf16(q.text(0)).size());
                out.maxValueLen =
                    std::max<uint32_t>(out.maxValueLen, static_cast<uint32_t>(sqlite3_column_int64(q.s, 1)));
            }
            if (rc != SQLITE_DONE) return fail();
        }
        {
            Query q(stmt(kListSubKeyClasses));
            if (!q) return fail();
            q.bind(1, key);
            int rc;
            while ((rc = q.step()) == SQLITE_ROW)
                out.maxClassLen = std::max<uint32_t>(out.maxClassLen, ce::utf8ToUtf16(q.text(0)).size());
            if (rc != SQLITE_DONE) return fail();
        }
        {
            Query q(stmt(kKeyClass));
            if (!q) return fail();
            q.bind(1, key);
            int rc = q.step();
            if (rc == SQLITE_ROW) out.className = ce::utf8ToUtf16(q.text(0));
            else if (rc != SQLITE_DONE) return fail();
        }
        info = out;
        return ERROR_SUCCESS;
    });
}

uint32_t Registry::resolvePath(std::u16string_view path, bool create, int64_t& key) {
    struct RootName {
        std::u16string_view shortName, longName;
        uint32_t hkey;
    };
    static constexpr RootName kRoots[] = {
        {u"HKLM", u"HKEY_LOCAL_MACHINE", HKEY_LOCAL_MACHINE_NUMBER},
        {u"HKCU", u"HKEY_CURRENT_USER", HKEY_CURRENT_USER_NUMBER},
        {u"HKCR", u"HKEY_CLASSES_ROOT", HKEY_CLASSES_ROOT_NUMBER},
        {u"HKU", u"HKEY_USERS", HKEY_USERS_NUMBER},
    };
    size_t sep = path.find(u'\\');
    std::u16string rootName = foldRegName(path.substr(0, sep));
    std::u16string_view rest = sep == std::u16string_view::npos ? std::u16string_view() : path.substr(sep + 1);
    int64_t root = -1;
    for (const auto& r : kRoots)
        if (rootName == r.shortName || rootName == r.longName) root = rootKey(r.hkey);
    if (root < 0) return ERROR_INVALID_PARAMETER;
    if (create) {
        bool created = false;
        return createKey(root, rest, key, created);
    }
    return openKey(root, rest, key);
}

}  // namespace dev
