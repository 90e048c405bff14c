// registry_salvage.cpp: what can still be read of a damaged hive, copied
// into a new one. Each table is read in row-number order; where a part of
// the file fails, the reader looks for the first row number past which rows
// read again (doubling its step, then halving back to the boundary) and
// goes on from there, so one bad page costs only the rows it held.
#include <sqlite3.h>

#include <algorithm>
#include <functional>
#include <map>
#include <set>

#include "common/utf.h"
#include "device/registry.h"

namespace dev {

namespace {

constexpr int64_t kLastRootId = 4;
constexpr int64_t kFarthestRow = int64_t(1) << 62;

// A statement that finalises itself.
struct SalvageStmt {
    sqlite3_stmt* s = nullptr;
    SalvageStmt(sqlite3* db, const char* sql) {
        if (sqlite3_prepare_v2(db, sql, -1, &s, nullptr) != SQLITE_OK) s = nullptr;
    }
    ~SalvageStmt() { sqlite3_finalize(s); }
};

// Whether rows numbered above `after` can be read (the first of them, or
// that there is none).
bool readableAfter(sqlite3* db, const std::string& table, int64_t after) {
    std::string sql = "SELECT rowid FROM " + table + " WHERE rowid > ?1 ORDER BY rowid LIMIT 1";
    SalvageStmt q(db, sql.c_str());
    if (!q.s) return false;
    sqlite3_bind_int64(q.s, 1, after);
    int rc = sqlite3_step(q.s);
    return rc == SQLITE_ROW || rc == SQLITE_DONE;
}

// The smallest row number past `bad` above which rows read again; false when
// none does (the rest of the table is lost).
bool nextReadable(sqlite3* db, const std::string& table, int64_t bad, int64_t& good) {
    int64_t step = 1, hi = bad;
    for (;;) {
        if (step > kFarthestRow - bad) return false;
        hi = bad + step;
        if (readableAfter(db, table, hi)) break;
        bad = hi;
        step *= 2;
    }
    while (hi - bad > 1) {
        int64_t mid = bad + (hi - bad) / 2;
        if (readableAfter(db, table, mid))
            hi = mid;
        else
            bad = mid;
    }
    good = hi;
    return true;
}

// Reads `columns` of every readable row of `table` in row-number order (the
// row number first). Returns how many row numbers from `countFrom` on lay in
// unreadable parts (up to `lastKnown` for a lost end, when the table's last
// number is known).
uint64_t readEveryRow(sqlite3* db, const std::string& table, const std::string& columns, int64_t countFrom,
                      int64_t lastKnown, const std::function<void(sqlite3_stmt*)>& take) {
    std::string sql = "SELECT rowid, " + columns + " FROM " + table + " WHERE rowid > ?1 ORDER BY rowid";
    SalvageStmt q(db, sql.c_str());
    // The row numbers strictly between two that were read.
    auto between = [&](int64_t a, int64_t b) {
        a = std::max(a, countFrom - 1);
        return b - a > 1 ? uint64_t(b - a - 1) : 0;
    };
    if (!q.s) return between(0, lastKnown + 1);
    int64_t last = 0;
    int64_t gapFrom = -1;  // the last row read before an unreadable part
    uint64_t skipped = 0;
    for (;;) {
        sqlite3_reset(q.s);
        sqlite3_bind_int64(q.s, 1, last);
        int rc;
        while ((rc = sqlite3_step(q.s)) == SQLITE_ROW) {
            int64_t id = sqlite3_column_int64(q.s, 0);
            if (id <= last) continue;  // out of order: a page that lies
            if (gapFrom >= 0) {
                skipped += between(gapFrom, id);
                gapFrom = -1;
            }
            take(q.s);
            last = id;
        }
        if (rc == SQLITE_DONE) break;
        if (gapFrom < 0) gapFrom = last;
        int64_t good = 0;
        if (!nextReadable(db, table, last, good)) break;
        last = good;
    }
    if (gapFrom >= 0) skipped += between(gapFrom, lastKnown + 1);
    return skipped;
}

// A text column that is valid UTF-8 and a valid name whose folded copy is
// the other column's: a row whose bytes changed fails this.
bool nameColumns(sqlite3_stmt* s, int nameCol, int foldedCol, std::string& name, std::string& folded) {
    if (sqlite3_column_type(s, nameCol) != SQLITE_TEXT || sqlite3_column_type(s, foldedCol) != SQLITE_TEXT)
        return false;
    name.assign(reinterpret_cast<const char*>(sqlite3_column_text(s, nameCol)), sqlite3_column_bytes(s, nameCol));
    folded.assign(reinterpret_cast<const char*>(sqlite3_column_text(s, foldedCol)),
                  sqlite3_column_bytes(s, foldedCol));
    std::u16string wide = ce::utf8ToUtf16(name);
    if (ce::utf16ToUtf8(wide) != name) return false;
    if (wide.size() > kMaxRegNameLength || wide.find(u'\0') != std::u16string::npos) return false;
    return ce::utf16ToUtf8(foldRegName(wide)) == folded;
}

// Whether a table has the checksum column (hives made before rows had
// checksums have none).
bool hasSums(sqlite3* db, const char* table) {
    std::string sql = std::string("SELECT sum FROM ") + table + " LIMIT 0";
    SalvageStmt q(db, sql.c_str());
    return q.s != nullptr;
}

int64_t keySequence(sqlite3* db) {
    SalvageStmt q(db, "SELECT seq FROM sqlite_sequence WHERE name = 'reg_keys'");
    return q.s && sqlite3_step(q.s) == SQLITE_ROW ? sqlite3_column_int64(q.s, 0) : 0;
}

struct SavedKey {
    int64_t parent;
    std::string name, folded;
};
struct SavedValue {
    int64_t rowid, key;
    std::string name, folded;
    int64_t type;
    std::vector<uint8_t> data;
};

// What could be read of the old hive, and what of it is kept.
struct Salvaged {
    std::map<int64_t, SavedKey> keys;
    std::vector<SavedValue> values;
    std::map<int64_t, std::string> classes;  // by key
    std::set<int64_t> kept;  // the keys attached to the tree
    int64_t sequence = 0;    // the old hive's last key id
};

bool isRootId(int64_t id) { return id >= 1 && id <= kLastRootId; }

// Every row of the old hive that reads whole: a row that fails, or whose
// checksum does not match its bytes, is counted lost.
void readOld(sqlite3* src, Salvaged& got, Registry::Salvage& result) {
    got.sequence = keySequence(src);
    std::string keySum = hasSums(src, "reg_keys") ? std::string("sum IS ") + Registry::kKeySum : "1";
    std::string valueSum = hasSums(src, "reg_values") ? std::string("sum IS ") + Registry::kValueSum : "1";
    result.keysLost += readEveryRow(src, "reg_keys", "parent, name, folded, " + keySum, kLastRootId + 1, got.sequence,
                                    [&](sqlite3_stmt* s) {
        int64_t id = sqlite3_column_int64(s, 0);
        if (id <= kLastRootId) return;  // the roots every hive has
        SavedKey k;
        if (sqlite3_column_type(s, 1) != SQLITE_INTEGER || !nameColumns(s, 2, 3, k.name, k.folded) ||
            sqlite3_column_int(s, 4) != 1) {
            ++result.keysLost;
            return;
        }
        k.parent = sqlite3_column_int64(s, 1);
        got.keys.emplace(id, std::move(k));
    });
    result.valuesLost += readEveryRow(src, "reg_values", "key, name, folded, type, data, " + valueSum, 1, 0,
                                      [&](sqlite3_stmt* s) {
        SavedValue v;
        v.rowid = sqlite3_column_int64(s, 0);
        bool ok = sqlite3_column_type(s, 1) == SQLITE_INTEGER && sqlite3_column_type(s, 4) == SQLITE_INTEGER &&
                  sqlite3_column_type(s, 5) == SQLITE_BLOB && nameColumns(s, 2, 3, v.name, v.folded) &&
                  sqlite3_column_int(s, 6) == 1;
        v.key = sqlite3_column_int64(s, 1);
        v.type = sqlite3_column_int64(s, 4);
        size_t n = ok ? size_t(sqlite3_column_bytes(s, 5)) : 0;
        if (!ok || v.type < 0 || v.type > 0xFFFFFFFFll || n > kMaxRegValueBytes) {
            ++result.valuesLost;
            return;
        }
        const auto* p = static_cast<const uint8_t*>(sqlite3_column_blob(s, 5));
        if (p) v.data.assign(p, p + n);
        got.values.push_back(std::move(v));
    });
    // A class that cannot be read, or fails its checksum, is left behind:
    // its key is kept without one.
    if (!Registry::hasClassTable(src)) return;
    readEveryRow(src, "reg_classes", std::string("class, sum IS ") + Registry::kClassSum, 1, 0,
                 [&](sqlite3_stmt* s) {
        if (sqlite3_column_type(s, 1) != SQLITE_TEXT || sqlite3_column_int(s, 2) != 1) return;
        std::string c(reinterpret_cast<const char*>(sqlite3_column_text(s, 1)), sqlite3_column_bytes(s, 1));
        if (ce::utf16ToUtf8(ce::utf8ToUtf16(c)) != c) return;
        got.classes[sqlite3_column_int64(s, 0)] = std::move(c);
    });
}

// A key is kept when its parent is a root or a kept key, and its name is
// not already taken there. Parents are made before their children, so they
// have the smaller ids: one pass in id order decides every key.
void keepAttached(Salvaged& got, Registry::Salvage& result) {
    std::set<std::pair<int64_t, std::string>> taken;
    for (auto& [id, k] : got.keys) {
        if ((isRootId(k.parent) || got.kept.count(k.parent)) && taken.emplace(k.parent, k.folded).second)
            got.kept.insert(id);
        else
            ++result.keysLost;
    }
}

void bindText(sqlite3_stmt* s, int i, const std::string& t) {
    sqlite3_bind_text(s, i, t.data(), static_cast<int>(t.size()), SQLITE_TRANSIENT);
}

// The kept keys, and the values whose key is kept (each name once), into
// the new hive, in one transaction it is the caller's to begin and end;
// false when a write fails.
bool writeKept(sqlite3* db, const Salvaged& got, Registry::Salvage& result) {
    SalvageStmt insertKey(db, "INSERT INTO reg_keys(id, parent, name, folded, sum) "
                              "VALUES (?1, ?2, ?3, ?4, reg_sum(?2, ?3, ?4))");
    if (!insertKey.s) return false;
    for (int64_t id : got.kept) {
        const SavedKey& k = got.keys.at(id);
        sqlite3_reset(insertKey.s);
        sqlite3_bind_int64(insertKey.s, 1, id);
        sqlite3_bind_int64(insertKey.s, 2, k.parent);
        bindText(insertKey.s, 3, k.name);
        bindText(insertKey.s, 4, k.folded);
        if (sqlite3_step(insertKey.s) != SQLITE_DONE) return false;
        ++result.keysSaved;
    }
    std::set<std::pair<int64_t, std::string>> taken;
    SalvageStmt insertValue(db, "INSERT INTO reg_values(rowid, key, name, folded, type, data, sum) "
                                "VALUES (?1, ?2, ?3, ?4, ?5, ?6, reg_sum(?2, ?3, ?4, ?5, ?6))");
    if (!insertValue.s) return false;
    for (const SavedValue& v : got.values) {
        if (!(isRootId(v.key) || got.kept.count(v.key)) || !taken.emplace(v.key, v.folded).second) {
            ++result.valuesLost;
            continue;
        }
        sqlite3_reset(insertValue.s);
        sqlite3_bind_int64(insertValue.s, 1, v.rowid);
        sqlite3_bind_int64(insertValue.s, 2, v.key);
        bindText(insertValue.s, 3, v.name);
        bindText(insertValue.s, 4, v.folded);
        sqlite3_bind_int64(insertValue.s, 5, v.type);
        if (v.data.empty())
            sqlite3_bind_zeroblob(insertValue.s, 6, 0);
        else
            sqlite3_bind_blob(insertValue.s, 6, v.data.data(), static_cast<int>(v.data.size()), SQLITE_TRANSIENT);
        if (sqlite3_step(insertValue.s) != SQLITE_DONE) return false;
        ++result.valuesSaved;
    }
    SalvageStmt insertClass(db, "INSERT INTO reg_classes(key, class, sum) VALUES (?1, ?2, reg_sum(?1, ?2))");
    if (!insertClass.s) return false;
    for (const auto& [key, c] : got.classes) {
        if (!got.kept.count(key)) continue;
        sqlite3_reset(insertClass.s);
        sqlite3_bind_int64(insertClass.s, 1, key);
        bindText(insertClass.s, 2, c);
        if (sqlite3_step(insertClass.s) != SQLITE_DONE) return false;
    }
    // Ids of keys deleted before the damage are never handed out again.
    SalvageStmt seq(db, "UPDATE sqlite_sequence SET seq = max(seq, ?1) WHERE name = 'reg_keys'");
    if (!seq.s) return false;
    sqlite3_bind_int64(seq.s, 1, got.sequence);
    return sqlite3_step(seq.s) == SQLITE_DONE;
}

}  // namespace

bool Registry::salvage(const std::string& from, const std::string& to, Salvage& result, std::string& error) {
    result = {};
    Salvaged got;
    sqlite3* src = nullptr;
    std::vector<std::string> made;
    if (openReader(from, SQLITE_OPEN_READWRITE, src, made) == SQLITE_OK) {
        sqlite3_exec(src, "PRAGMA query_only=1", nullptr, nullptr, nullptr);
        readOld(src, got, result);
    }
    closeReader(src, made);
    keepAttached(got, result);

    Registry out;
    if (!out.open(to, error)) return false;
    std::lock_guard<std::mutex> lock(out.mu_);
    if (sqlite3_exec(out.db_, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr) == SQLITE_OK &&
        writeKept(out.db_, got, result) && sqlite3_exec(out.db_, "COMMIT", nullptr, nullptr, nullptr) == SQLITE_OK)
        return true;
    error = "cannot write " + to + ": " + sqlite3_errmsg(out.db_);
    sqlite3_exec(out.db_, "ROLLBACK", nullptr, nullptr, nullptr);
    return false;
}

}  // namespace dev
