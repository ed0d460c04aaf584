/*
 * Exercises the registry emulation end to end through its Win32-style calls, pointing it at a
 * fresh hive file in a scratch folder with UseHiveFile and checking both the returned codes and
 * the text that reaches the file. The fixture sets the lock timeout to zero so that a held lock
 * fails at once, and puts it back on teardown. Calling UseHiveFile again on the same path acts as
 * a second program starting on that file. Helpers read and replace the file directly to act as
 * other programs, and fork supplies a second writer or a killed one. LastHiveProblem holds the
 * readable report of the latest load or write failure, or an empty string when there was none.
 */
#include "platform/registry/registry.h"
#include "testing/scratch_folder.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

namespace fs = std::filesystem;
using namespace reg;
using namespace std::string_literals;

namespace {

// Returns the file's bytes unchanged, since binary mode keeps CRLF line ends; a file that cannot
// be opened gives an empty string because the stream yields nothing.
std::string ReadAll(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  std::stringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

// The .other suffix differs from the .tmp- names the registry itself uses in these tests, so the
// helper never collides with them.
void WriteAll(const fs::path& p, const std::string& text) {
  // Replaced the way another program's registry writes it: a new file renamed into place.
  fs::path tmp = p;
  tmp += ".other";
  std::ofstream(tmp, std::ios::binary) << text;
  fs::rename(tmp, p);
}

// Copies the characters as raw bytes, keeping embedded NULs when the view comes from an s-suffixed
// literal.
std::vector<std::uint8_t> Bytes(std::string_view s) {
  return {s.begin(), s.end()};
}

class RegistryTest : public ::testing::Test {
 protected:
  // The hive sits in a sub folder that does not exist yet, so the first write must also create its
  // parent directory; a zero lock timeout makes a held lock fail at once instead of waiting.
  void SetUp() override {
    mFile = mDir / "sub" / "registry.reg";
    UseHiveFile(mFile.string());
    SetLockTimeout(0);
  }
  // Sets the lock timeout back to 2000 so tests outside this fixture run with it.
  void TearDown() override { SetLockTimeout(2000); }

  // Creates or opens the key and names the path on failure; k stays 0 when the call failed.
  HKEY Create(HKEY root, std::string_view path, REGSAM sam = KEY_ALL_ACCESS) {
    HKEY k = 0;
    EXPECT_EQ(RegCreateKeyEx(root, path, 0, sam, &k), ERROR_SUCCESS) << path;
    return k;
  }

  // Walks indexes from 0 until the call returns nonzero, so any error, not only
  // ERROR_NO_MORE_ITEMS, ends the list; the null pointers ask for the name alone.
  std::vector<std::string> ValueNames(HKEY k) {
    std::vector<std::string> names;
    std::string name;
    for (DWORD i = 0; RegEnumValue(k, i, &name, nullptr, nullptr, nullptr, nullptr) == 0; ++i)
      names.push_back(name);
    return names;
  }

  // The same walk over subkeys, stopping at the first result other than ERROR_SUCCESS.
  std::vector<std::string> SubKeyNames(HKEY k) {
    std::vector<std::string> names;
    std::string name;
    for (DWORD i = 0; RegEnumKeyEx(k, i, &name) == ERROR_SUCCESS; ++i) names.push_back(name);
    return names;
  }

  testkit::ScratchFolder mScratch{"registry_test"};
  // mDir refers into mScratch, so mScratch must be declared first: members are built in
  // declaration order.
  const fs::path& mDir = mScratch.Path();
  fs::path mFile;
};

// Checks the written format and the order rules: values keep the order they were first set in, so
// the rewrite of "alpha" stays second, while subkeys come back sorted, not in their creation order
// of "Connect MDB", "settings", "Another".
TEST_F(RegistryTest, HiveIsWrittenRereadAndEnumeratedInOrder) {
  HKEY k = Create(HKEY_CURRENT_USER, "Software\\Dorsvik\\Brevanto\\Connect MDB");
  ASSERT_EQ(SetString(k, "Zeta", "C:\\Data\\Marlith.MDB"), 0);
  ASSERT_EQ(SetString(k, "alpha", "Personal.MDB"), 0);
  ASSERT_EQ(SetDword(k, "Mid", 7), 0);
  ASSERT_EQ(SetString(k, "alpha", "Personal2.MDB"), 0);  // a rewrite keeps its place
  RegCloseKey(k);
  HKEY parent = Create(HKEY_CURRENT_USER, "Software\\Dorsvik\\Brevanto");
  RegCloseKey(Create(parent, "settings"));
  RegCloseKey(Create(parent, "Another"));

  std::string text = ReadAll(mFile);
  // rfind from position 0 checks that the file starts with the header line.
  EXPECT_EQ(text.rfind("REGEDIT4\r\n", 0), 0u);
  // Backslashes in string data are doubled in the file, every line ends in CRLF, and a dword is
  // written as eight hex digits.
  EXPECT_NE(text.find("[HKEY_CURRENT_USER\\Software\\Dorsvik\\Brevanto\\Connect MDB]\r\n"
                      "\"Zeta\"=\"C:\\\\Data\\\\Marlith.MDB\"\r\n"
                      "\"alpha\"=\"Personal2.MDB\"\r\n"
                      "\"Mid\"=dword:00000007\r\n"),
            std::string::npos)
      << text;

  // A second program starting on the same file sees the same registry.
  UseHiveFile(mFile.string());
  HKEY again = 0;
  // Every path component matches whatever its case.
  ASSERT_EQ(RegOpenKeyEx(HKEY_CURRENT_USER, "software\\DORSVIK\\brevanto", 0, KEY_READ, &again), 0);
  EXPECT_EQ(SubKeyNames(again), (std::vector<std::string>{"Another", "Connect MDB", "settings"}));
  HKEY list = 0;
  ASSERT_EQ(RegOpenKeyEx(again, "Connect MDB", 0, KEY_READ, &list), 0);
  EXPECT_EQ(ValueNames(list), (std::vector<std::string>{"Zeta", "alpha", "Mid"}));
  std::string path;
  // Value names are matched ignoring case as well.
  EXPECT_EQ(QueryString(list, "ALPHA", &path), 0);
  EXPECT_EQ(path, "Personal2.MDB");
  EXPECT_EQ(LastHiveProblem(), "");
}

// Each case writes raw bytes of one type and expects exactly those bytes and that type back after
// a reread, including strings with no terminator, an inner NUL or non-UTF-8 bytes, a two-byte
// DWORD, and names holding quotes, backslashes or a line break, so the file must carry data that
// cannot be shown as plain text.
TEST_F(RegistryTest, EveryValueTypeRoundTrips) {
  struct Case {
    std::string name;
    DWORD type;
    std::string data;
  };
  // The s suffix makes each literal a std::string that keeps its embedded NULs; without it the
  // literal would end at the first "\0".
  const std::vector<Case> cases = {
      {"", REG_SZ, "default\0"s},
      {"Plain", REG_SZ, "Brevanto\0"s},
      {"Escapes \"q\" \\ ", REG_SZ, "a \"quoted\" C:\\path\\\r\nline2\tx\x01\0"s},
      {"Cyrillic Ключ", REG_SZ, "Привет\0"s},
      {"Empty no NUL", REG_SZ, ""},
      {"Only NUL", REG_SZ, "\0"s},
      {"Inner NUL", REG_SZ, "a\0b\0"s},
      {"No NUL", REG_SZ, "abc"},
      {"Not UTF-8", REG_SZ, "\xE9t\xE9\0"s},
      {"Expand", REG_EXPAND_SZ, "%TEMP%\\x\0"s},
      {"Binary", REG_BINARY, "\x00\xFF\x10\x00"s},
      {"Empty binary", REG_BINARY, ""},
      {"Number", REG_DWORD, "\xFF\xFF\xFF\xFF"s},
      {"Short number", REG_DWORD, "\x01\x02"s},
      {"Multi", REG_MULTI_SZ, "one\0two\0\0"s},
      {"Quad", REG_QWORD, "\x01\x02\x03\x04\x05\x06\x07\x08"s},
      {"None", REG_NONE, ""},
      {"line\r\nbreak name", REG_SZ, "v\0"s},
  };
  HKEY k = Create(HKEY_LOCAL_MACHINE, "SOFTWARE\\Types");
  for (const Case& c : cases)
    ASSERT_EQ(RegSetValueEx(k, c.name, c.type, Bytes(c.data)), ERROR_SUCCESS) << c.name;
  RegCloseKey(k);

  UseHiveFile(mFile.string());
  ASSERT_EQ(LastHiveProblem(), "");
  ASSERT_EQ(RegOpenKeyEx(HKEY_LOCAL_MACHINE, "SOFTWARE\\Types", 0, KEY_READ, &k), 0);
  std::vector<std::string> expectedNames;
  for (const Case& c : cases) {
    // 99 matches no case's type, so a QueryValue that left type untouched would fail the check.
    DWORD type = 99;
    std::vector<std::uint8_t> data;
    ASSERT_EQ(QueryValue(k, c.name, &type, &data), ERROR_SUCCESS) << c.name;
    EXPECT_EQ(type, c.type) << c.name;
    EXPECT_EQ(data, Bytes(c.data)) << c.name;
    expectedNames.push_back(c.name);
  }
  // Names come back in the order they were set, the empty default name first.
  EXPECT_EQ(ValueNames(k), expectedNames);
  RegCloseKey(k);
}

// A hive that fails to parse is renamed aside, unchanged, under a registry.reg.corrupt- prefix;
// the problem text names the failing line and the aside path, and the registry starts out empty.
TEST_F(RegistryTest, CorruptHiveIsKeptAsideAndReported) {
  fs::create_directories(mFile.parent_path());
  // The fourth line holds a dword with non-hex digits; the count includes the header and the blank
  // line.
  const std::string garbage = "REGEDIT4\r\n\r\n[HKEY_CURRENT_USER\\Software]\r\n\"x\"=dword:zz\r\n";
  std::ofstream(mFile, std::ios::binary) << garbage;
  UseHiveFile(mFile.string());

  std::string problem = LastHiveProblem();
  EXPECT_NE(problem.find("line 4"), std::string::npos) << problem;
  std::vector<fs::path> aside;
  for (const auto& e : fs::directory_iterator(mFile.parent_path()))
    if (e.path().filename().string().rfind("registry.reg.corrupt-", 0) == 0)
      aside.push_back(e.path());
  ASSERT_EQ(aside.size(), 1u);
  EXPECT_NE(problem.find(aside[0].string()), std::string::npos) << problem;
  EXPECT_EQ(ReadAll(aside[0]), garbage);
  // Nothing is left at the hive path, so the next write makes a new file rather than overwriting
  // the kept copy.
  EXPECT_FALSE(fs::exists(mFile));

  HKEY k = 0;
  EXPECT_EQ(RegOpenKeyEx(HKEY_CURRENT_USER, "Software", 0, KEY_READ, &k), ERROR_FILE_NOT_FOUND);
  k = Create(HKEY_CURRENT_USER, "Software\\Dorsvik");
  EXPECT_EQ(SetDword(k, "n", 1), 0);
  EXPECT_TRUE(fs::exists(mFile));
  // Writing the fresh hive leaves the copy set aside as it was.
  EXPECT_EQ(ReadAll(aside[0]), garbage);
}

// Each text is one kind of malformed hive: no header, a value before any key, an unknown root, an
// unterminated string, bad hex, an empty path component, a delete marker, and files cut off before
// their last line break, the last of them after a continuation backslash. Every one must be
// reported and moved away.
TEST_F(RegistryTest, UnparsableLinesAreRejected) {
  const std::vector<std::string> bad = {
      "not a registry\r\n",
      "REGEDIT4\r\n\"v\"=\"before any key\"\r\n",
      "REGEDIT4\r\n[HKEY_NOWHERE\\x]\r\n",
      "REGEDIT4\r\n[HKEY_CURRENT_USER\\a]\r\n\"v\"=\"unterminated\r\n",
      "REGEDIT4\r\n[HKEY_CURRENT_USER\\a]\r\n\"v\"=hex:0g\r\n",
      "REGEDIT4\r\n[HKEY_CURRENT_USER\\a\\\\b]\r\n",
      "REGEDIT4\r\n[HKEY_CURRENT_USER\\a]\r\n\"v\"=-\r\n",
      // Cut short (a full disk, a copy that stopped): the registry writes a line break after
      // every line, so a last line without one is not the whole file. Read as it stands, the
      // next change would store it shortened for good.
      "REGEDIT4\r\n\r\n[HKEY_CURRENT_USER\\Software\\Dorsvik\\Brevanto]\r\n"
      "\"Left\"=dword:00000010\r\n\"ToolBarVisible\"=dword:00000",
      "REGEDIT4\r\n\r\n[HKEY_CURRENT_USER\\Software\\Dorsvik]\r\n\"Name\"=\"Brevanto\"",
      "REGEDIT4\r\n\r\n[HKEY_CURRENT_USER\\Software\\Dorsvik]",
      "REGEDIT4\r\n\r\n[HKEY_CURRENT_USER\\a]\r\n\"b\"=hex:01,02,\\\r\n",
  };
  for (const std::string& text : bad) {
    // The folder is wiped for each case so earlier corrupt- copies do not pile up; only the report
    // and the vacated hive path are checked.
    fs::remove_all(mFile.parent_path());
    fs::create_directories(mFile.parent_path());
    std::ofstream(mFile, std::ios::binary) << text;
    UseHiveFile(mFile.string());
    EXPECT_NE(LastHiveProblem(), "") << text;
    EXPECT_FALSE(fs::exists(mFile)) << text;
  }
}

TEST_F(RegistryTest, KeyPathsDeeperThanTheRegistryAllowsAreRefused) {
  // Two megabytes of one key path: reading it must not exhaust the stack of the program that
  // reads the hive, nor may any program store one.
  fs::create_directories(mFile.parent_path());
  // One million "\a" components, two bytes each, make the two megabytes.
  std::string deep = "REGEDIT4\r\n\r\n[HKEY_CURRENT_USER";
  for (int i = 0; i < 1'000'000; ++i) deep += "\\a";
  deep += "]\r\n\"v\"=dword:00000001\r\n";
  std::ofstream(mFile, std::ios::binary) << deep;
  UseHiveFile(mFile.string());
  EXPECT_NE(LastHiveProblem().find("levels"), std::string::npos) << LastHiveProblem();
  EXPECT_FALSE(fs::exists(mFile));

  std::string path = "Software";
  // Software plus 511 "\k" components gives 512 levels below the root, the deepest path the test
  // expects to be accepted.
  for (int level = 2; level <= 512; ++level) path += "\\k";
  HKEY k = Create(HKEY_CURRENT_USER, path);
  ASSERT_EQ(SetDword(k, "deepest", 512), 0);
  HKEY below = 0;
  // Both a relative create from the deepest handle and an absolute path one level deeper fail with
  // ERROR_BAD_PATHNAME, so depth counts from the root, not from the handle.
  EXPECT_EQ(RegCreateKeyEx(k, "one more", 0, KEY_ALL_ACCESS, &below), ERROR_BAD_PATHNAME);
  EXPECT_EQ(RegCreateKeyEx(HKEY_CURRENT_USER, path + "\\x", 0, KEY_ALL_ACCESS, &below),
            ERROR_BAD_PATHNAME);
  // HKEY_CLASSES_ROOT maps to SOFTWARE\Classes, so the same 512 components would reach 514 levels.
  EXPECT_EQ(RegCreateKeyEx(HKEY_CLASSES_ROOT, path, 0, KEY_ALL_ACCESS, &below),
            ERROR_BAD_PATHNAME);  // two levels below HKEY_LOCAL_MACHINE already
  RegCloseKey(k);

  // The 512-level key written above rereads with no problem.
  UseHiveFile(mFile.string());
  EXPECT_EQ(LastHiveProblem(), "");
  DWORD n = 0;
  ASSERT_EQ(RegOpenKeyEx(HKEY_CURRENT_USER, path, 0, KEY_READ, &k), 0);
  EXPECT_EQ(QueryDword(k, "deepest", &n), 0);
  EXPECT_EQ(n, 512u);
}

// A leftover .tmp- file with a numeric suffix, as a writer killed mid-write leaves, is removed
// only by the next write, never by a read, and a .tmp- file with a non-numeric suffix is left
// alone.
TEST_F(RegistryTest, AKilledWritersTemporaryFileGoesAtTheNextWrite) {
  HKEY k = Create(HKEY_CURRENT_USER, "Software\\T");
  // The numeric suffix has the same form as the .tmp- plus getpid() names the other tests use for
  // this process's own temporary file.
  const fs::path left = mFile.string() + ".tmp-99999";
  const fs::path unrelated = mFile.string() + ".tmp-notes";
  std::ofstream(left, std::ios::binary) << "REGEDIT4\r\n\r\n[HKEY_CURRENT_USER\\Soft";
  std::ofstream(unrelated, std::ios::binary) << "mine";
  std::string text;
  EXPECT_EQ(QueryString(k, "v", &text), ERROR_FILE_NOT_FOUND);
  EXPECT_TRUE(fs::exists(left)) << "reading leaves it";
  EXPECT_EQ(SetDword(k, "n", 1), 0);
  EXPECT_FALSE(fs::exists(left));
  EXPECT_TRUE(fs::exists(unrelated));
}

// Whatever stands at the name of the temporary file is never written through: a link there, to a
// file that is not there yet, makes no file where it points, and the hive stays a file of its own.
TEST_F(RegistryTest, TheTemporaryFileIsAlwaysANewOne) {
  HKEY k = Create(HKEY_CURRENT_USER, "Software\\T");
  const fs::path elsewhere = mDir / "elsewhere.txt";
  // The link takes the exact temporary name this process writes to, .tmp- followed by its pid, and
  // points at a path that does not exist.
  fs::create_symlink(elsewhere, mFile.string() + ".tmp-" + std::to_string(getpid()));
  ASSERT_EQ(SetString(k, "v", "mine"), 0);
  // Nothing was made through the link, and the hive is a regular file holding the new value.
  EXPECT_FALSE(fs::exists(elsewhere));
  EXPECT_FALSE(fs::is_symlink(mFile));
  EXPECT_NE(ReadAll(mFile).find("\"v\"=\"mine\""), std::string::npos);
}

// Accepts the version 5 header behind a UTF-8 byte order mark, LF-only line ends, lines starting
// with ';', @ for the default value, and a hex list continued on the next line after a trailing
// backslash.
TEST_F(RegistryTest, ReadsContinuationLinesAndHeaderVariants) {
  fs::create_directories(mFile.parent_path());
  std::ofstream(mFile, std::ios::binary)
      << "\xEF\xBB\xBFWindows Registry Editor Version 5.00\n\n; comment\n"
         "[HKEY_CLASSES_ROOT\\.txt]\n@=\"txtfile\"\n\"b\"=hex:01,02,\\\n  03\n";
  UseHiveFile(mFile.string());
  EXPECT_EQ(LastHiveProblem(), "");
  HKEY k = 0;
  // Content read under HKEY_CLASSES_ROOT is found under HKEY_LOCAL_MACHINE\SOFTWARE\Classes, and
  // ".TXT" matches ".txt" ignoring case.
  ASSERT_EQ(RegOpenKeyEx(HKEY_LOCAL_MACHINE, "SOFTWARE\\Classes\\.TXT", 0, 0x3F, &k), 0);
  std::string type;
  EXPECT_EQ(QueryString(k, "", &type), 0);
  EXPECT_EQ(type, "txtfile");
  std::vector<std::uint8_t> data;
  // A null type pointer is accepted when only the data is wanted.
  EXPECT_EQ(QueryValue(k, "b", nullptr, &data), 0);
  EXPECT_EQ(data, (std::vector<std::uint8_t>{1, 2, 3}));
}

// Maps each misuse to its Win32 code: missing keys and values give ERROR_FILE_NOT_FOUND, deleting
// a key with subkeys or a root gives ERROR_ACCESS_DENIED, writing through KEY_READ or reading
// through KEY_WRITE is refused, enumerating past the end gives ERROR_NO_MORE_ITEMS, and a leading
// or doubled backslash gives ERROR_BAD_PATHNAME.
TEST_F(RegistryTest, ErrorCodesAsWin32ReturnsThem) {
  HKEY k = Create(HKEY_CURRENT_USER, "Software\\A\\B");
  HKEY a = 0;
  ASSERT_EQ(RegOpenKeyEx(HKEY_CURRENT_USER, "Software\\A", 0, KEY_ALL_ACCESS, &a), 0);
  HKEY ro = 0;
  ASSERT_EQ(RegOpenKeyEx(HKEY_CURRENT_USER, "Software\\A", 0, KEY_READ, &ro), 0);
  HKEY wo = 0;
  ASSERT_EQ(RegOpenKeyEx(HKEY_CURRENT_USER, "Software\\A", 0, KEY_WRITE, &wo), 0);
  ASSERT_EQ(SetDword(a, "n", 5), 0);
  HKEY out = 0;
  std::string name;
  DWORD type = 0, size = 0;

  EXPECT_EQ(RegOpenKeyEx(HKEY_CURRENT_USER, "Software\\Missing", 0, KEY_READ, &out),
            ERROR_FILE_NOT_FOUND);
  EXPECT_EQ(RegQueryValueEx(a, "missing", &type, nullptr, &size), ERROR_FILE_NOT_FOUND);
  EXPECT_EQ(RegDeleteValue(a, "missing"), ERROR_FILE_NOT_FOUND);
  EXPECT_EQ(RegDeleteKey(HKEY_CURRENT_USER, "Software\\Missing"), ERROR_FILE_NOT_FOUND);
  // Software\A still has B under it, so it cannot be deleted.
  EXPECT_EQ(RegDeleteKey(HKEY_CURRENT_USER, "Software\\A"), ERROR_ACCESS_DENIED);
  EXPECT_EQ(RegDeleteKey(HKEY_CURRENT_USER, ""), ERROR_ACCESS_DENIED);
  EXPECT_EQ(RegDeleteKey(HKEY_CLASSES_ROOT, ""), ERROR_ACCESS_DENIED);
  EXPECT_EQ(SetDword(ro, "n", 6), ERROR_ACCESS_DENIED);
  EXPECT_EQ(RegDeleteValue(ro, "n"), ERROR_ACCESS_DENIED);
  EXPECT_EQ(RegCreateKeyEx(ro, "New", 0, KEY_ALL_ACCESS, &out), ERROR_ACCESS_DENIED);
  EXPECT_EQ(RegQueryValueEx(wo, "n", &type, nullptr, &size), ERROR_ACCESS_DENIED);
  EXPECT_EQ(RegEnumKeyEx(wo, 0, &name), ERROR_ACCESS_DENIED);
  EXPECT_EQ(RegOpenKeyEx(0x1234567u, "", 0, KEY_READ, &out), ERROR_INVALID_HANDLE);
  // Index 1 is past the end: a holds only the value n and the subkey B.
  EXPECT_EQ(RegEnumValue(a, 1, &name, nullptr, nullptr, nullptr, nullptr), ERROR_NO_MORE_ITEMS);
  EXPECT_EQ(RegEnumKeyEx(a, 1, &name), ERROR_NO_MORE_ITEMS);
  EXPECT_EQ(RegOpenKeyEx(HKEY_CURRENT_USER, "\\Software", 0, KEY_READ, &out), ERROR_BAD_PATHNAME);
  EXPECT_EQ(RegCreateKeyEx(HKEY_CURRENT_USER, "a\\\\b", 0, KEY_ALL_ACCESS, &out),
            ERROR_BAD_PATHNAME);
  std::uint8_t buf[4];
  // A data buffer with no size pointer is refused, since the call cannot know how long the buffer
  // is.
  EXPECT_EQ(RegQueryValueEx(a, "n", &type, buf, nullptr), ERROR_INVALID_PARAMETER);

  // The read-only handle still reads, and nothing was stored through it.
  DWORD n = 0;
  EXPECT_EQ(QueryDword(ro, "n", &n), 0);
  EXPECT_EQ(n, 5u);

  // Deleting the key under an open handle.
  EXPECT_EQ(RegDeleteKey(a, "B"), ERROR_SUCCESS);
  // Handle k is still open but its key is gone, which a query reports as ERROR_KEY_DELETED rather
  // than as a bad handle.
  EXPECT_EQ(RegQueryInfoKey(k, nullptr, nullptr, nullptr, nullptr, nullptr), ERROR_KEY_DELETED);
  EXPECT_EQ(RegDeleteKey(a, "B"), ERROR_FILE_NOT_FOUND);

  EXPECT_EQ(RegCloseKey(k), ERROR_SUCCESS);
  // A second close of the same handle fails, and the closed handle is then invalid for queries;
  // closing a root handle reports success.
  EXPECT_EQ(RegCloseKey(k), ERROR_INVALID_HANDLE);
  EXPECT_EQ(RegQueryInfoKey(k, nullptr, nullptr, nullptr, nullptr, nullptr), ERROR_INVALID_HANDLE);
  EXPECT_EQ(RegCloseKey(HKEY_CURRENT_USER), ERROR_SUCCESS);
  for (HKEY h : {a, ro, wo}) RegCloseKey(h);
}

// Follows the two-step query: ask for the size with a null buffer, then read into a buffer of that
// size.
TEST_F(RegistryTest, QueryInTwoStepsWithSizeAndMoreData) {
  HKEY k = Create(HKEY_CURRENT_USER, "Software\\Q");
  ASSERT_EQ(SetString(k, "Path", "C:\\Data"), 0);
  DWORD type = 0, size = 0;
  ASSERT_EQ(RegQueryValueEx(k, "path", &type, nullptr, &size), 0);
  EXPECT_EQ(type, REG_SZ);
  // 8 is the seven characters of C:\Data plus the terminating NUL.
  EXPECT_EQ(size, 8u);
  std::vector<std::uint8_t> buf(size - 1);
  DWORD small = static_cast<DWORD>(buf.size());
  // A buffer one byte short gives ERROR_MORE_DATA and still sets small to the 8 bytes needed.
  EXPECT_EQ(RegQueryValueEx(k, "path", &type, buf.data(), &small), ERROR_MORE_DATA);
  EXPECT_EQ(small, 8u);
  buf.resize(size);
  EXPECT_EQ(RegQueryValueEx(k, "path", &type, buf.data(), &size), 0);
  EXPECT_EQ(std::string(buf.begin(), buf.end()), "C:\\Data\0"s);

  // The settings store's listing: a buffer one longer than the longest name.
  ASSERT_EQ(SetDword(k, "LongerName", 1), 0);
  // subKeys starts at 9 so a call that failed to write it would show.
  DWORD values = 0, longestName = 0, longestData = 0, subKeys = 9;
  ASSERT_EQ(RegQueryInfoKey(k, &subKeys, nullptr, &values, &longestName, &longestData), 0);
  EXPECT_EQ(subKeys, 0u);
  EXPECT_EQ(values, 2u);
  // longestName is 10 for "LongerName" without a terminator; longestData is the 8 bytes of the
  // string, more than the 4 of the DWORD.
  EXPECT_EQ(longestName, 10u);
  EXPECT_EQ(longestData, 8u);
  std::string name;
  DWORD cap = longestName;
  // A capacity equal to the name length leaves no room for the terminator and fails; on success
  // cap holds the length without it.
  EXPECT_EQ(RegEnumValue(k, 1, &name, &cap, nullptr, nullptr, nullptr), ERROR_MORE_DATA);
  cap = longestName + 1;
  EXPECT_EQ(RegEnumValue(k, 1, &name, &cap, nullptr, nullptr, nullptr), ERROR_SUCCESS);
  EXPECT_EQ(name, "LongerName");
  EXPECT_EQ(cap, 10u);
}

// Names match ignoring case, Cyrillic included, yet keep the spelling first used: the second
// create opens the existing key, and setting "NAME" rewrites "Name" without renaming it.
TEST_F(RegistryTest, NamesIgnoreCaseAndKeepTheirOwn) {
  DWORD disposition = 0;
  HKEY k = 0;
  ASSERT_EQ(RegCreateKeyEx(HKEY_CURRENT_USER, "Software\\Ключ\\Deep\\Er", 0, KEY_ALL_ACCESS, &k,
                           &disposition),
            0);
  EXPECT_EQ(disposition, REG_CREATED_NEW_KEY);
  HKEY same = 0;
  // A trailing backslash is accepted and ignored.
  ASSERT_EQ(RegCreateKeyEx(HKEY_CURRENT_USER, "SOFTWARE\\КЛЮЧ\\deep\\ER\\", 0, KEY_ALL_ACCESS,
                           &same, &disposition),
            0);
  EXPECT_EQ(disposition, REG_OPENED_EXISTING_KEY);
  ASSERT_EQ(SetString(k, "Name", "first"), 0);
  ASSERT_EQ(SetString(same, "NAME", "second"), 0);
  EXPECT_EQ(ValueNames(k), (std::vector<std::string>{"Name"}));
  std::string text;
  EXPECT_EQ(QueryString(k, "name", &text), 0);
  EXPECT_EQ(text, "second");
  HKEY soft = 0;
  ASSERT_EQ(RegOpenKeyEx(HKEY_CURRENT_USER, "software", 0, KEY_READ, &soft), 0);
  EXPECT_EQ(SubKeyNames(soft), (std::vector<std::string>{"Ключ"}));
  // The runtime's one case rule: "ß" is "ss".
  ASSERT_EQ(SetString(k, "Straße", "third"), 0);
  EXPECT_EQ(QueryString(k, "STRASSE", &text), 0);
  EXPECT_EQ(text, "third");
  HKEY street = 0;
  // By that rule, creating "STRASSE" after "Straße" opens the key already there.
  ASSERT_EQ(RegCreateKeyEx(k, "Straße", 0, KEY_ALL_ACCESS, &street, &disposition), 0);
  ASSERT_EQ(RegCreateKeyEx(k, "STRASSE", 0, KEY_ALL_ACCESS, &street, &disposition), 0);
  EXPECT_EQ(disposition, REG_OPENED_EXISTING_KEY);
}

// Keys made under HKEY_CLASSES_ROOT appear in the file under HKEY_LOCAL_MACHINE\SOFTWARE\Classes,
// each keeping its own spelling.
TEST_F(RegistryTest, ClassesRootIsTheMachineClassesKey) {
  HKEY k = Create(HKEY_CLASSES_ROOT, "Brevanto.Connect\\CLSID");
  ASSERT_EQ(SetString(k, "", "{00000000-0000-0000-0000-000000000001}"), 0);
  HKEY m = 0;
  ASSERT_EQ(RegOpenKeyEx(HKEY_LOCAL_MACHINE, "Software\\Classes\\brevanto.connect\\clsid", 0,
                         KEY_READ, &m),
            0);
  std::string clsid;
  EXPECT_EQ(QueryString(m, "", &clsid), 0);
  EXPECT_EQ(clsid, "{00000000-0000-0000-0000-000000000001}");
  EXPECT_NE(ReadAll(mFile).find("[HKEY_LOCAL_MACHINE\\SOFTWARE\\Classes\\Brevanto.Connect\\CLSID]"),
            std::string::npos);
}

// Typed readers return ERROR_UNSUPPORTED_TYPE for a value of another type and still report its
// actual type; a multi-string may hold no empty element, since an empty string is what ends the
// list.
TEST_F(RegistryTest, TypedReadersRefuseOtherTypes) {
  HKEY k = Create(HKEY_CURRENT_USER, "Software\\T");
  // The top bit is set, so the DWORD must come back whole and unsigned.
  ASSERT_EQ(SetDword(k, "n", 0x80000001u), 0);
  ASSERT_EQ(SetString(k, "s", "x"), 0);
  ASSERT_EQ(SetMultiString(k, "m", {"a", "bc"}), 0);
  std::string text;
  DWORD type = 0, n = 0;
  EXPECT_EQ(QueryString(k, "n", &text, &type), ERROR_UNSUPPORTED_TYPE);
  EXPECT_EQ(type, REG_DWORD);
  EXPECT_EQ(QueryDword(k, "s", &n, &type), ERROR_UNSUPPORTED_TYPE);
  EXPECT_EQ(type, REG_SZ);
  EXPECT_EQ(QueryDword(k, "n", &n), 0);
  EXPECT_EQ(n, 0x80000001u);
  std::vector<std::string> list;
  EXPECT_EQ(QueryMultiString(k, "m", &list), 0);
  EXPECT_EQ(list, (std::vector<std::string>{"a", "bc"}));
  EXPECT_EQ(SetMultiString(k, "m", {"a", ""}), ERROR_INVALID_PARAMETER);
}

// Reads, reopening an existing key and setting a value to the data it already has must all leave
// the file alone, checked by inode and by the nanoseconds of its modification time.
TEST_F(RegistryTest, ReadsNeverRewriteTheFile) {
  HKEY k = Create(HKEY_CURRENT_USER, "Software\\R");
  ASSERT_EQ(SetString(k, "v", "same"), 0);
  struct stat before;
  ASSERT_EQ(stat(mFile.c_str(), &before), 0);
  std::string text;
  for (int i = 0; i < 3; ++i) EXPECT_EQ(QueryString(k, "v", &text), 0);
  RegCloseKey(Create(HKEY_CURRENT_USER, "Software\\R"));
  ASSERT_EQ(SetString(k, "v", "same"), 0);  // unchanged data: nothing to write
  struct stat after;
  ASSERT_EQ(stat(mFile.c_str(), &after), 0);
  // A rewrite by rename would change the inode; a rewrite in place would change the time.
  EXPECT_EQ(before.st_ino, after.st_ino);
  EXPECT_EQ(before.st_mtim.tv_nsec, after.st_mtim.tv_nsec);
}

// A change another program makes by renaming a new file into place is seen at the next call, and a
// later write from this process keeps it instead of storing its own older copy.
TEST_F(RegistryTest, AnotherProgramsWritesAreSeen) {
  HKEY k = Create(HKEY_CURRENT_USER, "Software\\Shared");
  ASSERT_EQ(SetString(k, "mine", "1"), 0);
  std::string text = ReadAll(mFile);
  text += "[HKEY_CURRENT_USER\\Software\\Shared\\Theirs]\r\n\"x\"=dword:00000002\r\n";
  WriteAll(mFile, text);

  HKEY theirs = 0;
  ASSERT_EQ(RegOpenKeyEx(k, "Theirs", 0, KEY_READ, &theirs), 0);
  DWORD n = 0;
  EXPECT_EQ(QueryDword(theirs, "x", &n), 0);
  EXPECT_EQ(n, 2u);
  // A change made now keeps what the other program wrote.
  ASSERT_EQ(SetString(k, "mine", "2"), 0);
  // Rereading from the file shows the other program's key survived this process's later write.
  UseHiveFile(mFile.string());
  ASSERT_EQ(RegOpenKeyEx(HKEY_CURRENT_USER, "Software\\Shared\\Theirs", 0, KEY_READ, &theirs), 0);
  EXPECT_EQ(QueryDword(theirs, "x", &n), 0);
}

// Parent and forked child each add 40 distinct values to one key, so 80 afterwards shows neither
// write replaced the other; the longer lock timeout lets each wait for the other rather than fail.
TEST_F(RegistryTest, TwoProcessesWritingAtOnceLoseNothing) {
  SetLockTimeout(10000);
  RegCloseKey(Create(HKEY_CURRENT_USER, "Software\\Both"));
  auto writeMany = [](const char* prefix) {
    HKEY k = 0;
    if (RegOpenKeyEx(HKEY_CURRENT_USER, "Software\\Both", 0, KEY_ALL_ACCESS, &k)) return false;
    for (int i = 0; i < 40; ++i)
      if (SetDword(k, prefix + std::to_string(i), static_cast<DWORD>(i))) return false;
    return RegCloseKey(k) == ERROR_SUCCESS;
  };
  pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    // The child rereads the hive so it starts from the file, not from the state copied to it by
    // fork.
    UseHiveFile(mFile.string());
    // _exit skips the test framework's exit handling in the child, and the exit code tells the
    // parent whether every write worked.
    _exit(writeMany("child") ? 0 : 1);
  }
  EXPECT_TRUE(writeMany("parent"));
  int status = 0;
  ASSERT_EQ(waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0);

  HKEY k = 0;
  ASSERT_EQ(RegOpenKeyEx(HKEY_CURRENT_USER, "Software\\Both", 0, KEY_READ, &k), 0);
  DWORD values = 0;
  ASSERT_EQ(RegQueryInfoKey(k, nullptr, nullptr, &values, nullptr, nullptr), 0);
  EXPECT_EQ(values, 80u);
}

TEST_F(RegistryTest, ALockedHiveRefusesChangesClearly) {
  HKEY k = Create(HKEY_CURRENT_USER, "Software\\L");
  ASSERT_EQ(SetString(k, "v", "before"), 0);
  std::string stored = ReadAll(mFile);
  // The lock file already exists after the first write, so open without O_CREAT succeeds.
  int fd = open((mFile.string() + ".lock").c_str(), O_RDWR);
  ASSERT_GE(fd, 0);
  // flock locks belong to the open file description, so this new descriptor conflicts with the
  // registry's own even inside one process.
  ASSERT_EQ(flock(fd, LOCK_EX | LOCK_NB), 0);

  // The refused write leaves both the file and the value in memory as they were, and the report
  // names the process id kept in the lock file.
  EXPECT_EQ(SetString(k, "v", "after"), ERROR_LOCK_VIOLATION);
  EXPECT_NE(LastHiveProblem().find("locked by another program"), std::string::npos);
  // The last writer, this process, left its id in the lock file.
  EXPECT_NE(LastHiveProblem().find("(process " + std::to_string(getpid()) +
                                   "); the change was not stored: end that program, or wait "
                                   "until it is done, and try again."),
            std::string::npos)
      << LastHiveProblem();
  EXPECT_EQ(ReadAll(mFile), stored);
  std::string text;
  EXPECT_EQ(QueryString(k, "v", &text), 0);
  EXPECT_EQ(text, "before");

  flock(fd, LOCK_UN);
  close(fd);
  // Once the lock is released the same change goes through.
  EXPECT_EQ(SetString(k, "v", "after"), 0);
}

// A failed write returns ERROR_REGISTRY_IO_FAILED, keeps the earlier value in the file and in
// memory, and the report gives the system's reason.
TEST_F(RegistryTest, AFailedWriteIsReportedAndNotKept) {
  HKEY k = Create(HKEY_CURRENT_USER, "Software\\W");
  ASSERT_EQ(SetString(k, "v", "kept"), 0);
  // A folder in the way of the temporary file makes the write fail, whoever runs the test.
  fs::path blocker = mFile.string() + ".tmp-" + std::to_string(getpid());
  fs::create_directory(blocker);
  EXPECT_EQ(SetString(k, "v", "lost"), ERROR_REGISTRY_IO_FAILED);
  fs::remove(blocker);
  EXPECT_EQ(
      LastHiveProblem(),
      "The registry file '" + mFile.string() +
          "' cannot be written: Is a directory; the change was not stored: try again, or name "
          "another registry file in BREVANTO_REGISTRY.");
  std::string text;
  // The refused value was not kept in memory either.
  EXPECT_EQ(QueryString(k, "v", &text), 0);
  EXPECT_EQ(text, "kept");
}

// A registry file that cannot be read says what to do beside the file and the cause.
TEST_F(RegistryTest, ARegistryFileThatCannotBeReadSaysWhatToDo) {
  // A directory at the hive path makes the load fail with "Is a directory" as its cause.
  fs::create_directories(mFile);
  UseHiveFile(mFile.string());
  EXPECT_EQ(LastHiveProblem(),
            "The registry file '" + mFile.string() +
                "' cannot be read: Is a directory; a folder stands there: move it away, or name "
                "another registry file in BREVANTO_REGISTRY.");
  fs::remove(mFile);
}

// The changes of a group take effect at once for this process and reach the file together when
// the group ends; an inner group's end writes what changed until then. A program killed inside a
// group leaves the hive as it was.
TEST_F(RegistryTest, AGroupsChangesReachTheFileInOneWriteAtItsEnd) {
  HKEY k = Create(HKEY_CURRENT_USER, "Software\\G");
  ASSERT_EQ(SetString(k, "gone", "1"), 0);
  const std::string stored = ReadAll(mFile);
  struct stat before;
  ASSERT_EQ(stat(mFile.c_str(), &before), 0);
  // True while the hive is still the same file holding the same text as before the group.
  auto unwritten = [&] {
    struct stat now;
    return stat(mFile.c_str(), &now) == 0 && now.st_ino == before.st_ino &&
           ReadAll(mFile) == stored;
  };
  std::string text;
  {
    // Inside the group each change is seen by queries at once, while the file stays untouched.
    ChangeGroup group;
    ASSERT_EQ(SetString(k, "a", "1"), 0);
    ASSERT_EQ(SetDword(k, "b", 2), 0);
    ASSERT_EQ(RegDeleteValue(k, "gone"), 0);
    HKEY sub = Create(k, "Sub");
    ASSERT_EQ(SetString(sub, "c", "3"), 0);
    EXPECT_EQ(QueryString(sub, "c", &text), 0);
    EXPECT_EQ(text, "3");
    EXPECT_EQ(QueryString(k, "gone", &text), ERROR_FILE_NOT_FOUND);
    EXPECT_TRUE(unwritten());

    // The child has the open group too and ends without running any destructor; its exit must
    // leave the file unwritten.
    const pid_t killed = fork();
    ASSERT_GE(killed, 0);
    if (killed == 0) _exit(0);  // ends inside the group, as a killed program does
    ASSERT_EQ(waitpid(killed, nullptr, 0), killed);
    EXPECT_TRUE(unwritten());

    // End writes the group's changes together and returns 0.
    EXPECT_EQ(group.End(), 0);
    EXPECT_FALSE(unwritten());
  }
  const std::string written = ReadAll(mFile);
  {
    ChangeGroup outer;
    ASSERT_EQ(SetString(k, "a", "outer"), 0);
    {
      // The inner group's end at its closing brace writes the outer group's change too, so the
      // file shows "outer"; changes after it wait for the outer end.
      ChangeGroup inner;
      ASSERT_EQ(SetString(k, "b2", "inner"), 0);
    }
    EXPECT_NE(ReadAll(mFile).find("\"a\"=\"outer\""), std::string::npos);
    ASSERT_EQ(SetString(k, "c", "after"), 0);
    EXPECT_EQ(ReadAll(mFile).find("\"c\"=\"after\""), std::string::npos);
  }
  EXPECT_NE(ReadAll(mFile).find("\"c\"=\"after\""), std::string::npos);
  UseHiveFile(mFile.string());
  // Sub and its value, made in the first group, survive the reread.
  ASSERT_EQ(RegOpenKeyEx(HKEY_CURRENT_USER, "Software\\G\\Sub", 0, KEY_READ, &k), 0);
  EXPECT_EQ(QueryString(k, "c", &text), 0);
  EXPECT_EQ(text, "3");
  EXPECT_NE(written, stored);
}

// What another program writes while a group is open comes in, and the group's changes are made
// again on it: neither is lost.
TEST_F(RegistryTest, AGroupKeepsWhatAnotherProgramWritesMeanwhile) {
  HKEY k = Create(HKEY_CURRENT_USER, "Software\\Shared");
  ASSERT_EQ(SetString(k, "mine", "1"), 0);
  ChangeGroup group;
  ASSERT_EQ(SetString(k, "mine", "2"), 0);
  // The other program's text adds a value to the same key while this process's change to mine is
  // still held in the group.
  WriteAll(mFile, ReadAll(mFile) +
                      "[HKEY_CURRENT_USER\\Software\\Shared]\r\n\"theirs\"=dword:00000007\r\n");
  DWORD n = 0;
  // That value is seen during the group, and the group's own change still holds for mine.
  EXPECT_EQ(QueryDword(k, "theirs", &n), 0);
  EXPECT_EQ(n, 7u);
  std::string text;
  EXPECT_EQ(QueryString(k, "mine", &text), 0);
  EXPECT_EQ(text, "2");
  ASSERT_EQ(SetString(k, "later", "3"), 0);
  EXPECT_EQ(group.End(), 0);
  // After the reread the values of both programs are there.
  UseHiveFile(mFile.string());
  ASSERT_EQ(RegOpenKeyEx(HKEY_CURRENT_USER, "Software\\Shared", 0, KEY_READ, &k), 0);
  EXPECT_EQ(QueryDword(k, "theirs", &n), 0);
  EXPECT_EQ(QueryString(k, "mine", &text), 0);
  EXPECT_EQ(text, "2");
  EXPECT_EQ(QueryString(k, "later", &text), 0);
}

// A group's end that cannot write stores none of its changes, says why, and leaves the keys as
// the file has them; a group around it is told too.
TEST_F(RegistryTest, AGroupThatCannotBeWrittenStoresNoneOfItsChanges) {
  HKEY k = Create(HKEY_CURRENT_USER, "Software\\W");
  ASSERT_EQ(SetString(k, "v", "kept"), 0);
  const std::string stored = ReadAll(mFile);
  std::string text;
  // A folder in the way of the temporary file, and a lock another program holds.
  {
    ChangeGroup outer;
    {
      ChangeGroup inner;
      ASSERT_EQ(SetString(k, "v", "lost"), 0);
      ASSERT_EQ(SetString(k, "w", "lost too"), 0);
      fs::path blocker = mFile.string() + ".tmp-" + std::to_string(getpid());
      fs::create_directory(blocker);
      EXPECT_EQ(inner.End(), ERROR_REGISTRY_IO_FAILED);
      fs::remove(blocker);
    }
    EXPECT_NE(LastHiveProblem().find("cannot be written"), std::string::npos);
    // After the failed End the keys are as the file has them: v is back to "kept" and w is gone.
    EXPECT_EQ(QueryString(k, "v", &text), 0);
    EXPECT_EQ(text, "kept");
    EXPECT_EQ(QueryString(k, "w", &text), ERROR_FILE_NOT_FOUND);
    // The outer group learns of the inner failure and returns the same code.
    EXPECT_EQ(outer.End(), ERROR_REGISTRY_IO_FAILED);
  }
  EXPECT_EQ(ReadAll(mFile), stored);

  int fd = open((mFile.string() + ".lock").c_str(), O_RDWR);
  ASSERT_GE(fd, 0);
  // With the lock held, the group's End fails with ERROR_LOCK_VIOLATION and nothing is stored.
  ASSERT_EQ(flock(fd, LOCK_EX | LOCK_NB), 0);
  {
    ChangeGroup group;
    ASSERT_EQ(SetString(k, "v", "lost"), 0);
    EXPECT_EQ(group.End(), ERROR_LOCK_VIOLATION);
  }
  flock(fd, LOCK_UN);
  close(fd);
  EXPECT_NE(LastHiveProblem().find("locked by another program"), std::string::npos);
  EXPECT_EQ(QueryString(k, "v", &text), 0);
  EXPECT_EQ(text, "kept");
  EXPECT_EQ(ReadAll(mFile), stored);
}

// The default hive path comes from the override variable, else XDG_CONFIG_HOME, else HOME/.config,
// each used only when the one before is unset; all three are saved first and restored after, so
// other tests see the environment unchanged.
TEST(RegistryPath, DefaultFileFollowsTheEnvironment) {
  auto keep = [](const char* name) {
    const char* v = std::getenv(name);
    // The value is copied into a string because a later setenv may change what the getenv pointer
    // shows.
    return v ? std::optional<std::string>(v) : std::nullopt;
  };
  auto restore = [](const char* name, const std::optional<std::string>& v) {
    if (v)
      setenv(name, v->c_str(), 1);
    else
      unsetenv(name);
  };
  auto reg = keep("BREVANTO_REGISTRY"), xdg = keep("XDG_CONFIG_HOME"), home = keep("HOME");
  setenv("BREVANTO_REGISTRY", "/x/hive.reg", 1);
  EXPECT_EQ(DefaultHiveFile(), "/x/hive.reg");
  unsetenv("BREVANTO_REGISTRY");
  setenv("XDG_CONFIG_HOME", "/cfg", 1);
  EXPECT_EQ(DefaultHiveFile(), "/cfg/brevanto/registry.reg");
  unsetenv("XDG_CONFIG_HOME");
  setenv("HOME", "/home/u", 1);
  EXPECT_EQ(DefaultHiveFile(), "/home/u/.config/brevanto/registry.reg");
  restore("BREVANTO_REGISTRY", reg);
  restore("XDG_CONFIG_HOME", xdg);
  restore("HOME", home);
}

}  // namespace
