// registry.h: the device's registry hive, kept in an SQLite database.
//
// Keys are identified by their row id (int64_t); the caller maps handles to
// ids. Names are case-insensitive and case-preserving. Every call that
// changes something is its own transaction and is on disk when it returns.
// Results are Win32 error numbers.
#pragma once
#include <cstdint>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>
#include <winerror.h>
#include <winreg.rh>
#include "device/answers.h"

struct sqlite3;
struct sqlite3_stmt;

namespace dev {

constexpr size_t kMaxRegNameLength = 255;          // key and value names, in UTF-16 units
constexpr size_t kMaxRegValueBytes = 1024 * 1024;  // largest value's data

// Upper-cases the letters that have a simple case pair (ASCII, Latin-1,
// Greek, Cyrillic, full-width Latin), the way names are compared.
std::u16string foldRegName(std::u16string_view name);

class Registry {
public:
    struct KeyInfo {
        uint32_t subKeys = 0;
        uint32_t maxSubKeyLen = 0;  // UTF-16 units, no terminator
        uint32_t values = 0;
        uint32_t maxValueNameLen = 0;  // UTF-16 units, no terminator
        uint32_t maxValueLen = 0;      // bytes
        std::u16string className;      // the key's own class, "" when it has none
        uint32_t maxClassLen = 0;      // the longest class of a subkey, UTF-16 units
    };

    Registry() = default;
    ~Registry();
    Registry(const Registry&) = delete;
    Registry& operator=(const Registry&) = delete;

    // Opens the hive at `path` (with `create`, a missing or empty file
    // becomes a new hive). An existing file is checked first, reading only:
    // SQLite's integrity_check (its index and table pages, about 16 ms on a
    // 7 MB hive), this registry's tables and roots, and every row's checksum
    // (with it, 24 ms for an 8 MB hive of 40,000 values);
    // a file that fails is refused and left as it was (a hive whose rows have
    // no checksums yet is given them once it has passed). On failure returns false with
    // the path and what is wrong in `error`; every other call then returns
    // ERROR_CANTOPEN.
    bool open(const std::string& path, std::string& error, bool create = true);
    void close();
    bool isOpen() const { return db_ != nullptr; }

    // The id of one of the four roots (HKEY_*_NUMBER), -1 for anything else.
    int64_t rootKey(uint32_t hkey) const;

    // `subKey` may hold several levels separated by '\'; each missing level
    // is created. An empty subKey opens `parent` itself. `created` tells
    // whether the last level was new; only a new last level takes
    // `className` as its class (a key that is there keeps its own).
    uint32_t createKey(int64_t parent, std::u16string_view subKey, int64_t& key, bool& created,
                       std::u16string_view className = {});
    uint32_t openKey(int64_t parent, std::u16string_view subKey, int64_t& key);
    // Deletes the key and everything below it. Empty subKey deletes `parent`
    // itself; roots cannot be deleted.
    uint32_t deleteKey(int64_t parent, std::u16string_view subKey);
    bool keyExists(int64_t key);

    // Name "" is the key's default value.
    uint32_t queryValue(int64_t key, std::u16string_view name, uint32_t& type, std::vector<uint8_t>& data);
    uint32_t setValue(int64_t key, std::u16string_view name, uint32_t type, const std::vector<uint8_t>& data);
    uint32_t deleteValue(int64_t key, std::u16string_view name);

    // Enumeration by name, ignoring case (the order is the system's to
    // choose; the desktop's is this one); ERROR_NO_MORE_ITEMS past the last
    // entry. The default value, named "", comes first.
    uint32_t enumKey(int64_t key, uint32_t index, std::u16string& name, std::u16string* className = nullptr);
    uint32_t enumValue(int64_t key, uint32_t index, std::u16string& name, uint32_t& type, std::vector<uint8_t>& data);
    uint32_t queryInfoKey(int64_t key, KeyInfo& info);

    // "HKLM\Platform", "HKEY_LOCAL_MACHINE\Platform", ... (roots HKLM, HKCU,
    // HKCR, HKU and their long names, any case). A bare root names the root.
    uint32_t resolvePath(std::u16string_view path, bool create, int64_t& key);

    // ---- by path, as the automation interface and the device's own setup
    // name them (registry_paths.cpp) ----
    // A value, or a refusal with the Win32 error.
    Answer<RegistryValue> getAt(std::u16string_view path, std::u16string_view name);
    // A key's subkeys and values, the values' types and data shown as
    // regedit shows them.
    Answer<RegistryListing> listAt(std::u16string_view path);
    // Writes a value of a REG_ type and its data, creating the key.
    Answer<Done> setAt(std::u16string_view path, std::u16string_view name, uint32_t type,
                       const std::vector<uint8_t>& data);
    // Deletes the value `name`, or without a name the key with everything
    // below it.
    Answer<Done> deleteAt(std::u16string_view path, const std::optional<std::u16string>& name);
    // A string value, creating the key; 0 or a Win32 error.
    uint32_t setStringAt(std::u16string_view path, std::u16string_view name, std::u16string_view value);
    // A REG_SZ value's data (with its terminator), and the string a value's
    // data holds (without its terminators).
    static std::vector<uint8_t> stringData(std::u16string_view s);
    static std::u16string stringOf(const std::vector<uint8_t>& data);

    // What a salvage of a damaged hive saved and lost. A key or value is
    // lost when its row cannot be read or fails its own checks (its checksum,
    // a name and its folded copy that disagree, a value's data that is not a
    // blob, a name taken twice), and when the key it hangs on is lost: its place in the
    // tree is unknown. Rows in a part of the file that cannot be read are
    // counted by their row numbers: a number freed by an earlier delete
    // counts too, so the figure is an upper bound.
    struct Salvage {
        uint64_t keysSaved = 0, keysLost = 0, valuesSaved = 0, valuesLost = 0;
    };
    // Copies every key and value of the hive at `from` that can still be read,
    // row by row and stepping over what fails, into a new hive at `to`, keeping
    // key ids and the order of enumeration. `from` is only read. False with
    // `error` when `to` cannot be made.
    static bool salvage(const std::string& from, const std::string& to, Salvage& result, std::string& error);

    // A row's checksum in SQL (reg_sum, which every connection to a hive has),
    // kept in its `sum` column.
    static constexpr const char* kKeySum = "reg_sum(parent, name, folded)";
    static constexpr const char* kValueSum = "reg_sum(key, name, folded, type, data)";
    static constexpr const char* kClassSum = "reg_sum(key, class)";
    // Whether the hive has the classes' table (one made before classes has not).
    static bool hasClassTable(sqlite3* db);

    // The last SQLite failure, for logs.
    std::string lastError() const;

    // While a Batch is open, every call shares its one transaction, committed
    // once when the batch closes: a new device's first values cost one
    // commit, not one each. A call that fails inside the batch still leaves
    // nothing behind. A batch that is not `durable` is committed without
    // waiting for the disk: the database stays whole after a power cut, but
    // the batch may be lost (for values that are written again when found
    // missing, like a new device's seed).
    class Batch {
    public:
        explicit Batch(Registry& r, bool durable = true);
        ~Batch();
        Batch(const Batch&) = delete;
        Batch& operator=(const Batch&) = delete;

    private:
        Registry& r_;
        bool durable_;
        bool open_ = false;
    };

private:
    class Txn;
    // What is wrong with an open file as a hive, reading only; empty when it
    // is sound. `empty`: it holds no table at all; `sums`: its rows have
    // checksums (a hive made before they did has none).
    static std::string checkHive(sqlite3* db, bool& empty, bool& sums);
    // Opens `path` so that a connection that only reads leaves the folder as
    // it was: no checkpoint when it closes, and the write-ahead log and
    // shared memory that SQLite makes for a reader (`made`: those that were
    // not there) removed by closeReader.
    static int openReader(const std::string& path, int flags, sqlite3*& db, std::vector<std::string>& made);
    static void closeReader(sqlite3* db, const std::vector<std::string>& made);
    sqlite3_stmt* stmt(const char* sql);
    uint32_t fail();
    bool exec(const char* sql);
    bool existsLocked(int64_t key, bool& exists);
    // Runs body in a transaction on an existing key; `valid` says whether the
    // caller's arguments were acceptable. A write commits when body succeeds.
    template <class F>
    uint32_t inKey(int64_t key, bool write, bool valid, F&& body);
    template <class F>
    uint32_t enumRow(const char* sql, int64_t key, uint32_t index, F&& read);
    uint32_t findChild(int64_t parent, const std::u16string& folded, int64_t& child);
    uint32_t walk(int64_t parent, std::u16string_view subKey, bool create, int64_t& key, bool& created,
                  std::u16string_view className = {});
    uint32_t findKey(int64_t parent, std::u16string_view subKey, bool create, int64_t& key, bool& created,
                     std::u16string_view className = {});

    sqlite3* db_ = nullptr;
    std::unordered_map<const char*, sqlite3_stmt*> stmts_;
    mutable std::mutex mu_;
    std::string lastError_;
    bool batchOpen_ = false;
};

}  // namespace dev
