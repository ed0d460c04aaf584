#pragma once
// The registry: keys, typed values and predefined roots, with the calls of the Win32 registry
// API in their own shape and with their own error codes.
//
// Names of keys and values are compared without regard to case, by the runtime's one case rule
// (vb::FoldCase: full Unicode case folding), and keep the case they were created with. String data
// are UTF-8; a REG_SZ value holds its text and a terminating NUL exactly as the caller wrote it.
// Name lengths and buffer capacities count bytes of UTF-8, the way the ANSI calls count characters.
//
// Sub-keys enumerate in alphabetical order without regard to case, values in the order in which
// they were first written; both orders survive a reload of the hive.
//
// HKEY_CLASSES_ROOT is HKEY_LOCAL_MACHINE\SOFTWARE\Classes under another name.
//
// Every root lives in one hive file per user (see UseHiveFile). A change is written to the file
// before the call returns, and a call that reports ERROR_SUCCESS has been stored, unless a group
// of changes is open (see ChangeGroup): then the group's end writes it.

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace reg {

using LONG = std::int32_t;
using DWORD = std::uint32_t;
using REGSAM = std::uint32_t;
// A key handle. The predefined roots keep their Win32 values, so a 32-bit setting holding
// 0x80000001 names HKEY_CURRENT_USER.
using HKEY = std::uint32_t;

inline constexpr HKEY HKEY_CLASSES_ROOT = 0x80000000u;
inline constexpr HKEY HKEY_CURRENT_USER = 0x80000001u;
inline constexpr HKEY HKEY_LOCAL_MACHINE = 0x80000002u;
inline constexpr HKEY HKEY_USERS = 0x80000003u;

// Error codes, as the Win32 calls return them.
inline constexpr LONG ERROR_SUCCESS = 0;
inline constexpr LONG ERROR_FILE_NOT_FOUND = 2;
inline constexpr LONG ERROR_ACCESS_DENIED = 5;
inline constexpr LONG ERROR_INVALID_HANDLE = 6;
inline constexpr LONG ERROR_LOCK_VIOLATION = 33;
inline constexpr LONG ERROR_INVALID_PARAMETER = 87;
inline constexpr LONG ERROR_BAD_PATHNAME = 161;
inline constexpr LONG ERROR_MORE_DATA = 234;
inline constexpr LONG ERROR_NO_MORE_ITEMS = 259;
inline constexpr LONG ERROR_REGISTRY_CORRUPT = 1015;
inline constexpr LONG ERROR_REGISTRY_IO_FAILED = 1016;
inline constexpr LONG ERROR_KEY_DELETED = 1018;
inline constexpr LONG ERROR_UNSUPPORTED_TYPE = 1630;

// Value types.
inline constexpr DWORD REG_NONE = 0;
inline constexpr DWORD REG_SZ = 1;
inline constexpr DWORD REG_EXPAND_SZ = 2;
inline constexpr DWORD REG_BINARY = 3;
inline constexpr DWORD REG_DWORD = 4;
inline constexpr DWORD REG_DWORD_BIG_ENDIAN = 5;
inline constexpr DWORD REG_LINK = 6;
inline constexpr DWORD REG_MULTI_SZ = 7;
inline constexpr DWORD REG_QWORD = 11;

// Access rights of a handle.
inline constexpr REGSAM KEY_QUERY_VALUE = 0x0001;
inline constexpr REGSAM KEY_SET_VALUE = 0x0002;
inline constexpr REGSAM KEY_CREATE_SUB_KEY = 0x0004;
inline constexpr REGSAM KEY_ENUMERATE_SUB_KEYS = 0x0008;
inline constexpr REGSAM KEY_NOTIFY = 0x0010;
inline constexpr REGSAM KEY_CREATE_LINK = 0x0020;
inline constexpr REGSAM KEY_WOW64_64KEY = 0x0100;
inline constexpr REGSAM KEY_WOW64_32KEY = 0x0200;
inline constexpr REGSAM KEY_READ = 0x20019;
inline constexpr REGSAM KEY_EXECUTE = KEY_READ;
inline constexpr REGSAM KEY_WRITE = 0x20006;
inline constexpr REGSAM KEY_ALL_ACCESS = 0xF003F;

// Options and dispositions of RegCreateKeyEx.
inline constexpr DWORD REG_OPTION_NON_VOLATILE = 0;
inline constexpr DWORD REG_CREATED_NEW_KEY = 1;
inline constexpr DWORD REG_OPENED_EXISTING_KEY = 2;

// Opens an existing key below `key` ("" opens `key` itself again). A handle without
// KEY_SET_VALUE, KEY_CREATE_SUB_KEY refuses writing with ERROR_ACCESS_DENIED.
LONG RegOpenKeyEx(HKEY key, std::string_view subKey, DWORD options, REGSAM samDesired,
                  HKEY* result);
// Opens the key, creating it and every missing key above it. `disposition` tells
// REG_CREATED_NEW_KEY from REG_OPENED_EXISTING_KEY. A key more than 512 levels below its root
// is refused with ERROR_BAD_PATHNAME, as the tree may be no deeper.
LONG RegCreateKeyEx(HKEY key, std::string_view subKey, DWORD options, REGSAM samDesired,
                    HKEY* result, DWORD* disposition = nullptr);
LONG RegCloseKey(HKEY key);

// Closes a key on every path once it was opened: pass Out() to RegOpenKeyEx or RegCreateKeyEx.
class ScopedKey {
 public:
  ScopedKey() = default;
  ScopedKey(const ScopedKey&) = delete;
  ScopedKey& operator=(const ScopedKey&) = delete;
  ~ScopedKey() {
    if (mKey != 0) RegCloseKey(mKey);
  }
  HKEY* Out() { return &mKey; }
  HKEY Get() const { return mKey; }

 private:
  HKEY mKey = 0;
};

// With `data` null and `cbData` set, reports the type and the size in bytes. With a buffer
// too small, reports the size needed in `*cbData` and returns ERROR_MORE_DATA.
LONG RegQueryValueEx(HKEY key, std::string_view valueName, DWORD* type, std::uint8_t* data,
                     DWORD* cbData);
// Stores the bytes as given: a REG_SZ the caller writes without a NUL is kept without one.
LONG RegSetValueEx(HKEY key, std::string_view valueName, DWORD type, const std::uint8_t* data,
                   DWORD cbData);
LONG RegDeleteValue(HKEY key, std::string_view valueName);
// Deletes a key and its values; refused with ERROR_ACCESS_DENIED while it has sub-keys.
LONG RegDeleteKey(HKEY key, std::string_view subKey);

// Any pointer may be null. Lengths of names in bytes without the NUL; maxValueLen in bytes.
LONG RegQueryInfoKey(HKEY key, DWORD* subKeys, DWORD* maxSubKeyLen, DWORD* values,
                     DWORD* maxValueNameLen, DWORD* maxValueLen);

// The value at `index`. `nameCapacity` (may be null: no limit) is in/out as lpcchValueName: the
// buffer size including the NUL on input, the name's length on output; a name that does not fit
// gives ERROR_MORE_DATA. `data`/`cbData` behave as in RegQueryValueEx.
LONG RegEnumValue(HKEY key, DWORD index, std::string* name, DWORD* nameCapacity, DWORD* type,
                  std::uint8_t* data, DWORD* cbData);
// The sub-key at `index`; ERROR_NO_MORE_ITEMS past the last one.
LONG RegEnumKeyEx(HKEY key, DWORD index, std::string* name, DWORD* nameCapacity = nullptr);
// The older form with a fixed buffer size (including the NUL).
LONG RegEnumKey(HKEY key, DWORD index, std::string* name, DWORD capacity);

// ---- Typed helpers over the calls above -----------------------------------------------------

LONG RegSetValueEx(HKEY key, std::string_view valueName, DWORD type,
                   std::span<const std::uint8_t> data);
// Type and whole data of a value.
LONG QueryValue(HKEY key, std::string_view valueName, DWORD* type, std::vector<std::uint8_t>* data);
// A REG_SZ or REG_EXPAND_SZ value as text, cut at its first NUL; ERROR_UNSUPPORTED_TYPE for
// any other type. `type` (may be null) receives the stored type in every case the value exists.
LONG QueryString(HKEY key, std::string_view valueName, std::string* text, DWORD* type = nullptr);
// A REG_DWORD value of four bytes; ERROR_UNSUPPORTED_TYPE otherwise.
LONG QueryDword(HKEY key, std::string_view valueName, DWORD* value, DWORD* type = nullptr);
// A REG_MULTI_SZ value as its list of texts.
LONG QueryMultiString(HKEY key, std::string_view valueName, std::vector<std::string>* texts);
// Writes the text with its terminating NUL (type REG_SZ or REG_EXPAND_SZ).
LONG SetString(HKEY key, std::string_view valueName, std::string_view text, DWORD type = REG_SZ);
LONG SetDword(HKEY key, std::string_view valueName, DWORD value);
LONG SetMultiString(HKEY key, std::string_view valueName, const std::vector<std::string>& texts);

// ---- The hive file --------------------------------------------------------------------------

// The file used when none is set: $BREVANTO_REGISTRY, else $XDG_CONFIG_HOME/brevanto/
// registry.reg, else ~/.config/brevanto/registry.reg. A program run as a test (BREVANTO_TEST
// set) without BREVANTO_REGISTRY uses a scratch hive of its own in the temporary folder instead,
// removed when it ends.
std::string DefaultHiveFile();
// Points the registry at another hive file and reads it (a missing file is an empty registry).
// Open handles become invalid.
void UseHiveFile(const std::string& path);
std::string HiveFile();
// Reads the file again now, whether or not it looks changed.
void ReloadHive();
// The last problem met with the hive file, as a sentence the host can print ("" when none):
// a file that could not be read and was set aside, a lock held by another program, a write that
// failed. Cleared by UseHiveFile and ClearHiveProblem.
std::string LastHiveProblem();
void ClearHiveProblem();
// ---- Changes made together ------------------------------------------------------------------

// While a group lives, the changes of this process (values set and deleted, keys created and
// deleted) take effect at once for this process, and reach the hive file when the group ends, in
// one rewrite of the file: what one action of the person changes (a click, a press, a form's OK,
// a connection) costs one write, made before the action returns. Groups nest; each end writes
// what changed since the last one. What another program writes to the hive meanwhile is kept,
// the group's changes made again on it. An end that cannot write (the hive locked by another
// program, unusable, the disk full) stores none of the changes it held, takes the keys back to
// the file as it stands and leaves the reason in LastHiveProblem.
class ChangeGroup {
 public:
  ChangeGroup();
  // Ends the group when End did not.
  ~ChangeGroup();
  ChangeGroup(const ChangeGroup&) = delete;
  ChangeGroup& operator=(const ChangeGroup&) = delete;

  // Writes the changes: ERROR_SUCCESS, or the code the changes would have had one by one
  // (ERROR_LOCK_VIOLATION, ERROR_REGISTRY_IO_FAILED), also when the end of a group inside this
  // one failed meanwhile.
  LONG End();

 private:
  unsigned mFailedBefore = 0;
  bool mEnded = false;
};

// Every change is written at once, in a group too: the cost that groups spare, for a benchmark
// to measure.
void WriteEachChange(bool each);

// How long a change waits for another program's lock on the hive before giving up with
// ERROR_LOCK_VIOLATION (default 2000 ms).
void SetLockTimeout(int milliseconds);

}  // namespace reg
