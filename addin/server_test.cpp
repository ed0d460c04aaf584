#include "addin/server.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>

#include "addin/connect.h"
#include "platform/registry/registry.h"
#include "platform/vbide/addin_manager.h"
#include "testing/world.h"

namespace brevanto {
namespace {

std::string ReadString(reg::HKEY root, const std::string& path, const std::string& name) {
  reg::HKEY key = 0;
  if (reg::RegOpenKeyEx(root, path, 0, reg::KEY_READ, &key) != reg::ERROR_SUCCESS) return "<none>";
  std::string text;
  if (reg::QueryString(key, name, &text) != reg::ERROR_SUCCESS) text = "<none>";
  reg::RegCloseKey(key);
  return text;
}

class Server : public testing::Test {
 protected:
  testkit::ScratchFolder mFolder{"bv-server"};
  testkit::ScratchHive mHive{mFolder};
};

TEST_F(Server, RegistrationNamesBothClassesAndTheAddInEntry) {
  ASSERT_EQ(RegisterServer("/opt/brevanto/libbrevanto.so"), vbide::S_OK);
  EXPECT_EQ(ReadString(reg::HKEY_CLASSES_ROOT, "Brevanto.Connect\\CLSID", ""), kConnectClsid);
  EXPECT_EQ(ReadString(reg::HKEY_CLASSES_ROOT, "Brevanto.udProjectExplorer\\CLSID", ""),
            kExplorerClsid);
  EXPECT_EQ(vbide::ServerPathOf("Brevanto.Connect"), "/opt/brevanto/libbrevanto.so");
  EXPECT_EQ(vbide::ServerPathOf("Brevanto.udProjectExplorer"), "/opt/brevanto/libbrevanto.so");

  std::string entry = "Software\\Microsoft\\Visual Basic\\6.0\\Addins\\Brevanto.Connect";
  EXPECT_EQ(ReadString(reg::HKEY_CURRENT_USER, entry, "FriendlyName"), "Brevantok for VB6");
  EXPECT_EQ(ReadString(reg::HKEY_CURRENT_USER, entry, "Description"), "Brevanto Code Description");
  reg::HKEY key = 0;
  ASSERT_EQ(reg::RegOpenKeyEx(reg::HKEY_CURRENT_USER, entry, 0, reg::KEY_READ, &key),
            reg::ERROR_SUCCESS);
  reg::DWORD loadBehavior = 99;
  EXPECT_EQ(reg::QueryDword(key, "LoadBehavior", &loadBehavior), reg::ERROR_SUCCESS);
  EXPECT_EQ(loadBehavior, kAddInLoadBehavior);
  reg::RegCloseKey(key);

  // Registering again replaces the path; unregistering leaves nothing behind.
  ASSERT_EQ(RegisterServer("/elsewhere/libbrevanto.so"), vbide::S_OK);
  EXPECT_EQ(vbide::ServerPathOf("Brevanto.Connect"), "/elsewhere/libbrevanto.so");
  ASSERT_EQ(UnregisterServer(), vbide::S_OK);
  reg::DWORD subKeys = 1;
  reg::RegQueryInfoKey(reg::HKEY_CURRENT_USER, &subKeys, nullptr, nullptr, nullptr, nullptr);
  EXPECT_EQ(subKeys, 0u);
  EXPECT_EQ(vbide::ServerPathOf("Brevanto.Connect"), "");
}

TEST_F(Server, UnregisterKeepsWhatOthersStoredNearby) {
  ASSERT_EQ(RegisterServer("/opt/libbrevanto.so"), vbide::S_OK);
  reg::HKEY key = 0;
  ASSERT_EQ(reg::RegCreateKeyEx(reg::HKEY_CURRENT_USER,
                                "Software\\Microsoft\\Visual Basic\\6.0\\Addins\\Other.Connect", 0,
                                reg::KEY_ALL_ACCESS, &key),
            reg::ERROR_SUCCESS);
  reg::SetString(key, "FriendlyName", "Other");
  reg::RegCloseKey(key);
  ASSERT_EQ(UnregisterServer(), vbide::S_OK);
  EXPECT_EQ(
      ReadString(reg::HKEY_CURRENT_USER,
                 "Software\\Microsoft\\Visual Basic\\6.0\\Addins\\Other.Connect", "FriendlyName"),
      "Other");
  EXPECT_EQ(ReadString(reg::HKEY_CURRENT_USER,
                       "Software\\Microsoft\\Visual Basic\\6.0\\Addins\\Brevanto.Connect",
                       "FriendlyName"),
            "<none>");
}

TEST_F(Server, MakesObjectsByProgIdAndCountsThem) {
  int32_t before = LiveObjects();
  {
    std::unique_ptr<vbide::Object> connect(CreateInstance("brevanto.connect"));
    std::unique_ptr<vbide::Object> explorer(CreateInstance("Brevanto.udProjectExplorer"));
    ASSERT_NE(connect, nullptr);
    ASSERT_NE(explorer, nullptr);
    EXPECT_NE(dynamic_cast<vbide::AddInConnection*>(connect.get()), nullptr);
    EXPECT_NE(dynamic_cast<vbide::DocumentObject*>(explorer.get()), nullptr);
    EXPECT_EQ(LiveObjects(), before + 2);
  }
  EXPECT_EQ(LiveObjects(), before);
  EXPECT_EQ(CreateInstance("Brevanto.Nothing"), nullptr);
}

}  // namespace
}  // namespace brevanto
