/*
 * Tests the clipboard, loading resources by type and id, and the process enumeration. Each test
 * runs between two resets of the window system.
 */
#include "platform/win/clipboard.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/vb/error.h"
#include "platform/win/process.h"
#include "platform/win/resource.h"
#include "platform/win/window.h"

namespace win {
namespace {

class DesktopServicesTest : public ::testing::Test {
 protected:
  // The tests expect to start with an empty clipboard and only the current process listed, so the
  // reset runs before each test as well as after it.
  void SetUp() override { ResetWindowSystem(); }
  void TearDown() override { ResetWindowSystem(); }
};

// A 3 x 2 bitmap file: file header, info header, no pixels needed for its size.
std::vector<uint8_t> SmallBitmap() {
  // The 54 bytes are a 14-byte file header and a 40-byte info header. ReadBitmapSize finds "BM",
  // skips 14 bytes, and reads the width at offset 18 and the height at offset 22. It takes the
  // absolute height, so -2 comes out as 2.
  std::vector<uint8_t> b(54, 0);
  b[0] = 'B';
  b[1] = 'M';
  b[14] = 40;
  b[18] = 3;
  b[22] = 0xFE;  // -2: a top-down bitmap is still 2 high
  b[23] = b[24] = b[25] = 0xFF;
  return b;
}

TEST_F(DesktopServicesTest, ClipboardHoldsOneContentAtATime) {
  EXPECT_FALSE(Clipboard::GetFormat(kCFText));
  EXPECT_EQ(Clipboard::GetText(), "");
  Clipboard::SetText("Dim x As Long");
  EXPECT_TRUE(Clipboard::GetFormat(kCFText));
  EXPECT_FALSE(Clipboard::GetFormat(kCFBitmap));
  EXPECT_EQ(Clipboard::GetText(), "Dim x As Long");

  RegisterResource(kRtBitmap, 110, SmallBitmap());
  Picture face = LoadResPicture(110);
  // Setting a picture clears the text, so GetText is empty afterwards without Clear being called.
  Clipboard::SetData(face);
  EXPECT_TRUE(Clipboard::GetFormat(kCFBitmap));
  EXPECT_FALSE(Clipboard::GetFormat(kCFText));
  EXPECT_EQ(Clipboard::GetText(), "");
  EXPECT_EQ(Clipboard::GetData().resourceId, 110);
  EXPECT_EQ(Clipboard::GetData().handle, face.handle);

  Clipboard::Clear();
  EXPECT_TRUE(Clipboard::GetData().IsEmpty());
  EXPECT_FALSE(Clipboard::GetFormat(kCFBitmap));
}

TEST_F(DesktopServicesTest, ResourcesByTypeAndId) {
  // Type names are upper-cased on both registration and lookup, so "custom" is found as "CUSTOM".
  RegisterResource("custom", 101, {1, 2, 3});
  EXPECT_EQ(LoadResData(101, "CUSTOM"), (std::vector<uint8_t>{1, 2, 3}));
  RegisterResource("BITMAP", 151, SmallBitmap());
  // The string "BITMAP" and kRtBitmap reach the same entry.
  EXPECT_EQ(LoadResData(151, kRtBitmap).size(), 54u);

  Picture a = LoadResPicture(151, kResBitmap);
  Picture b = LoadResPicture(151);
  EXPECT_EQ(a.width, 3);
  EXPECT_EQ(a.height, 2);
  EXPECT_NE(a.handle, 0);
  // Each LoadResPicture takes the next picture handle, even for the same id.
  EXPECT_NE(a.handle, b.handle);  // every load is a picture of its own

  struct Missing {
    int32_t id;
    std::string type;
  };
  // Id 102 exists under no type, and 101 exists only under CUSTOM, so the type is part of the key.
  // Either way the description names only the id.
  for (const Missing& m : {Missing{102, "CUSTOM"}, Missing{101, "BITMAP"}}) {
    try {
      LoadResData(m.id, m.type);
      ADD_FAILURE() << m.id << " " << m.type;
    } catch (const vb::Error& e) {
      EXPECT_EQ(e.Number(), 326);
      EXPECT_EQ(e.Description(),
                "Resource with identifier '" + std::to_string(m.id) + "' not found");
    }
  }
  EXPECT_THROW(LoadResPicture(999), vb::Error);
  // kResIcon looks under "ICON", where 151 is not registered, so the error is 326 from the lookup.
  EXPECT_THROW(LoadResPicture(151, kResIcon), vb::Error);
}

TEST_F(DesktopServicesTest, ProcessListNamesTheIdeProcess) {
  DWORD excel = AddProcess("excel.exe");
  WTS_PROCESS_INFO* list = nullptr;
  DWORD count = 0;
  // Only reserved 0 and version 1 are accepted.
  ASSERT_TRUE(WTSEnumerateProcesses(WTS_CURRENT_SERVER_HANDLE, 0, 1, &list, &count));
  std::string ide, other;
  for (DWORD i = 0; i < count; ++i) {
    if (list[i].ProcessId == GetCurrentProcessId()) ide = list[i].pProcessName;
    if (list[i].ProcessId == excel) other = list[i].pProcessName;
  }
  WTSFreeMemory(list);
  EXPECT_EQ(ide, "VB6.EXE");
  EXPECT_EQ(other, "excel.exe");

  RemoveProcess(excel);
  ASSERT_TRUE(WTSEnumerateProcesses(WTS_CURRENT_SERVER_HANDLE, 0, 1, &list, &count));
  // After the removal, only the current process is left.
  EXPECT_EQ(count, 1u);
  WTSFreeMemory(list);

  // Version 2 is refused.
  EXPECT_FALSE(WTSEnumerateProcesses(WTS_CURRENT_SERVER_HANDLE, 0, 2, &list, &count));
  SetProcessEnumerationFails(true);
  EXPECT_FALSE(WTSEnumerateProcesses(WTS_CURRENT_SERVER_HANDLE, 0, 1, &list, &count));
  // The outputs are reset to nullptr and 0 before the failure is reported.
  EXPECT_EQ(list, nullptr);
  EXPECT_EQ(count, 0u);
}

}  // namespace
}  // namespace win
