// Generated projects of every kind of component go into a library through the Store to Snippets
// wizard and come back through Insert Snippet into an empty project: every file and every
// companion as it was, byte for byte (or, named longer than a library keeps, told and passed
// over), with its line breaks as the IDE writes them (CR LF) and its
// companion references naming the component's own companion. The projects carry what real ones
// carry: companions holding every byte value, companions named apart from their files or in
// another case on disk, files checked out with LF or CR breaks or a mix, files named otherwise
// than their components, text in the code page, attribute lines after declarations,
// declarations repeated under #If/#Else, one-line procedures, comments continued with " _",
// control arrays, lines of 1,023 characters, texts kept in the companion ($"Form1.frx":0000),
// companions in a sub-folder and named in several spellings (".\FORM1.FRX", without quotes),
// components named like words of the language or longer than a person may type or a library
// keeps, up to the longest name an identifier may have, a Begin line that
// names its form in another case, and a project file that lists a file twice.

#include <gtest/gtest.h>

#include <cctype>
#include <map>
#include <random>
#include <regex>
#include <string>
#include <vector>

#include "library/component_header.h"
#include "platform/vb/codepage.h"
#include "platform/vb/strings.h"
#include "platform/vbide/component_file.h"
#include "testing/library_world.h"
#include "testing/seeds.h"

namespace brevanto {
namespace {

namespace fs = std::filesystem;

class Generator {
 public:
  explicit Generator(uint32_t seed) : mRandom(seed) {}

  int Below(int n) { return std::uniform_int_distribution<int>(0, n - 1)(mRandom); }
  bool Chance(int percent) { return Below(100) < percent; }
  template <typename T>
  const T& Pick(const std::vector<T>& items) {
    return items[static_cast<size_t>(Below(static_cast<int>(items.size())))];
  }

  // Bytes of the code page beyond ASCII, as a Windows-1252 or Windows-1253 text holds them.
  std::string CodePageText() {
    std::string text;
    const int count = 1 + Below(8);
    for (int i = 0; i < count; ++i) text += static_cast<char>(0xA0 + Below(0x60));
    return text;
  }

  std::string Bytes() {
    std::string bytes;
    const int count = Below(300);
    for (int i = 0; i < count; ++i) bytes += static_cast<char>(Below(256));
    // Every companion begins with bytes that text would lose: NUL, line breaks, the undefined
    // bytes of Windows-1252.
    return std::string("\0\r\n\x81\x8D\x8F\x90\x9D\xFF", 9) + bytes;
  }

  std::vector<std::string> Code(const std::string& name) {
    std::vector<std::string> lines = {"Option Explicit"};
    const int count = Below(10);
    for (int i = 0; i < count; ++i) {
      switch (Below(10)) {
        case 0:
          lines.insert(lines.end(), {"#If Win32 Then", "Public Function " + name + "Call() As Long",
                                     "Attribute " + name + "Call.VB_Description = \"first\"",
                                     "#Else", "Public Function " + name + "Call() As Integer",
                                     "Attribute " + name + "Call.VB_Description = \"second\"",
                                     "#End If", "    " + name + "Call = 1", "End Function"});
          break;
        case 1:
          lines.insert(lines.end(), {"Public Property Get Value" + std::to_string(i) + "() As Long",
                                     "Attribute Value" + std::to_string(i) + ".VB_UserMemId = 0",
                                     "    Value" + std::to_string(i) + " = 1", "End Property"});
          break;
        case 2:
          lines.push_back("Private Sub One" + std::to_string(i) + "(): MsgBox \"" + CodePageText() +
                          "\": End Sub");
          break;
        case 3:
          lines.insert(lines.end(), {"' a comment that goes on _", "  on the next line " + name});
          break;
        case 4:
          lines.push_back("' " + std::string(1021, 'x'));
          break;
        case 5:
          lines.push_back("Private m" + name + std::to_string(i) + " As Long");
          lines.push_back("Attribute m" + name + std::to_string(i) + ".VB_VarHelpID = -1");
          break;
        case 6:
          lines.push_back("");
          break;
        case 7:
          lines.insert(lines.end(),
                       {"Sub Work" + std::to_string(i) + "()",
                        name + "Label" + std::to_string(i) + ":", "    Erl", "End Sub"});
          break;
        default:
          lines.push_back("' " + CodePageText());
          break;
      }
    }
    return lines;
  }

 private:
  std::mt19937 mRandom;
};

// One generated component: its file (and companion) as they lie in the project's folder, and the
// file a restore must give back.
struct GeneratedComponent {
  std::string kind;  // the stored kind
  std::string name;
  std::string fileTitle;
  std::string companionExt;  // "frx" ..., "" for none
  // The companion's file name as the designer refers to it, and as it stands on disk: the file's
  // title, or a name of its own, and on disk in another case at times.
  std::string companionName;
  std::string companionOnDisk;
  std::string text;       // the file's bytes
  std::string companion;  // the companion's bytes
  std::string restored;   // the file's bytes as restored
  bool refused = false;   // named longer than a library keeps: the store tells, and passes over it

  std::string FileName() const {
    static const std::map<std::string, std::string> kExt = {
        {"BAS", "bas"}, {"CLS", "cls"}, {"FRM", "frm"}, {"FRD", "frm"},
        {"CTL", "ctl"}, {"PAG", "pag"}, {"DOB", "dob"}, {"DSR", "dsr"}};
    return fileTitle + "." + kExt.at(kind);
  }
  std::string ProjectLine() const {
    if (kind == "BAS") return "Module=" + name + "; " + FileName();
    if (kind == "CLS") return "Class=" + name + "; " + FileName();
    if (kind == "FRM" || kind == "FRD") return "Form=" + FileName();
    if (kind == "CTL") return "UserControl=" + FileName();
    if (kind == "PAG") return "PropertyPage=" + FileName();
    if (kind == "DOB") return "UserDocument=" + FileName();
    return "Designer=" + FileName();
  }
};

GeneratedComponent Generate(Generator& g, const std::string& kind, int index) {
  GeneratedComponent c;
  c.kind = kind;
  static const std::map<std::string, std::string> kPrefix = {
      {"BAS", "bas"}, {"CLS", "cls"}, {"FRM", "frm"}, {"FRD", "mdi"},
      {"CTL", "ctl"}, {"PAG", "pag"}, {"DOB", "doc"}, {"DSR", "dsr"}};
  c.name = kPrefix.at(kind) + "Part" + std::to_string(index);
  // Real projects name modules and classes like words of the language, as VB saves and compiles
  // them, and components longer than a person may type, at times longer than a library keeps.
  static const std::vector<std::string> kKeywords = {"Global", "Error", "Function", "Type",
                                                     "Print",  "Date",  "Object",   "Open",
                                                     "Input",  "Stop",  "String",   "Event"};
  const int naming = g.Below(10);
  if (naming == 0 && (kind == "BAS" || kind == "CLS") &&
      index <= static_cast<int>(kKeywords.size())) {
    c.name = kKeywords[static_cast<size_t>(index - 1)];
  } else if (naming == 1) {
    // As long as a person may not type, as a library does not keep, and as an identifier may be.
    const int longer = g.Below(3);
    const size_t length = longer == 0 ? 41 + g.Below(10) : longer == 1 ? 51 + g.Below(30) : 255;
    c.name += std::string(length - c.name.size(), 'x');
  }
  c.refused = c.name.size() > 50;
  // Files are often named otherwise than their components, and a name that a file system does
  // not take whole always is.
  c.fileTitle = g.Chance(30) || c.name.size() > 200 ? "File" + std::to_string(index) : c.name;
  static const std::map<std::string, std::string> kCompanion = {{"FRM", "frx"}, {"FRD", "frx"},
                                                                {"CTL", "ctx"}, {"PAG", "pgx"},
                                                                {"DOB", "dox"}, {"DSR", "dsx"}};
  const bool withCompanion = kCompanion.contains(kind) && g.Chance(80);
  if (withCompanion) {
    c.companionExt = kCompanion.at(kind);
    c.companion = g.Bytes();
    c.companionName =
        (g.Chance(30) ? "Pics" + std::to_string(index) : c.fileTitle) + "." + c.companionExt;
    c.companionOnDisk = g.Chance(30) ? vb::LCase(c.companionName) : c.companionName;
    // At times in a sub-folder of the component's folder.
    if (g.Chance(20)) {
      c.companionName = "res\\" + c.companionName;
      c.companionOnDisk = "res/" + c.companionOnDisk;
    }
  }
  // The header, with "@" where the designer names its companion's file title.
  std::vector<std::string> header;
  static const std::vector<std::string> kAttributes = {
      "Attribute VB_GlobalNameSpace = False", "Attribute VB_Creatable = False",
      "Attribute VB_PredeclaredId = True", "Attribute VB_Exposed = False"};
  auto designer = [&](const std::string& object, const std::vector<std::string>& properties) {
    // The Begin line may name the component in another case than its VB_Name.
    std::string begin = c.name;
    if (g.Chance(20)) begin[0] = static_cast<char>(std::toupper(begin[0]));
    header = {"VERSION 5.00", "Begin " + object + " " + begin + " ",
              "   Caption         =   \"" + g.CodePageText() + "\""};
    // A multi-line text or a list is kept in the companion, named by $"…".
    if (withCompanion)
      for (const std::string& property : properties)
        header.push_back("   " + property + " =   " + (g.Chance(30) ? "$" : "") + "\"@." +
                         c.companionExt + "\":" + std::to_string(1000 + g.Below(9000)));
    const int controls = g.Below(3);
    for (int i = 0; i < controls; ++i) {
      // A control array: several controls of one name told apart by their Index.
      const std::string control = g.Chance(50) ? "Text1" : "Label" + std::to_string(i);
      header.insert(header.end(), {"   Begin VB.TextBox " + control + " ",
                                   "      Index           =   " + std::to_string(i)});
      if (withCompanion)
        header.push_back("      Picture         =   \"@." + c.companionExt + "\":00" +
                         std::to_string(10 + i));
      header.push_back("   End");
    }
    header.push_back("End");
    header.push_back("Attribute VB_Name = \"" + c.name + "\"");
    header.insert(header.end(), kAttributes.begin(), kAttributes.end());
  };
  if (kind == "BAS") {
    header = {"Attribute VB_Name = \"" + c.name + "\""};
  } else if (kind == "CLS") {
    header = {"VERSION 1.0 CLASS", "BEGIN", "  MultiUse = -1  'True", "END",
              "Attribute VB_Name = \"" + c.name + "\""};
    header.insert(header.end(), kAttributes.begin(), kAttributes.end());
  } else if (kind == "FRM") {
    designer("VB.Form", {"Icon           ", "Picture        "});
  } else if (kind == "FRD") {
    designer("VB.MDIForm", {"Icon           "});
  } else if (kind == "CTL") {
    designer("VB.UserControl", {"Picture        "});
  } else if (kind == "PAG") {
    designer("VB.PropertyPage", {"Picture        "});
  } else if (kind == "DOB") {
    designer("VB.UserDocument", {"Picture        "});
  } else {
    designer("{C0E45035-5775-11D0-B388-00A0C9055D8E}", {"OleObjectBlob  "});
  }
  std::vector<std::string> lines = header;
  const std::vector<std::string> code = g.Code(c.name);
  lines.insert(lines.end(), code.begin(), code.end());

  // The line breaks of a file checked out one way or another.
  const int breaks = g.Below(4);
  auto eol = [&] {
    static const std::vector<std::string> kBreaks = {"\r\n", "\n", "\r"};
    return breaks < 3 ? kBreaks[static_cast<size_t>(breaks)] : g.Pick(kBreaks);
  };
  const bool finalBreak = g.Chance(85);
  std::string restored;
  std::string previous;
  for (size_t i = 0; i < lines.size(); ++i) {
    const bool last = i + 1 == lines.size();
    std::string line = lines[i];
    std::string restoredLine = line;
    // Each reference in one spelling or another of the one file; the extension, which a restore
    // keeps as the reference writes it, as the other references write it.
    // VB reads a reference without quotes too (Icon = Pics.frx:0000), and a restore keeps it so.
    const size_t quoted = c.companionExt.size() + 4;  // "@.frx"
    for (size_t at; (at = line.find("\"@.")) != std::string::npos;) {
      std::string spelled = c.companionName;
      if (g.Chance(15)) {
        const size_t dot = spelled.rfind('.');
        spelled = ".\\" + vb::UCase(spelled.substr(0, dot)) + spelled.substr(dot);
      }
      const bool bare = (at == 0 || line[at - 1] != '$') && g.Chance(15);
      const std::string quote = bare ? "" : "\"";
      line.replace(at, quoted, quote + spelled + quote);
      const size_t restoredAt = restoredLine.find("\"@.");
      restoredLine.replace(restoredAt, quoted, quote + c.name + "." + c.companionExt + quote);
    }
    c.text += line;
    restored += restoredLine;
    if (!last || finalBreak) {
      std::string lineBreak = eol();
      // A CR, an empty line and an LF are one CR LF, in the IDE as anywhere.
      if (previous == "\r" && line.empty() && lineBreak == "\n") lineBreak = "\r";
      c.text += lineBreak;
      restored += "\r\n";
      previous = lineBreak;
    }
  }
  c.restored = restored;
  return c;
}

class StoreRestoreRoadTest : public testing::LibraryTest {
 protected:
  void TearDown() override {
    vb::SetDefaultCodePage(vb::CodePage::Windows1252);
    LibraryTest::TearDown();
  }
};

TEST_F(StoreRestoreRoadTest, EveryFileAndCompanionComesBackThroughTheWizardAndInsertSnippet) {
  const std::vector<std::string> kKinds = {"BAS", "CLS", "FRM", "FRD", "CTL", "PAG", "DOB", "DSR"};
  for (uint32_t seed = 1; seed <= 12; ++seed) {
    SCOPED_TRACE("seed " + std::to_string(seed));
    Generator g(testkit::Seed(seed));
    vb::SetDefaultCodePage(g.Chance(50) ? vb::CodePage::Windows1252
                                        : static_cast<vb::CodePage>(1253));
    // Every kind once, and a few more of any kind.
    std::vector<std::string> kinds = kKinds;
    for (int extra = g.Below(4); extra > 0; --extra) kinds.push_back(g.Pick(kKinds));
    std::vector<GeneratedComponent> components;
    std::map<std::string, std::string> files;
    std::string vbp = "Type=Exe\r\n";
    size_t refused = 0;
    for (size_t i = 0; i < kinds.size(); ++i) {
      components.push_back(Generate(g, kinds[i], static_cast<int>(i) + 1));
      const GeneratedComponent& c = components.back();
      files[c.FileName()] = c.text;
      if (!c.companionExt.empty()) files[c.companionOnDisk] = c.companion;
      vbp += c.ProjectLine() + "\r\n";
      refused += c.refused ? 1 : 0;
    }
    // A project file that lists a file twice, the second time at times in another case.
    const bool twice = g.Chance(40);
    if (twice) {
      const GeneratedComponent& c = g.Pick(components);
      std::string line = c.ProjectLine();
      if (g.Chance(50))
        line.replace(line.rfind(c.FileName()), c.FileName().size(), vb::UCase(c.FileName()));
      vbp += line + "\r\n";
    }
    files["Road.vbp"] = vbp + "Name=\"Road\"\r\n";
    const fs::path folder = Files("road" + std::to_string(seed), files);

    auto fresh = vbide::VBE::Create();
    auto source = fresh->VBProjects().AddFromFile(folder / "Road.vbp");
    ASSERT_EQ(source->VBComponents().Count(), static_cast<int32_t>(components.size()));
    ASSERT_EQ(source->MissingFiles().size(), twice ? 1u : 0u);
    gConnectionMDBs = std::make_unique<cConnectionMDBs>();
    Pool(kMainConnectName, MakeLibrary("Road" + std::to_string(seed) + ".MDB"));

    auto workFolders = [&] {
      return fs::exists(TempVB6())
                 ? std::distance(fs::directory_iterator(TempVB6()), fs::directory_iterator())
                 : 0;
    };
    const auto before = workFolders();
    testing::RecordingConnect connect;
    testing::MessageBoxes boxes;
    for (size_t i = 0; i < refused; ++i) forms::User::Get().Answer("OK");
    testing::StoreEveryComponent(*fresh, connect, 0);
    EXPECT_EQ(workFolders(), before) << "the run's work folder is gone";
    ASSERT_EQ(boxes.prompts.size(), refused);
    for (const std::string& prompt : boxes.prompts)
      EXPECT_NE(prompt.find("a library keeps at most 50"), std::string::npos) << prompt;

    const auto empty = testing::InsertEveryComponent(*fresh, connect);
    ASSERT_EQ(empty->VBComponents().Count(), static_cast<int32_t>(components.size() - refused));
    EXPECT_EQ(workFolders(), before + 1) << "the restores of one run share one work folder";
    for (const GeneratedComponent& c : components) {
      SCOPED_TRACE(c.name);
      if (c.refused) continue;
      const auto component = empty->VBComponents().Item(c.name);
      EXPECT_EQ(testing::ReadBytes(component->FileName()), c.restored);
      if (c.companionExt.empty()) continue;
      const fs::path companion =
          vbide::FindCompanionFile(component->FileName(), "." + c.companionExt);
      ASSERT_FALSE(companion.empty());
      EXPECT_EQ(testing::ReadBytes(companion), c.companion);
    }
    trees.reset();
    for (const auto& entry : gConnectionMDBs->NewEnum()) entry->mConnectMDB(nullptr);
  }
}

// A form as VB writes one: the lines of its designer block between its Begin and End lines.
std::string FormText(const std::string& name, const std::string& block) {
  return "VERSION 5.00\r\nBegin VB.Form " + name + " \r\n" + block +
         "End\r\nAttribute VB_Name = \"" + name +
         "\"\r\nAttribute VB_GlobalNameSpace = False\r\nAttribute VB_Creatable = False\r\n"
         "Attribute VB_PredeclaredId = True\r\nAttribute VB_Exposed = False\r\nOption Explicit\r\n";
}

// Every reference of the form into a companion ("X.frx":0000, $"X.frx":0000, "res\X.frx":0000)
// names a file that holds `bytes`, found from the form's folder as Windows finds files.
void ExpectEveryReferenceFound(const fs::path& form, const std::string& bytes) {
  SCOPED_TRACE(form.string());
  const std::string text = testing::ReadBytes(form);
  // Quoted, or without quotes as VB reads them too (Icon = res\Pics.frx:0000).
  const std::regex reference(
      "(?:\\$?\"([^\"\\r\\n]+)\"|= *([^\\s\"]+\\.[A-Za-z]+)):[0-9A-Fa-f]{4}");
  int references = 0;
  for (std::sregex_iterator it(text.begin(), text.end(), reference), end; it != end; ++it) {
    ++references;
    fs::path found = form.parent_path();
    const std::string name = (*it)[1].matched ? (*it)[1].str() : (*it)[2].str();
    for (const std::string& part : vb::Split(name, "\\")) {
      found = vbide::testing::FoundNoCase(found, part);
      if (found.empty()) break;
    }
    ASSERT_FALSE(found.empty()) << name << " is not there";
    EXPECT_EQ(testing::ReadBytes(found), bytes) << found;
  }
  EXPECT_GT(references, 0) << text;
}

// Each shape of companion that real projects hold goes through a save in place, a save into
// another folder, and the library (stored, restored into an empty project and saved there): the
// bytes of every companion come back under the name its form gives it, or the person is told.
TEST_F(StoreRestoreRoadTest, EveryShapeOfCompanionComesBackOrIsTold) {
  const std::string frx(48, '\x7F');
  const std::string other("\x00\xFF other", 8);
  struct Shape {
    const char* what;
    std::map<std::string, std::string> files;  // the forms and companions beside P.vbp
    // The companion's bytes of each form, by its file; "" for a form whose companion cannot come
    // back, of which the open, the store and the save into another folder tell.
    std::map<std::string, std::string> companions;
    const char* told = "";  // what they tell names it so
  };
  const std::string note =
      "   Begin VB.Label lblNote \r\n      Caption = $\"userA.frx\":0000\r\n   End\r\n";
  const Shape shapes[] = {
      {"$\" only",
       {{"userA.frm", FormText("frmA", note)}, {"userA.frx", frx}},
       {{"userA.frm", frx}}},
      {"$\" only, named apart from its form",
       {{"Main.frm", FormText("frmMain", "   Caption = $\"Pics.frx\":0000\r\n")},
        {"Pics.frx", frx}},
       {{"Main.frm", frx}}},
      {"$\" and plain",
       {{"userA.frm", FormText("frmA", "   Icon = \"userA.frx\":0030\r\n" + note)},
        {"userA.frx", frx}},
       {{"userA.frm", frx}}},
      {"two spellings of one",
       {{"frmA.frm",
         FormText("frmA", "   Icon = \"frmA.frx\":0030\r\n   Caption = $\".\\FRMA.frx\":0000\r\n")},
        {"frmA.frx", frx}},
       {{"frmA.frm", frx}}},
      {"shared by two forms",
       {{"A.frm", FormText("frmA", "   Icon = \"Shared.frx\":0000\r\n")},
        {"B.frm", FormText("frmB", "   Caption = $\"Shared.frx\":0010\r\n")},
        {"Shared.frx", frx}},
       {{"A.frm", frx}, {"B.frm", frx}}},
      {"missing",
       {{"A.frm", FormText("frmA", "   Icon = \"Gone.frx\":0000\r\n")},
        {"B.frm", FormText("frmB", "   Icon = \"B.frx\":0000\r\n")},
        {"B.frx", frx}},
       {{"A.frm", ""}, {"B.frm", frx}},
       "Gone.frx"},
      {"in a sub-folder",
       {{"Form1.frm",
         FormText(
             "Form1",
             "   Icon = \"res\\Form1.frx\":0000\r\n   Caption = $\"res\\Form1.frx\":0010\r\n")},
        {"Res/form1.frx", frx}},
       {{"Form1.frm", frx}}},
      {"without quotes, named apart and in a sub-folder",
       {{"Main.frm", FormText("frmMain", "   Icon = res\\Pics.frx:0000\r\n")},
        {"res/Pics.frx", frx}},
       {{"Main.frm", frx}}},
      {"outside the folder",
       {{"in/Main.frm", FormText("frmMain", "   Icon = \"..\\Main.frx\":0000\r\n")},
        {"Main.frx", frx}},
       {{"in/Main.frm", ""}},
       "..\\Main.frx"},
      {"a case twin beside it",
       {{"Main.frm", FormText("frmMain", "   Icon = \"Main.frx\":0000\r\n")},
        {"Main.frx", frx},
        {"main.frx", other}},
       {{"Main.frm", frx}}},
  };
  int n = 0;
  for (const Shape& shape : shapes) {
    SCOPED_TRACE(shape.what);
    const std::string told = shape.told;
    auto tells = [&](const std::vector<std::string>& said) {
      return std::count_if(said.begin(), said.end(), [&](const std::string& text) {
        return text.find(told) != std::string::npos;
      });
    };
    auto files = shape.files;
    std::string vbp = "Type=Exe\r\n";
    size_t stored = 0;
    for (const auto& [form, bytes] : shape.companions) {
      vbp += "Form=" + vb::Replace(form, "/", "\\") + "\r\n";
      stored += bytes.empty() ? 0 : 1;
    }
    files["P.vbp"] = vbp + "Name=\"P\"\r\n";
    const std::string tag = "shape" + std::to_string(++n);
    const fs::path folder = Files(tag, files);
    auto ide = vbide::VBE::Create();
    std::vector<std::string> opened;
    for (const auto& file : ide->Open(folder / "P.vbp")) opened.push_back(file.reason);
    EXPECT_EQ(tells(opened), told.empty() ? 0 : 1) << ::testing::PrintToString(opened);
    auto source = ide->ActiveVBProject();

    // Saved in place with a change in every form.
    for (const auto& component : source->VBComponents())
      component->CodeModule()->InsertLines(1, "' changed");
    ide->SaveAll();
    for (const auto& [form, bytes] : shape.companions)
      if (!bytes.empty()) ExpectEveryReferenceFound(folder / form, bytes);

    // Stored and restored into an empty project, which is saved.
    gConnectionMDBs = std::make_unique<cConnectionMDBs>();
    Pool(kMainConnectName, MakeLibrary(tag + ".MDB"));
    testing::RecordingConnect connect;
    testing::MessageBoxes boxes;
    if (!told.empty()) forms::User::Get().Answer("OK");
    testing::StoreEveryComponent(*ide, connect, 0);
    EXPECT_EQ(tells(boxes.prompts), told.empty() ? 0 : 1)
        << ::testing::PrintToString(boxes.prompts);
    const auto empty = stored == 0 ? ide->VBProjects().Add(vbide::vbext_pt_StandardExe)
                                   : testing::InsertEveryComponent(*ide, connect);
    fs::create_directories(mFolder / (tag + "-restored"));
    empty->SaveAs(mFolder / (tag + "-restored") / "Empty.vbp");
    ASSERT_EQ(empty->VBComponents().Count(), static_cast<int32_t>(stored));
    for (const auto& component : empty->VBComponents()) {
      const fs::path form = fs::path(source->VBComponents().Item(component->Name())->FileName())
                                .lexically_relative(folder);
      ExpectEveryReferenceFound(component->FileName(), shape.companions.at(form.string()));
    }

    // Saved into another folder.
    const auto report = source->VBE()->SaveAll(mFolder / (tag + "-copy"));
    EXPECT_EQ(tells(report.notCopied), told.empty() ? 0 : 1)
        << ::testing::PrintToString(report.notCopied);
    for (const auto& [form, bytes] : shape.companions)
      if (!bytes.empty()) ExpectEveryReferenceFound(mFolder / (tag + "-copy") / form, bytes);
    trees.reset();
    for (const auto& entry : gConnectionMDBs->NewEnum()) entry->mConnectMDB(nullptr);
  }
}

// A form that a real project holds under a name longer than a person may type, its companion
// named apart from it and on disk in another case: the wizard stores it under its own name, and
// it comes back whole.
TEST_F(StoreRestoreRoadTest, AFormOfALongNameWithItsCompanionNamedApartComesBackWhole) {
  const std::string name = "frmCustomerAccountsReceivableOverviewList1";
  ASSERT_EQ(name.size(), 42u);
  const std::string frx("\x00\xFF\r\nicon\x1A", 8);
  const std::string attributes =
      "Attribute VB_Name = \"" + name +
      "\"\r\nAttribute VB_GlobalNameSpace = False\r\nAttribute VB_Creatable = False\r\n"
      "Attribute VB_PredeclaredId = True\r\nAttribute VB_Exposed = False\r\n";
  const fs::path folder =
      Files("long", {{"Long.vbp", "Type=Exe\r\nForm=Main.frm\r\nName=\"Long\"\r\n"},
                     {"Main.frm", "VERSION 5.00\r\nBegin VB.Form " + name +
                                      " \r\n   Icon            =   \"Pics.frx\":0000\r\nEnd\r\n" +
                                      attributes + "Option Explicit\r\n"},
                     {"pics.frx", frx}});
  auto fresh = vbide::VBE::Create();
  fresh->VBProjects().AddFromFile(folder / "Long.vbp");
  gConnectionMDBs = std::make_unique<cConnectionMDBs>();
  Pool(kMainConnectName, MakeLibrary("Long.MDB"));
  testing::RecordingConnect connect;
  testing::StoreEveryComponent(*fresh, connect, 0);

  const auto empty = testing::InsertEveryComponent(*fresh, connect);
  ASSERT_EQ(empty->VBComponents().Count(), 1);
  const auto component = empty->VBComponents().Item(1);
  EXPECT_EQ(component->Name(), name);
  EXPECT_EQ(component->Companion(), frx);
  EXPECT_EQ(testing::ReadBytes(component->FileName()),
            "VERSION 5.00\r\nBegin VB.Form " + name + " \r\n   Icon            =   \"" + name +
                ".frx\":0000\r\nEnd\r\n" + attributes + "Option Explicit\r\n");
  EXPECT_EQ(testing::ReadBytes(vbide::FindCompanionFile(component->FileName(), ".frx")), frx);
  trees.reset();
  for (const auto& entry : gConnectionMDBs->NewEnum()) entry->mConnectMDB(nullptr);
}

}  // namespace
}  // namespace brevanto
