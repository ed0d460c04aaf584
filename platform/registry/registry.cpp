/*
 * Implements the registry calls over one process-wide Registry object that owns the hive file, the
 * table of open handles and the tally of group ends that failed. The calls that touch this state
 * lock its mutex first. Reads refresh from the file and then walk the tree from a handle's
 * Location. Changes go through Mutate as closures over locations and copied data, never over Key
 * pointers, so they can be applied to whatever keys the hive file hands them. The predefined roots
 * are resolved on the fly without entries in the handle table, and the file is chosen lazily by
 * the first call that needs it.
 */
#include "platform/registry/registry.h"

#include <pwd.h>
#include <unistd.h>

#include <fmt/format.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <map>
#include <memory>
#include <mutex>

#include "platform/registry/hive.h"
#include "platform/registry/keys.h"
#include "platform/vb/text.h"

namespace reg {

namespace {

using detail::Hive;
using detail::Key;
using detail::Value;

// A key named by root index (0, 1 or 2, as Resolve assigns them) and the names below it; holding
// names rather than pointers keeps it meaningful after the tree is reread, and a vanished key
// simply fails to walk.
struct Location {
  int root = 0;
  std::vector<std::string> path;
};

// What an opened HKEY stands for: where its key is and the rights it was opened with, checked call
// by call against what each call needs.
struct Handle {
  Location loc;
  REGSAM access = 0;
};

// Every use of its members in this file happens with `mutex` held.
class Registry {
 public:
  std::mutex mutex;

  // Runs when the static object is destroyed at program exit; only a scratch hive and its lock
  // file are removed, never a hive chosen by path.
  ~Registry() {
    if (!mScratchFile.empty()) {
      ::unlink(mScratchFile.c_str());
      ::unlink((mScratchFile + ".lock").c_str());
    }
  }

  void EnsureConfigured() {
    if (mConfigured) return;
    const char* test = std::getenv("BREVANTO_TEST");
    const char* chosen = std::getenv("BREVANTO_REGISTRY");
    if (test && *test && !(chosen && *chosen)) {
      // A test that names no hive gets one of its own, never the user's settings.
      const char* tmp = std::getenv("TMPDIR");
      // The process id keeps parallel test runs apart: pid 4242 with TMPDIR unset gives
      // /tmp/brevanto-test-registry-4242.reg.
      mScratchFile =
          fmt::format("{}/brevanto-test-registry-{}.reg", tmp && *tmp ? tmp : "/tmp", ::getpid());
      SetFile(mScratchFile);
      return;
    }
    SetFile(DefaultHiveFile());
  }

  void SetFile(const std::string& path) {
    // Set before opening so that a file chosen by UseHiveFile is not replaced by the default on
    // the next call.
    mConfigured = true;
    // Dropping the table is what invalidates every open handle, since their paths may not exist in
    // the new file; predefined roots need no entry and keep working.
    mHandles.clear();
    mFile.Open(path);
  }

  const std::string& File() {
    EnsureConfigured();
    return mFile.Path();
  }

  // Takes the file's latest state; forced, whatever it looks like.
  void Refresh(bool force = false) {
    EnsureConfigured();
    mFile.Refresh(force);
  }

  // Holds the hive's lock: takes the latest file, applies the change and writes the hive back;
  // in a group of changes, applies it and leaves it for the group's end to write. `change`
  // returns the call's error code and reports through its flag whether the keys really changed,
  // so that an unchanged hive is not written again. It works on the keys it is given and owns
  // what it uses: a group's change is made again on the keys another program writes meanwhile.
  LONG Mutate(std::function<LONG(Hive&, bool*)> change) {
    // The closure stores its code here and the caller reads it after Change returns; sharing it
    // keeps the slot alive wherever the moved closure ends up.
    auto rc = std::make_shared<LONG>(ERROR_SUCCESS);
    auto outcome = mFile.Change([change = std::move(change), rc](Hive& hive) {
      bool changed = false;
      *rc = change(hive, &changed);
      // Asks for a write only when the change succeeded and altered keys, so a failed or no-op
      // change leaves the file as it is.
      return *rc == ERROR_SUCCESS && changed;
    });
    // Done means the file side went well, so the change's own code (ERROR_FILE_NOT_FOUND, say) is
    // returned; any other outcome replaces it with the file error.
    return outcome == detail::HiveFile::Outcome::Done ? *rc : ErrorOf(outcome);
  }

  static LONG ErrorOf(detail::HiveFile::Outcome outcome) {
    switch (outcome) {
      case detail::HiveFile::Outcome::Done:
        return ERROR_SUCCESS;
      case detail::HiveFile::Outcome::Locked:
        return ERROR_LOCK_VIOLATION;
      case detail::HiveFile::Outcome::Unusable:
      case detail::HiveFile::Outcome::WriteFailed:
        break;
    }
    // Unusable, WriteFailed and any outcome outside the switch all become
    // ERROR_REGISTRY_IO_FAILED.
    return ERROR_REGISTRY_IO_FAILED;
  }

  // A group of changes begins: the number of group ends that failed so far, which its own end
  // compares with.
  unsigned BeginGroup() {
    EnsureConfigured();
    mFile.Hold();
    // The snapshot lets the matching end tell whether a nested group failed in between.
    return mFailedEnds;
  }
  // A group ends: what it held is written. A failure of this end, or of a group's inside it
  // since it began, is its error.
  LONG EndGroup(unsigned failedBefore) {
    const LONG rc = ErrorOf(mFile.Release());
    if (rc != ERROR_SUCCESS) {
      ++mFailedEnds;
      mLastFailure = rc;
      return rc;
    }
    // Outer group begins at 0; an inner end fails, so the count is 1 and mLastFailure
    // ERROR_LOCK_VIOLATION; the outer release then succeeds, but 1 differs from 0, so the outer
    // end still returns ERROR_LOCK_VIOLATION.
    return mFailedEnds != failedBefore ? mLastFailure : ERROR_SUCCESS;
  }
  void WriteEachChange(bool each) { mFile.WriteEachChange(each); }

  Hive& Tree() { return mFile.Keys(); }
  std::map<HKEY, Handle>& Handles() { return mHandles; }
  HKEY NewHandle(Handle h) {
    // Ids run 0x100, 0x104, 0x108 and so on, and wrap to 0x100 before reaching 0x80000000, the
    // first predefined root, so a new handle is never taken for a root; 0 is never issued, which
    // ScopedKey relies on to mean no key.
    HKEY id = mNextHandle;
    mNextHandle += 4;
    if (mNextHandle >= 0x80000000u) mNextHandle = 0x100;
    mHandles[id] = std::move(h);
    return id;
  }
  std::string& Problem() { return mFile.Problem(); }
  void SetLockTimeout(int ms) { mFile.SetLockTimeout(ms); }

 private:
  bool mConfigured = false;
  detail::HiveFile mFile;
  std::string mScratchFile;  // a test's own hive, removed when the program ends
  unsigned mFailedEnds = 0;  // group ends that could not write their changes
  LONG mLastFailure = ERROR_SUCCESS;
  std::map<HKEY, Handle> mHandles;
  HKEY mNextHandle = 0x100;
};

Registry& State() {
  static Registry registry;
  return registry;
}

bool IsPredefined(HKEY key) {
  // The range covers exactly the four roots 0x80000000 to 0x80000003.
  return key >= HKEY_CLASSES_ROOT && key <= HKEY_USERS;
}

// The location and rights of a handle; null for a handle that is not open.
const Handle* Resolve(Registry& r, HKEY key, Handle* scratch) {
  // A root is written into the caller's scratch with full access, so the returned pointer lives
  // only as long as that scratch; HKEY_CLASSES_ROOT becomes root 0 under SOFTWARE\Classes and thus
  // shares its keys with HKEY_LOCAL_MACHINE.
  if (IsPredefined(key)) {
    scratch->access = KEY_ALL_ACCESS;
    switch (key) {
      case HKEY_CLASSES_ROOT:
        scratch->loc = {0, {"SOFTWARE", "Classes"}};
        break;
      case HKEY_CURRENT_USER:
        scratch->loc = {1, {}};
        break;
      case HKEY_LOCAL_MACHINE:
        scratch->loc = {0, {}};
        break;
      default:
        scratch->loc = {2, {}};
        break;
    }
    return scratch;
  }
  auto it = r.Handles().find(key);
  return it == r.Handles().end() ? nullptr : &it->second;
}

Key* Walk(Hive& hive, const Location& loc) {
  // An empty path yields the root itself; any missing step yields null at once.
  Key* k = &hive.roots[loc.root];
  for (const std::string& part : loc.path) {
    k = k->FindSubKey(part);
    if (!k) return nullptr;
  }
  return k;
}

// Resolves an open handle to its key, checking the rights the call needs.
LONG KeyOf(Registry& r, HKEY key, REGSAM needed, Key** out, Handle* scratch) {
  const Handle* h = Resolve(r, key, scratch);
  if (!h) return ERROR_INVALID_HANDLE;
  // The checks run in this order: an unknown handle, then missing rights, and only then a key
  // deleted since the handle was opened.
  if ((h->access & needed) != needed) return ERROR_ACCESS_DENIED;
  *out = Walk(r.Tree(), h->loc);
  return *out ? ERROR_SUCCESS : ERROR_KEY_DELETED;
}

// Copies value data out under the rules of RegQueryValueEx.
LONG CopyData(const Value& v, DWORD* type, std::uint8_t* data, DWORD* cbData) {
  // Cases: with cbData null only the type is reported; with data null the size alone; a 10-byte
  // value with *cbData 8 sets *cbData to 10, copies nothing and returns ERROR_MORE_DATA, the type
  // already written.
  if (data && !cbData) return ERROR_INVALID_PARAMETER;
  if (type) *type = v.type;
  if (!cbData) return ERROR_SUCCESS;
  DWORD size = static_cast<DWORD>(v.data.size());
  if (data) {
    if (*cbData < size) {
      *cbData = size;
      return ERROR_MORE_DATA;
    }
    if (size) std::memcpy(data, v.data.data(), size);
  }
  *cbData = size;
  return ERROR_SUCCESS;
}

bool IsClassesRoot(const Location& loc) {
  // Compared folded, so HKEY_LOCAL_MACHINE\Software\CLASSES counts too.
  return loc.root == 0 && loc.path.size() == 2 && vb::FoldCase(loc.path[0]) == "software" &&
         vb::FoldCase(loc.path[1]) == "classes";
}

// A read of an open key: under the lock, with the file's latest state, once the handle has the
// rights the call needs.
template <typename F>
LONG ReadKey(HKEY key, REGSAM needed, F&& read) {
  Registry& r = State();
  std::lock_guard guard(r.mutex);
  // An unforced refresh before every read picks up what another program wrote since.
  r.Refresh();
  Key* k;
  Handle scratch;
  if (LONG rc = KeyOf(r, key, needed, &k, &scratch)) return rc;
  return read(*k);
}

// A change to the values of an open key the handle may set values on; `change` reports through
// its flag whether the key really changed, so that an unchanged key is not written again. It
// owns what it uses, as every change does (Registry::Mutate).
LONG ChangeValues(HKEY key, std::function<LONG(Key&, bool*)> change) {
  Registry& r = State();
  std::lock_guard guard(r.mutex);
  // Only configures; the latest file is taken inside Mutate's change, and the right checked is
  // KEY_SET_VALUE alone, before the hive is touched.
  r.EnsureConfigured();
  Handle scratch;
  const Handle* h = Resolve(r, key, &scratch);
  if (!h) return ERROR_INVALID_HANDLE;
  if (!(h->access & KEY_SET_VALUE)) return ERROR_ACCESS_DENIED;
  // The Location is captured by value instead of the Handle pointer, so the closure stays valid
  // whatever happens to the handle table while the change is made again.
  return r.Mutate([loc = h->loc, change = std::move(change)](Hive& hive, bool* changed) {
    Key* k = Walk(hive, loc);
    if (!k) return ERROR_KEY_DELETED;
    return change(*k, changed);
  });
}

// The name an enumeration hands back, within the caller's capacity (which counts the closing
// NUL going in and leaves it out coming back).
LONG CopyName(const std::string& found, std::string* name, DWORD* nameCapacity) {
  if (nameCapacity) {
    // A name "Run" of 3 bytes needs capacity 4: capacity 3 returns ERROR_MORE_DATA with name and
    // capacity untouched; capacity 4 comes back as 3.
    if (*nameCapacity < found.size() + 1) return ERROR_MORE_DATA;
    *nameCapacity = static_cast<DWORD>(found.size());
  }
  *name = found;
  return ERROR_SUCCESS;
}

}  // namespace

LONG RegOpenKeyEx(HKEY key, std::string_view subKey, DWORD options, REGSAM samDesired,
                  HKEY* result) {
  if (!result) return ERROR_INVALID_PARAMETER;
  (void)options;  // REG_OPTION_OPEN_LINK has no meaning here
  Registry& r = State();
  std::lock_guard guard(r.mutex);
  r.Refresh();
  Handle scratch;
  const Handle* base = Resolve(r, key, &scratch);
  if (!base) return ERROR_INVALID_HANDLE;
  std::vector<std::string> parts;
  // A path SplitKeyPath refuses gives ERROR_BAD_PATHNAME before any key is looked at.
  if (!detail::SplitKeyPath(subKey, &parts)) return ERROR_BAD_PATHNAME;
  Handle h{base->loc, samDesired};
  // Checking the base first makes a deleted base report ERROR_KEY_DELETED instead of
  // ERROR_FILE_NOT_FOUND.
  if (!Walk(r.Tree(), h.loc)) return ERROR_KEY_DELETED;
  for (auto& p : parts) h.loc.path.push_back(std::move(p));
  if (!Walk(r.Tree(), h.loc)) return ERROR_FILE_NOT_FOUND;
  *result = r.NewHandle(std::move(h));
  return ERROR_SUCCESS;
}

LONG RegCreateKeyEx(HKEY key, std::string_view subKey, DWORD options, REGSAM samDesired,
                    HKEY* result, DWORD* disposition) {
  if (!result) return ERROR_INVALID_PARAMETER;
  // Any option other than REG_OPTION_NON_VOLATILE is refused.
  if (options != REG_OPTION_NON_VOLATILE) return ERROR_INVALID_PARAMETER;
  Registry& r = State();
  std::lock_guard guard(r.mutex);
  r.Refresh();
  Handle scratch;
  const Handle* base = Resolve(r, key, &scratch);
  if (!base) return ERROR_INVALID_HANDLE;
  std::vector<std::string> parts;
  if (!detail::SplitKeyPath(subKey, &parts)) return ERROR_BAD_PATHNAME;
  Handle h{base->loc, samDesired};
  REGSAM baseAccess = base->access;
  for (auto& p : parts) h.loc.path.push_back(std::move(p));
  // The depth counts from the root, so the two levels hidden in HKEY_CLASSES_ROOT count toward the
  // limit too.
  if (h.loc.path.size() > detail::kMaxKeyDepth) return ERROR_BAD_PATHNAME;
  Location baseLoc = base->loc;
  auto created = std::make_shared<bool>(false);
  // A key already present opens without a write and without needing KEY_CREATE_SUB_KEY on the
  // base.
  if (!Walk(r.Tree(), h.loc)) {
    if (!Walk(r.Tree(), baseLoc)) return ERROR_KEY_DELETED;
    if (!(baseAccess & KEY_CREATE_SUB_KEY)) return ERROR_ACCESS_DENIED;
    // Inside the change the path is walked again on the keys Mutate hands over, adding each
    // missing level; `created` is set only when a level was added, so a key another program made
    // meanwhile reports REG_OPENED_EXISTING_KEY.
    LONG rc = r.Mutate([baseLoc, path = h.loc.path, created](Hive& hive, bool* changed) {
      Key* k = Walk(hive, baseLoc);
      if (!k) return ERROR_KEY_DELETED;
      for (size_t i = baseLoc.path.size(); i < path.size(); ++i) {
        Key* next = k->FindSubKey(path[i]);
        if (!next) {
          next = k->AddSubKey(path[i]);
          *changed = true;
          *created = true;
        }
        k = next;
      }
      return ERROR_SUCCESS;
    });
    if (rc != ERROR_SUCCESS) return rc;
  }
  if (disposition) *disposition = *created ? REG_CREATED_NEW_KEY : REG_OPENED_EXISTING_KEY;
  *result = r.NewHandle(std::move(h));
  return ERROR_SUCCESS;
}

LONG RegCloseKey(HKEY key) {
  // Roots are never in the table, so closing one succeeds without the lock; closing a handle twice
  // gives ERROR_INVALID_HANDLE.
  if (IsPredefined(key)) return ERROR_SUCCESS;
  Registry& r = State();
  std::lock_guard guard(r.mutex);
  return r.Handles().erase(key) ? ERROR_SUCCESS : ERROR_INVALID_HANDLE;
}

LONG RegQueryValueEx(HKEY key, std::string_view valueName, DWORD* type, std::uint8_t* data,
                     DWORD* cbData) {
  return ReadKey(key, KEY_QUERY_VALUE, [&](Key& k) {
    Value* v = k.FindValue(valueName);
    if (!v) return ERROR_FILE_NOT_FOUND;
    return CopyData(*v, type, data, cbData);
  });
}

LONG RegSetValueEx(HKEY key, std::string_view valueName, DWORD type, const std::uint8_t* data,
                   DWORD cbData) {
  if (!data && cbData) return ERROR_INVALID_PARAMETER;
  // The bytes are copied before the change so the closure owns them; null data with size 0 stores
  // an empty value.
  std::vector<std::uint8_t> bytes(data, data + cbData);
  return ChangeValues(
      key, [name = std::string(valueName), type, bytes = std::move(bytes)](Key& k, bool* changed) {
        Value* v = k.FindValue(name);
        // An identical value returns success without marking the key changed, so no write follows;
        // a differing type alone counts as a change.
        if (v && v->type == type && v->data == bytes) return ERROR_SUCCESS;
        k.SetValue(name, type, bytes);
        *changed = true;
        return ERROR_SUCCESS;
      });
}

LONG RegSetValueEx(HKEY key, std::string_view valueName, DWORD type,
                   std::span<const std::uint8_t> data) {
  return RegSetValueEx(key, valueName, type, data.data(), static_cast<DWORD>(data.size()));
}

LONG RegDeleteValue(HKEY key, std::string_view valueName) {
  return ChangeValues(key, [name = std::string(valueName)](Key& k, bool* changed) {
    // A missing value is reported and nothing is written.
    if (!k.DeleteValue(name)) return ERROR_FILE_NOT_FOUND;
    *changed = true;
    return ERROR_SUCCESS;
  });
}

LONG RegDeleteKey(HKEY key, std::string_view subKey) {
  Registry& r = State();
  std::lock_guard guard(r.mutex);
  r.EnsureConfigured();
  Handle scratch;
  const Handle* h = Resolve(r, key, &scratch);
  if (!h) return ERROR_INVALID_HANDLE;
  std::vector<std::string> parts;
  if (!detail::SplitKeyPath(subKey, &parts)) return ERROR_BAD_PATHNAME;
  Location target = h->loc;
  for (auto& p : parts) target.path.push_back(std::move(p));
  // The roots and the classes root belong to the system.
  if (target.path.empty() || IsClassesRoot(target)) return ERROR_ACCESS_DENIED;
  Location baseLoc = h->loc;
  Location parentLoc = target;
  parentLoc.path.pop_back();
  return r.Mutate([parentLoc, target, baseLoc](Hive& hive, bool* changed) {
    Key* parent = Walk(hive, parentLoc);
    Key* k = parent ? parent->FindSubKey(target.path.back()) : nullptr;
    // Which error a missing key gives depends on whether the handle's own key still exists.
    if (!k) return Walk(hive, baseLoc) ? ERROR_FILE_NOT_FOUND : ERROR_KEY_DELETED;
    if (!k->subKeys.empty()) return ERROR_ACCESS_DENIED;
    // Sub-keys are stored under their folded names, so the erase finds the key whatever case the
    // caller used.
    parent->subKeys.erase(vb::FoldCase(target.path.back()));
    *changed = true;
    return ERROR_SUCCESS;
  });
}

LONG RegQueryInfoKey(HKEY key, DWORD* subKeys, DWORD* maxSubKeyLen, DWORD* values,
                     DWORD* maxValueNameLen, DWORD* maxValueLen) {
  return ReadKey(key, KEY_QUERY_VALUE, [&](Key& k) {
    size_t longestKey = 0, longestName = 0, longestData = 0;
    // Sizes are bytes of UTF-8 without a NUL; an empty key reports 0 for each.
    for (const auto& [folded, sub] : k.subKeys) longestKey = std::max(longestKey, sub->name.size());
    for (const Value& v : k.values) {
      longestName = std::max(longestName, v.name.size());
      longestData = std::max(longestData, v.data.size());
    }
    if (subKeys) *subKeys = static_cast<DWORD>(k.subKeys.size());
    if (maxSubKeyLen) *maxSubKeyLen = static_cast<DWORD>(longestKey);
    if (values) *values = static_cast<DWORD>(k.values.size());
    if (maxValueNameLen) *maxValueNameLen = static_cast<DWORD>(longestName);
    if (maxValueLen) *maxValueLen = static_cast<DWORD>(longestData);
    return ERROR_SUCCESS;
  });
}

LONG RegEnumValue(HKEY key, DWORD index, std::string* name, DWORD* nameCapacity, DWORD* type,
                  std::uint8_t* data, DWORD* cbData) {
  if (!name) return ERROR_INVALID_PARAMETER;
  return ReadKey(key, KEY_QUERY_VALUE, [&](Key& k) {
    if (index >= k.values.size()) return ERROR_NO_MORE_ITEMS;
    const Value& v = k.values[index];
    if (LONG rc = CopyName(v.name, name, nameCapacity)) return rc;
    return CopyData(v, type, data, cbData);
  });
}

LONG RegEnumKeyEx(HKEY key, DWORD index, std::string* name, DWORD* nameCapacity) {
  if (!name) return ERROR_INVALID_PARAMETER;
  return ReadKey(key, KEY_ENUMERATE_SUB_KEYS, [&](Key& k) {
    if (index >= k.subKeys.size()) return ERROR_NO_MORE_ITEMS;
    // Enumeration follows the map's order by folded name; std::next makes reaching index n take n
    // steps.
    return CopyName(std::next(k.subKeys.begin(), index)->second->name, name, nameCapacity);
  });
}

LONG RegEnumKey(HKEY key, DWORD index, std::string* name, DWORD capacity) {
  // The capacity is passed as a copy, so the length written back is dropped.
  return RegEnumKeyEx(key, index, name, &capacity);
}

LONG QueryValue(HKEY key, std::string_view valueName, DWORD* type,
                std::vector<std::uint8_t>* data) {
  return ReadKey(key, KEY_QUERY_VALUE, [&](Key& k) {
    Value* v = k.FindValue(valueName);
    if (!v) return ERROR_FILE_NOT_FOUND;
    if (type) *type = v->type;
    if (data) *data = v->data;
    return ERROR_SUCCESS;
  });
}

LONG QueryString(HKEY key, std::string_view valueName, std::string* text, DWORD* type) {
  DWORD t = 0;
  std::vector<std::uint8_t> data;
  if (LONG rc = QueryValue(key, valueName, &t, &data)) return rc;
  // The type is reported before it is checked, so a caller learns the stored type even on
  // ERROR_UNSUPPORTED_TYPE.
  if (type) *type = t;
  if (t != REG_SZ && t != REG_EXPAND_SZ) return ERROR_UNSUPPORTED_TYPE;
  auto nul = std::find(data.begin(), data.end(), std::uint8_t{0});
  // Bytes "ab\0cd\0" give "ab"; data without any NUL is taken whole.
  if (text) text->assign(data.begin(), nul);
  return ERROR_SUCCESS;
}

LONG QueryDword(HKEY key, std::string_view valueName, DWORD* value, DWORD* type) {
  DWORD t = 0;
  std::vector<std::uint8_t> data;
  if (LONG rc = QueryValue(key, valueName, &t, &data)) return rc;
  if (type) *type = t;
  if (t != REG_DWORD || data.size() != 4) return ERROR_UNSUPPORTED_TYPE;
  // The four bytes are taken in host order, as SetDword stores them.
  if (value) std::memcpy(value, data.data(), 4);
  return ERROR_SUCCESS;
}

LONG QueryMultiString(HKEY key, std::string_view valueName, std::vector<std::string>* texts) {
  DWORD t = 0;
  std::vector<std::uint8_t> data;
  if (LONG rc = QueryValue(key, valueName, &t, &data)) return rc;
  if (t != REG_MULTI_SZ) return ERROR_UNSUPPORTED_TYPE;
  if (!texts) return ERROR_SUCCESS;
  texts->clear();
  auto it = data.begin();
  // "a\0bc\0\0" gives {"a", "bc"}; a last text without its NUL is still taken, and empty data
  // gives an empty list.
  while (it != data.end()) {
    auto nul = std::find(it, data.end(), std::uint8_t{0});
    if (nul == it) break;  // the empty text that ends the list
    texts->emplace_back(it, nul);
    it = nul == data.end() ? nul : nul + 1;
  }
  return ERROR_SUCCESS;
}

LONG SetString(HKEY key, std::string_view valueName, std::string_view text, DWORD type) {
  if (type != REG_SZ && type != REG_EXPAND_SZ) return ERROR_INVALID_PARAMETER;
  std::vector<std::uint8_t> data(text.begin(), text.end());
  data.push_back(0);
  return RegSetValueEx(key, valueName, type, data);
}

LONG SetDword(HKEY key, std::string_view valueName, DWORD value) {
  std::uint8_t data[4];
  // Stored in host byte order.
  std::memcpy(data, &value, 4);
  return RegSetValueEx(key, valueName, REG_DWORD, data, 4);
}

LONG SetMultiString(HKEY key, std::string_view valueName, const std::vector<std::string>& texts) {
  std::vector<std::uint8_t> data;
  for (const std::string& t : texts) {
    // An empty text would end the list early when read back.
    if (t.empty() || t.find('\0') != std::string::npos) return ERROR_INVALID_PARAMETER;
    data.insert(data.end(), t.begin(), t.end());
    data.push_back(0);
  }
  // The closing NUL ends the list; an empty list is a single NUL, which reads back as an empty
  // list.
  data.push_back(0);
  return RegSetValueEx(key, valueName, REG_MULTI_SZ, data);
}

std::string DefaultHiveFile() {
  if (const char* p = std::getenv("BREVANTO_REGISTRY"); p && *p) return p;
  // XDG_CONFIG_HOME counts only when it is an absolute path.
  if (const char* x = std::getenv("XDG_CONFIG_HOME"); x && *x == '/')
    return std::string(x) + "/brevanto/registry.reg";
  std::string home;
  if (const char* h = std::getenv("HOME"); h && *h) {
    home = h;
  } else if (const passwd* pw = ::getpwuid(::getuid()); pw && pw->pw_dir) {
    home = pw->pw_dir;
  }
  // With neither HOME nor a password entry, home stays empty and the path starts at /.config.
  return home + "/.config/brevanto/registry.reg";
}

void UseHiveFile(const std::string& path) {
  Registry& r = State();
  std::lock_guard guard(r.mutex);
  r.SetFile(path);
}

std::string HiveFile() {
  Registry& r = State();
  std::lock_guard guard(r.mutex);
  return r.File();
}

void ReloadHive() {
  Registry& r = State();
  std::lock_guard guard(r.mutex);
  r.Refresh(true);
}

std::string LastHiveProblem() {
  Registry& r = State();
  std::lock_guard guard(r.mutex);
  // Refreshes first so that a problem met while reading the latest file is reported.
  r.Refresh();
  return r.Problem();
}

void ClearHiveProblem() {
  Registry& r = State();
  std::lock_guard guard(r.mutex);
  // Only the text is cleared; the file and keys stay as they are.
  r.Problem().clear();
}

ChangeGroup::ChangeGroup() {
  Registry& r = State();
  std::lock_guard guard(r.mutex);
  mFailedBefore = r.BeginGroup();
}

ChangeGroup::~ChangeGroup() {
  End();
}

LONG ChangeGroup::End() {
  // A second End, including the destructor's after an explicit End, returns ERROR_SUCCESS and
  // writes nothing, whatever the first one returned.
  if (mEnded) return ERROR_SUCCESS;
  mEnded = true;
  Registry& r = State();
  std::lock_guard guard(r.mutex);
  return r.EndGroup(mFailedBefore);
}

void WriteEachChange(bool each) {
  Registry& r = State();
  std::lock_guard guard(r.mutex);
  r.WriteEachChange(each);
}

void SetLockTimeout(int milliseconds) {
  Registry& r = State();
  std::lock_guard guard(r.mutex);
  r.SetLockTimeout(milliseconds);
}

}  // namespace reg
