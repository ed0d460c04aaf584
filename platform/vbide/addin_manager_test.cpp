/*
 * Tests for the add-in manager, run against a real add-in library: registering and unregistering
 * it, reading the add-in list, connecting and disconnecting, tool windows holding the library's
 * documents, the cases that raise error 429, and the in-process factory. Before each test the
 * fixture points the registry at a hive file in a fresh scratch folder, resets the window system
 * and makes a VBE with IDE services attached. Whether the library is loaded is checked through the
 * dynamic loader, so the tests see whether the manager really unloaded it.
 */
#include "platform/vbide/addin_manager.h"

#include <dlfcn.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "platform/registry/registry.h"
#include "platform/vb/error.h"
#include "platform/vbide/ide_services.h"
#include "platform/vbide/tool_windows.h"
#include "platform/vbide/vbe.h"
#include "platform/win/window.h"
#include "testing/scratch_folder.h"
#include "testing/vb_errors.h"

#ifndef BREVANTO_ADDIN_LIBRARY
#error "BREVANTO_ADDIN_LIBRARY names the add-in library the tests load"
#endif

namespace vbide {
namespace {

// Made canonical because the tests compare this string with what ServerPathOf reads back from the
// registry.
const std::string kLibrary = std::filesystem::weakly_canonical(BREVANTO_ADDIN_LIBRARY).string();
constexpr const char* kGuid = "{0F3A5C1E-7B2D-4E69-8A14-C5D6E7F80912}";

// RTLD_NOLOAD returns a handle only when the library is already loaded and never loads it; the
// dlclose drops the reference the probe itself took, so asking does not keep the library in
// memory.
bool LibraryLoaded() {
  void* handle = dlopen(kLibrary.c_str(), RTLD_LAZY | RTLD_NOLOAD);
  if (handle) dlclose(handle);
  return handle != nullptr;
}

using testkit::ErrorNumberOf;

// Counts only the keys directly under the root, which is enough to show the hive holds nothing
// after unregistering.
reg::DWORD SubKeysOf(reg::HKEY root) {
  reg::DWORD subKeys = 0;
  EXPECT_EQ(reg::RegQueryInfoKey(root, &subKeys, nullptr, nullptr, nullptr, nullptr),
            reg::ERROR_SUCCESS);
  return subKeys;
}

class AddinManager : public testing::Test {
 protected:
  void SetUp() override {
    // A hive file per test keeps one test's registrations out of the next.
    reg::UseHiveFile((mFolder / "registry.reg").string());
    win::ResetWindowSystem();
    mVbe = VBE::Create();
    AttachIdeServices(*mVbe);
  }
  void TearDown() override { mVbe.reset(); }

  testkit::ScratchFolder mScratch{"bv-addins"};
  const std::filesystem::path& mFolder = mScratch.Path();
  std::shared_ptr<VBE> mVbe;
};

TEST_F(AddinManager, RegisteredLibraryLoadsConnectsAndUnloads) {
  EXPECT_EQ(mVbe->Addins()->Count(), 0);
  RegisterServer(kLibrary);
  EXPECT_FALSE(LibraryLoaded()) << "registering leaves the library unloaded";
  EXPECT_EQ(ServerPathOf("Brevanto.Connect"), kLibrary);
  EXPECT_EQ(ServerPathOf("brevanto.udprojectexplorer"), kLibrary);

  auto addins = mVbe->Addins();
  addins->Update();
  ASSERT_EQ(addins->Count(), 1);
  auto addIn = addins->Item("brevanto.connect");
  EXPECT_EQ(addIn->Description(), "Brevantok for VB6");
  EXPECT_EQ(addIn->Details(), "Brevanto Code Description");
  // 38 characters is a braced class identifier: 32 hex digits, 4 hyphens and 2 braces.
  EXPECT_EQ(addIn->Guid().size(), 38u);
  EXPECT_FALSE(addIn->Connect());

  addIn->SetConnect(true);
  ASSERT_TRUE(addIn->Connect());
  EXPECT_TRUE(LibraryLoaded());
  EXPECT_EQ(addIn->Object()->ProgId(), "Brevanto.Connect");
  addIn->SetConnect(true);  // connected already: nothing happens

  // A tool window holds a document made by the add-in's library.
  std::shared_ptr<DocumentObject> document;
  // The document is made by the add-in's library, so while the test holds it the library has to
  // stay loaded after the add-in is disconnected.
  auto window = mVbe->Windows()->CreateToolWindow(*addIn, "Brevanto.udProjectExplorer",
                                                  "Second Explorer", kGuid, document);
  ASSERT_NE(document, nullptr);
  EXPECT_EQ(document->ProgId(), "Brevanto.udProjectExplorer");
  EXPECT_EQ(window->DocumentObject(), document);
  EXPECT_FALSE(window->Visible());
  EXPECT_EQ(win::GetClassName(window->HWnd()), "DockingView");
  window->SetVisible(true);
  EXPECT_TRUE(win::IsWindowVisible(window->HWnd()));
  EXPECT_EQ(mVbe->Windows()->Item("second explorer"), window);
  std::shared_ptr<DocumentObject> second;
  // The same identifier a second time raises 5.
  EXPECT_EQ(ErrorNumberOf([&] {
              mVbe->Windows()->CreateToolWindow(*addIn, "Brevanto.udProjectExplorer", "Again",
                                                kGuid, second);
            }),
            5);
  // So does an identifier that is not in braced form.
  EXPECT_EQ(ErrorNumberOf([&] {
              mVbe->Windows()->CreateToolWindow(*addIn, "Brevanto.udProjectExplorer", "Again",
                                                "not-a-guid", second);
            }),
            5);
  // The connect object's ProgID makes no document, so even with an unused identifier the call
  // raises 13.
  EXPECT_EQ(ErrorNumberOf([&] {
              mVbe->Windows()->CreateToolWindow(*addIn, "Brevanto.Connect", "Again",
                                                "{0F3A5C1E-7B2D-4E69-8A14-C5D6E7F80913}", second);
            }),
            13);

  // Disconnecting closes the add-in's windows; the library goes once nothing of it is held.
  win::HWND hwnd = window->HWnd();
  addIn->SetConnect(false);
  EXPECT_FALSE(addIn->Connect());
  EXPECT_TRUE(window->Closed());
  EXPECT_FALSE(win::IsWindow(hwnd));
  EXPECT_EQ(mVbe->Windows()->Count(), 0);
  EXPECT_TRUE(LibraryLoaded()) << "the test still holds the document";
  // Dropping the last object of the library lets it unload.
  document.reset();
  EXPECT_FALSE(LibraryLoaded());

  // And it can be connected again.
  addIn->SetConnect(true);
  EXPECT_TRUE(addIn->Connect());
  addIn->SetConnect(false);
  EXPECT_FALSE(LibraryLoaded());
}

TEST_F(AddinManager, UnregisterLeavesNoKeys) {
  RegisterServer(kLibrary);
  EXPECT_GT(SubKeysOf(reg::HKEY_CURRENT_USER), 0u);
  UnregisterServer(kLibrary);
  EXPECT_EQ(SubKeysOf(reg::HKEY_CURRENT_USER), 0u);
  EXPECT_EQ(SubKeysOf(reg::HKEY_CLASSES_ROOT), 0u);
  EXPECT_EQ(ServerPathOf("Brevanto.Connect"), "");
  mVbe->Addins()->Update();
  EXPECT_EQ(mVbe->Addins()->Count(), 0);
  UnregisterServer(kLibrary);  // twice is no failure
}

// The test still holds the AddIn, yet Update disconnects the entry it drops, so the connect object
// is released and the library unloads.
TEST_F(AddinManager, UnregisteringDropsAConnectedAddIn) {
  RegisterServer(kLibrary);
  auto addins = mVbe->Addins();
  addins->Update();
  auto addIn = addins->Item(1);
  addIn->SetConnect(true);
  UnregisterServer(kLibrary);
  addins->Update();
  EXPECT_EQ(addins->Count(), 0);
  EXPECT_FALSE(addIn->Connect());
  EXPECT_FALSE(LibraryLoaded());
}

TEST_F(AddinManager, ObjectsThatCannotBeMadeRaise429) {
  // Neither an unknown ProgID nor an empty one reaches a library, so both raise 429.
  EXPECT_EQ(ErrorNumberOf([] { CreateObject("Nobody.Home"); }), 429);
  EXPECT_EQ(ErrorNumberOf([] { CreateObject(""); }), 429);

  // Registered, but the library is gone.
  reg::HKEY key = 0;
  ASSERT_EQ(reg::RegCreateKeyEx(reg::HKEY_CLASSES_ROOT, "Gone.Connect\\CLSID", 0,
                                reg::KEY_ALL_ACCESS, &key),
            reg::ERROR_SUCCESS);
  reg::SetString(key, "", "{11111111-2222-3333-4444-555555555555}");
  reg::RegCloseKey(key);
  ASSERT_EQ(reg::RegCreateKeyEx(reg::HKEY_CLASSES_ROOT,
                                "CLSID\\{11111111-2222-3333-4444-555555555555}\\InprocServer32", 0,
                                reg::KEY_ALL_ACCESS, &key),
            reg::ERROR_SUCCESS);
  // The registered path names a file that does not exist yet, so loading fails.
  reg::SetString(key, "", (mFolder / "libgone.so").string());
  reg::RegCloseKey(key);
  EXPECT_EQ(ErrorNumberOf([] { CreateObject("Gone.Connect"); }), 429);

  // A file that is no add-in library.
  std::filesystem::path notALibrary = mFolder / "libgone.so";
  { std::ofstream(notALibrary) << "text"; }
  // The same path now names a file, but it cannot be loaded as a library.
  EXPECT_EQ(ErrorNumberOf([] { CreateObject("Gone.Connect"); }), 429);
  EXPECT_EQ(ErrorNumberOf([&] { RegisterServer(notALibrary.string()); }), 429);

  // The real library does not serve a ProgID it has not registered.
  RegisterServer(kLibrary);
  // Points the unknown CLSID at the real library, which loads but does not serve it.
  ASSERT_EQ(reg::RegCreateKeyEx(reg::HKEY_CLASSES_ROOT,
                                "CLSID\\{11111111-2222-3333-4444-555555555555}\\InprocServer32", 0,
                                reg::KEY_ALL_ACCESS, &key),
            reg::ERROR_SUCCESS);
  reg::SetString(key, "", kLibrary);
  reg::RegCloseKey(key);
  EXPECT_EQ(ErrorNumberOf([] { CreateObject("Gone.Connect"); }), 429);
  // The failed creation holds no object of the library, so it is unloaded again.
  EXPECT_FALSE(LibraryLoaded());
}

}  // namespace
}  // namespace vbide

namespace vbide {
namespace {

// The smallest object a factory can return: CreateObject only needs its ProgID.
class Probe : public Object {
 public:
  std::string ProgId() const override { return "Probe.Object"; }
};

// Runs without the fixture: no hive file is set and no VBE is made, since a factory bypasses the
// registry.
TEST(InProcessFactory, MakesObjectsWithoutRegistrationUntilRemoved) {
  EXPECT_EQ(ErrorNumberOf([] { CreateObject("Probe.Object"); }), 429);
  SetInProcessFactory("Probe.Object", [] { return new Probe(); });
  // The lower-case ProgID still finds the factory set under mixed case.
  auto object = CreateObject("probe.object");
  ASSERT_NE(object, nullptr);
  EXPECT_EQ(object->ProgId(), "Probe.Object");
  // An empty std::function removes the entry, so creating the object raises 429 again.
  SetInProcessFactory("Probe.Object", {});
  EXPECT_EQ(ErrorNumberOf([] { CreateObject("Probe.Object"); }), 429);
}

}  // namespace
}  // namespace vbide
