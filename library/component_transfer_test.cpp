/*
 * Exercises the transfer of components between files, library records and the active project
 * through one shared fixture. Each test stores files from a source folder into List rows with
 * ImportRecordFileObjectToTblList, reads the columns back, and restores them into the project with
 * InsertObjectInUserProject. SetUp pools one library under kMainConnectName and writes the
 * component files into the source folder, so every test starts from the same files. Message boxes
 * are captured, and their answers are queued through forms::User, so an answer must be set before
 * the call that asks. WorkFolders counts the folders that restores leave behind, which is how
 * tests check that a refusal wrote nothing.
 */
#include "library/component_transfer.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "platform/forms/msgbox.h"
#include "platform/vb/codepage.h"
#include "platform/vb/strings.h"
#include "platform/vbide/component_file.h"
#include "testing/library_world.h"

namespace brevanto {
namespace {

namespace fs = std::filesystem;
using testing::ComponentFiles;
using testing::ReadBytes;

// The List row as GetRecordsetFromList returns it; exists is false when the node has no row, which
// is how tests show that a refused store wrote nothing.
struct Row {
  std::string text, titleObj, textObj, compObj, nameObj, classObj, notes;
  bool exists = false;
};

class TransferTest : public testing::LibraryTest {
 protected:
  void SetUp() override {
    LibraryTest::SetUp();
    // The library is pooled before the files are written, so NewRecord, Read, Store and Restore
    // can all reach it through Trees() in every test.
    Pool(kMainConnectName, MakeLibrary("Marlith.MDB"));
    source = Files("source", ComponentFiles());
  }

  int32_t NewRecord(const std::string& name) {
    // A fresh node has no List row until Store or UpdateListFragment writes one, so Read reports
    // exists false for it and a restore of it returns "".
    return Trees().item(kMainConnectName)->AddNode(name, 1, 0, 0, 0);
  }

  Row Read(int32_t id) {
    Row r;
    r.exists = Trees()
                   .item(kMainConnectName)
                   ->GetRecordsetFromList(id, r.text, r.titleObj, r.textObj, r.compObj, r.nameObj,
                                          r.classObj, r.notes);
    return r;
  }

  void Store(const std::string& file, int32_t id) {
    // The result is ignored so that tests can store files that are refused; those tests check the
    // row and the captured message box instead.
    mFunctions::ImportRecordFileObjectToTblList(Trees(), kMainConnectName, (source / file).string(),
                                                id);
  }

  std::string Restore(int32_t id, bool question) {
    // No shared work folder is passed, so each restore that writes makes its own folder under
    // TempVB6 and WorkFolders grows by one.
    return mFunctions::InsertObjectInUserProject(Trees(), kMainConnectName, *vbe, id, question);
  }

  std::shared_ptr<vbide::VBComponent> Component(const std::string& name) {
    return project->VBComponents().Item(name);
  }

  int32_t WorkFolders() const {
    // Zero when the temporary folder was never made; otherwise every entry in it counts.
    if (!fs::exists(TempVB6())) return 0;
    return static_cast<int32_t>(
        std::distance(fs::directory_iterator(TempVB6()), fs::directory_iterator()));
  }

  fs::path source;
};

TEST_F(TransferTest, EveryKindIsStoredAndRestoredByteForByte) {
  struct Case {
    const char* file;
    const char* classObj;
    const char* companion;  // the companion the record keeps, "" for none
    int32_t type;
  };
  // Each file is paired with the kind the record must keep, the companion it must keep, and the
  // type the IDE reports for the restored component; the MDI form is kept as FRD and has no
  // companion here.
  for (const Case& c :
       {Case{"Module1.bas", "BAS", "", 1}, Case{"Class1.cls", "CLS", "", 2},
        Case{"Form1.frm", "FRM", "Form1.frx", 5}, Case{"MDIForm1.frm", "FRD", "", 6},
        Case{"PropertyPage1.pag", "PAG", "", 7}, Case{"UserControl1.ctl", "CTL", "", 8},
        Case{"UserDocument1.dob", "DOB", "UserDocument1.dox", 9},
        Case{"DataEnvironment1.dsr", "DSR", "", 11}}) {
    SCOPED_TRACE(c.file);
    const std::string name = fs::path(c.file).stem().string();
    const std::string original = ReadBytes(source / c.file);
    const int32_t id = NewRecord(name);
    Store(c.file, id);

    Row row = Read(id);
    EXPECT_EQ(row.classObj, c.classObj);
    EXPECT_EQ(row.nameObj, name);
    EXPECT_EQ(row.text, "");
    const std::string attribute =
        row.classObj == "BAS" ? "Attribute VB_Name" : "Attribute VB_Exposed";
    // The header must end with CR LF, and its last line must hold the closing attribute: VB_Name
    // for a module, VB_Exposed for the other kinds. The search starts at size-3 to step over the
    // final break and find the break before the last line.
    ASSERT_GE(row.titleObj.size(), 2u);
    EXPECT_EQ(row.titleObj.substr(row.titleObj.size() - 2), "\r\n");
    EXPECT_NE(
        row.titleObj.substr(row.titleObj.rfind('\n', row.titleObj.size() - 3) + 1).find(attribute),
        std::string::npos)
        << "the header ends with its attribute line";
    // The columns are converted back to ANSI before being compared with the file's raw bytes;
    // header plus text must rebuild the file exactly.
    EXPECT_EQ(vb::Utf8ToAnsi(row.titleObj + row.textObj), original);
    EXPECT_EQ(vb::Utf8ToAnsi(row.compObj), *c.companion ? ReadBytes(source / c.companion) : "");

    EXPECT_EQ(Restore(id, true), "");
    auto component = Component(name);
    EXPECT_EQ(component->Type(), c.type);
    EXPECT_EQ(ReadBytes(component->FileName()), original);
    // The restored file's extension is the kind in upper case, except that an FRD record comes
    // back as an .FRM file.
    EXPECT_EQ(component->FileName().extension().string(),
              "." + std::string(row.classObj == "FRD" ? "FRM" : row.classObj));
    if (*c.companion) {
      // The companion is looked up beside the restored file by its extension; the lookup ignores
      // case, as the .DOX test further down shows.
      const fs::path companion = vbide::FindCompanionFile(
          component->FileName(), fs::path(c.companion).extension().string());
      ASSERT_FALSE(companion.empty());
      EXPECT_EQ(ReadBytes(companion), ReadBytes(source / c.companion));
    }
  }
}

TEST_F(TransferTest, EveryCompanionTheDesignerNamesIsKeptAndRestoredUnderTheNewName) {
  // Designers of every kind naming their companion: a user control's .ctx, a property page's
  // .pgx, an MDI form's .frx, a designer's .dsx, each in a file named otherwise.
  struct Case {
    const char* object;
    const char* file;
    const char* companion;
    const char* classObj;
    const char* restoredExt;
  };
  for (const Case& c :
       {Case{"VB.UserControl", "ctlGrid.ctl", "ctlGrid.ctx", "CTL", ".CTX"},
        Case{"VB.PropertyPage", "Page.pag", "Page.PGX", "PAG", ".PGX"},
        Case{"VB.MDIForm", "Main.frm", "Main.frx", "FRD", ".FRX"},
        Case{"{C0E45035-5775-11D0-B388-00A0C9055D8E}", "Env.dsr", "Env.dsx", "DSR", ".DSX"}}) {
    SCOPED_TRACE(c.file);
    const std::string title = fs::path(c.file).stem().string();
    // The header refers to a companion twice, once by the companion's own extension in lower case
    // and once as .Frx. For the MDI form both spell Main.frx and count as one companion; for the
    // other kinds they are two files, and the store is refused.
    const std::string text =
        std::string("VERSION 5.00\r\nBegin ") + c.object + " Thing \r\n" +
        "   Picture         =   \"" + title + "." +
        vb::LCase(fs::path(c.companion).extension().string().substr(1)) + "\":0000\r\n" +
        "   OleObjectBlob   =   \"" + title +
        ".Frx\":0004\r\n"
        "End\r\nAttribute VB_Name = \"Thing\"\r\nAttribute VB_Exposed = False\r\n";
    // The length is given explicitly because the literal holds a zero byte, which would otherwise
    // end it after no characters.
    const std::string companion("\0\x81\r\nctx\xFF", 8);
    testing::WriteBytes(source / c.file, text);
    testing::WriteBytes(source / c.companion, companion);
    const int32_t id = NewRecord(title);
    if (std::string(c.classObj) == "FRD") {
      // One companion named twice in two spellings is one companion.
      Store(c.file, id);
    } else {
      // The refusal shows one box, so its answer is queued before the store.
      forms::User::Get().Answer("OK");
      testing::MessageBoxes boxes;
      Store(c.file, id);
      ASSERT_EQ(boxes.prompts.size(), 1u) << "two companions, and a record keeps one";
      EXPECT_FALSE(Read(id).exists);
      // Without the second reference the component is stored with its companion.
      std::string one = text;
      // Erases the OleObjectBlob line up to End, which leaves the single reference by the
      // companion's own extension.
      one.erase(one.find("   OleObjectBlob"), one.find("End\r\n") - one.find("   OleObjectBlob"));
      testing::WriteBytes(source / c.file, one);
      Store(c.file, id);
    }
    const Row row = Read(id);
    EXPECT_EQ(row.classObj, c.classObj);
    EXPECT_EQ(row.nameObj, "Thing");
    EXPECT_EQ(vb::Utf8ToAnsi(row.compObj), companion);
    // The file title no longer appears in the stored header: its references were rewritten to name
    // the component's own companion.
    EXPECT_EQ(row.titleObj.find(title + "."), std::string::npos)
        << "the record refers to the component's own companion";

    // Taking the name Thing makes the restore without a question go in as Thing1, and the written
    // file's references and its companion must follow that name.
    project->VBComponents().Add(vbide::vbext_ct_StdModule)->SetName("Thing");
    EXPECT_EQ(Restore(id, false), "");
    const auto restored = Component("Thing1");
    const std::string written = ReadBytes(restored->FileName());
    EXPECT_NE(written.find("\"Thing1."), std::string::npos);
    EXPECT_EQ(written.find("\"Thing."), std::string::npos);
    const fs::path restoredCompanion =
        fs::path(restored->FileName()).replace_extension(c.restoredExt);
    EXPECT_EQ(ReadBytes(restoredCompanion), companion);
    // Both components are removed so that the next case finds Thing free again and renames to
    // Thing1 once more.
    project->VBComponents().Remove(restored);
    project->VBComponents().Remove(Component("Thing"));
  }
}

// A form whose references name several companion files is refused with every one of them named,
// so that the person sees which to join into one.
TEST_F(TransferTest, ARefusalForSeveralCompanionsNamesEachOfThem) {
  // The reason lists the companions in the order they appear, each quoted and separated by commas;
  // with 2 it reads: It refers to 2 companion files ("Pics1.frx", "Pics2.frx"), and a record keeps
  // one.
  for (const int count : {2, 3, 5}) {
    SCOPED_TRACE(count);
    std::string text = "VERSION 5.00\r\nBegin VB.Form frmMany \r\n";
    std::string named;
    for (int i = 1; i <= count; ++i) {
      const std::string file = "Pics" + std::to_string(i) + ".frx";
      text += "   Picture" + std::to_string(i) + " = \"" + file + "\":0000\r\n";
      named += (i == 1 ? "\"" : ", \"") + file + "\"";
    }
    text += "End\r\nAttribute VB_Name = \"frmMany\"\r\nAttribute VB_Exposed = False\r\n";
    std::string why;
    EXPECT_FALSE(mFunctions::ReadComponent(text, "FRM", "Many", source.string(), why).has_value());
    EXPECT_EQ(why, "It refers to " + std::to_string(count) + " companion files (" + named +
                       "), and a record keeps one.");
  }
}

TEST_F(TransferTest, FilesWithOtherLineBreaksAreStoredWithTheBreaksOfTheIde) {
  const std::string module = ComponentFiles()["Module1.bas"];
  for (const char* lineBreak : {"\n", "\r"}) {
    std::string text;
    // Rewrites every CR LF of the module as the chosen break; text after the last CR LF is not
    // copied.
    for (size_t from = 0, at; (at = module.find("\r\n", from)) != std::string::npos; from = at + 2)
      text += module.substr(from, at - from) + lineBreak;
    testing::WriteBytes(source / "Module1.bas", text);
    const int32_t id = NewRecord("Module1");
    Store("Module1.bas", id);
    const Row row = Read(id);
    // A module's header is only its VB_Name line, ended with CR LF whatever break the file used.
    EXPECT_EQ(row.titleObj, "Attribute VB_Name = \"Module1\"\r\n");
    EXPECT_EQ(vb::Utf8ToAnsi(row.titleObj + row.textObj), module);
  }
}

TEST_F(TransferTest, TextFilesFillTheFragmentAndWhatStoresNothingIsRefused) {
  const int32_t id = NewRecord("Notes");
  // A component is put into the row first, so the test can show that a .txt store fills only the
  // fragment and leaves the component columns as they were.
  Trees().item(kMainConnectName)->UpdateListFragment(id, "head", "body", "", "Module1", "BAS");
  Store("Notes.txt", id);
  Row row = Read(id);
  EXPECT_EQ(row.text, ComponentFiles()["Notes.txt"]);
  EXPECT_EQ(row.titleObj, "head") << "a text file leaves the stored component alone";
  EXPECT_EQ(row.classObj, "BAS");

  // A module without its attribute line, an empty one and a file of another kind would store
  // nothing: the person is told so, and the library is left as it was.
  testing::WriteBytes(source / "Broken.bas", "Option Explicit\r\n");
  testing::WriteBytes(source / "Empty.cls", "");
  testing::WriteBytes(source / "Picture.bmp", "BM");
  // Each file is paired with a phrase its refusal must contain, besides the file's name and "not
  // stored".
  const std::pair<const char*, const char*> cases[] = {{"Broken.bas", "\"Attribute VB_Name\""},
                                                       {"Empty.cls", "empty"},
                                                       {"Picture.bmp", "no component file"}};
  for (const auto& [file, why] : cases) {
    SCOPED_TRACE(file);
    testing::MessageBoxes boxes;
    forms::User::Get().Answer("OK");
    // A fresh record for each case, so exists false proves that the refused store wrote no row.
    const int32_t other = NewRecord(file);
    EXPECT_FALSE(mFunctions::ImportRecordFileObjectToTblList(Trees(), kMainConnectName,
                                                             (source / file).string(), other));
    EXPECT_FALSE(Read(other).exists);
    ASSERT_EQ(boxes.prompts.size(), 1u);
    EXPECT_NE(boxes.prompts[0].find(file), std::string::npos) << boxes.prompts[0];
    EXPECT_NE(boxes.prompts[0].find(why), std::string::npos) << boxes.prompts[0];
    EXPECT_NE(boxes.prompts[0].find("not stored"), std::string::npos) << boxes.prompts[0];
  }
}

TEST_F(TransferTest, AStoredComponentReplacesEveryComponentColumn) {
  const int32_t id = NewRecord("Form");
  Store("Form1.frm", id);
  // The notes go into a column that a component store does not write; the MDI form stored next
  // must leave them.
  Trees().item(kMainConnectName)->UpdateListFragment(id, {}, {}, {}, {}, {}, {}, "my notes");
  ASSERT_FALSE(Read(id).compObj.empty());
  // The MDI form has a companion lying beside it that does not belong to it.
  testing::WriteBytes(source / "MDIForm1.FRX", "stale");
  Store("MDIForm1.frm", id);
  Row row = Read(id);
  EXPECT_EQ(row.classObj, "FRD");
  EXPECT_EQ(row.compObj, "") << "the old form's companion is gone";
  EXPECT_EQ(row.notes, "my notes");
  EXPECT_EQ(Restore(id, true), "");
  // With an empty companion column, the restore writes no .frx beside the MDI form.
  EXPECT_TRUE(vbide::FindCompanionFile(Component("MDIForm1")->FileName(), ".frx").empty());
}

TEST_F(TransferTest, CompanionsAreFoundWhateverTheirCaseAndOnlyByTheLastExtension) {
  // The folder names carry .frm and .frx, so only the file's last extension may be replaced when
  // the companion is looked for, and the .frx in the other folder must not be taken.
  fs::create_directories(source / "old.frm.d");
  testing::WriteBytes(source / "old.frm.d" / "Form1.frm", ComponentFiles()["Form1.frm"]);
  testing::WriteBytes(source / "old.frm.d" / "Form1.FRX", "upper");
  testing::WriteBytes(source / "old.frx.d" / "Form1.frx", "wrong folder");
  const int32_t id = NewRecord("Form1");
  Store("old.frm.d/Form1.frm", id);
  EXPECT_EQ(Read(id).compObj, "upper");
}

TEST_F(TransferTest, TheNameComesFromTheHeaderAndMustBeAComponentName) {
  // A file whose title is not its component's name: the record takes the component's name.
  testing::WriteBytes(source / "API.bas", "Attribute VB_Name = \"basAPI\"\r\nOption Explicit\r\n");
  const int32_t api = NewRecord("API");
  Store("API.bas", api);
  EXPECT_EQ(Read(api).nameObj, "basAPI");
  EXPECT_EQ(Restore(api, false), "");
  EXPECT_EQ(Component("basAPI")->Name(), "basAPI");
  // The second restore of the same record finds basAPI taken, and without the question it goes in
  // as basAPI1.
  EXPECT_EQ(Restore(api, false), "") << "a second restore finds the name taken and renames";
  EXPECT_EQ(Component("basAPI1")->Name(), "basAPI1");

  // A name VB saved and compiled although it is a word of the language comes back as it is.
  for (const std::string name : {"Global", "Function"}) {
    // Names that are words of the language are still stored and restored unchanged.
    testing::WriteBytes(source / (name + ".bas"), "Attribute VB_Name = \"" + name + "\"\r\n");
    const int32_t id = NewRecord(name);
    Store(name + ".bas", id);
    EXPECT_EQ(Read(id).nameObj, name);
    EXPECT_EQ(Restore(id, false), "");
    EXPECT_EQ(Component(name)->Name(), name);
  }

  testing::MessageBoxes boxes;
  // 256 characters is past kLongestStoredName, which is 50, so the library's limit is what the
  // message names.
  const std::string tooLong(256, 'x');  // longer than an identifier may be
  for (const std::string& name : {tooLong, std::string("../x"), std::string("1Dim")}) {
    SCOPED_TRACE(name);
    testing::WriteBytes(source / "Bad.bas", "Attribute VB_Name = \"" + name + "\"\r\n");
    const int32_t id = NewRecord("bad");
    forms::User::Get().Answer("OK");
    Store("Bad.bas", id);
    EXPECT_FALSE(Read(id).exists) << "nothing is written";
    ASSERT_FALSE(boxes.prompts.empty());
    // One longer than an identifier may be is told first the limit the library sets.
    EXPECT_NE(boxes.prompts.back().find(
                  name == tooLong ? "\"" + name + "\" has 256 characters, and a library keeps"
                                  : "\"" + name + "\" is not a valid component name"),
              std::string::npos);
  }

  // A record from elsewhere whose header names no component: refused, nothing written or added.
  const int32_t components = project->VBComponents().Count();
  // These names hold path separators, a leading digit, a space or parentheses, and they are
  // written straight into a row, so the store's own check never sees them; the restore must refuse
  // them before it makes a work folder.
  for (const char* name : {"..\\..\\evil", "../x", "1Form", "Form 1", "Sub()"}) {
    SCOPED_TRACE(name);
    const int32_t record = NewRecord("bad");
    Trees()
        .item(kMainConnectName)
        ->UpdateListFragment(record, std::string("Attribute VB_Name = \"") + name + "\"\r\n", "",
                             "", "Fine", "BAS");
    // Counting the folders before and after shows that the refusal came before any work folder was
    // made.
    const int32_t before = WorkFolders();
    const std::string result = Restore(record, true);
    EXPECT_EQ(result.rfind("Object : ", 0), 0u) << result;
    EXPECT_NE(result.find("not a valid component name"), std::string::npos) << result;
    EXPECT_EQ(WorkFolders(), before);
    EXPECT_EQ(project->VBComponents().Count(), components);
  }
}

TEST_F(TransferTest, FormsOfAnotherDesignerAreRefusedBothWays) {
  const int32_t id = NewRecord("UserForm1");
  // UserForm1.frm is stored as an ordinary FRM, but CheckVBAorVBForm reports its header as
  // kFormVBA.
  Store("UserForm1.frm", id);
  EXPECT_EQ(Read(id).classObj, "FRM");
  EXPECT_EQ(mFunctions::CheckVBAorVBForm(Read(id).titleObj), mFunctions::kFormVBA);

  testing::MessageBoxes boxes;
  // With the question, the form is passed over silently: no box is shown and the result is empty.
  EXPECT_EQ(Restore(id, true), "");
  EXPECT_TRUE(boxes.prompts.empty());
  forms::User::Get().Answer("OK");
  // Without the question the person is told, and the fixed text comes back; neither way makes a
  // work folder or adds a component.
  EXPECT_EQ(Restore(id, false), "Click Yes to continue");
  EXPECT_EQ(boxes.prompts,
            std::vector<std::string>{"Form: \"UserForm1\" is created not in the VB format"});
  EXPECT_EQ(WorkFolders(), 0);
  EXPECT_EQ(project->VBComponents().Count(), 0);
}

TEST_F(TransferTest, ATakenNameGivesTheFirstFreeNumberedName) {
  // Form1 is taken, so names are tried by appending 1, 2 and so on; Form11 is taken too, so the
  // first free name is Form12.
  for (const char* name : {"Form1", "Form11"}) {
    project->VBComponents().Add(vbide::vbext_ct_VBForm)->SetName(name);
  }
  const int32_t id = NewRecord("Form1");
  Store("Form1.frm", id);

  testing::MessageBoxes boxes;
  forms::User::Get().Answer("No");
  EXPECT_EQ(Restore(id, true), "");
  ASSERT_EQ(boxes.prompts.size(), 1u);
  EXPECT_EQ(boxes.prompts[0],
            "Name \"Form1\" is already used in the project.\r\n"
            "It will be replaced with the name \"Form12\".\r\nDo you agree ?");
  // The question defaults to No, the second button.
  EXPECT_EQ(boxes.styles[0], forms::vbYesNo + forms::vbQuestion + forms::vbDefaultButton2);
  EXPECT_EQ(project->VBComponents().Count(), 2);
  EXPECT_EQ(WorkFolders(), 0) << "declining writes nothing";

  forms::User::Get().Answer("Yes");
  EXPECT_EQ(Restore(id, true), "");
  const std::string renamed = ReadBytes(Component("Form12")->FileName());
  std::string expected = ComponentFiles()["Form1.frm"];
  // The rename rewrites the Begin line, both companion references and the VB_Name attribute, and
  // nothing else in the file.
  for (auto [from, to] : {std::pair{"Begin VB.Form Form1 ", "Begin VB.Form Form12 "},
                          std::pair{"\"Form1.frx\":0000", "\"Form12.frx\":0000"},
                          std::pair{"\"Form1.frx\":0006", "\"Form12.frx\":0006"},
                          std::pair{"VB_Name = \"Form1\"", "VB_Name = \"Form12\""}}) {
    expected.replace(expected.find(from), std::string(from).size(), to);
  }
  EXPECT_EQ(renamed, expected);
  EXPECT_EQ(ReadBytes(vbide::FindCompanionFile(Component("Form12")->FileName(), ".frx")),
            ComponentFiles()["Form1.frx"]);

  // Without the question the name is changed at once.
  EXPECT_EQ(Restore(id, false), "");
  // Form12 is now taken as well, so the restore without a question uses Form13 and shows no box.
  EXPECT_EQ(Component("Form13")->Name(), "Form13");
  EXPECT_EQ(boxes.prompts.size(), 2u) << "one question for each restore with the flag";
}

TEST_F(TransferTest, RenamingTouchesTheComponentsNameOnly) {
  // A form named Text holds a TextBox; a class named Data holds DataBindingBehavior.
  std::string form = ComponentFiles()["Form1.frm"];
  std::string cls = ComponentFiles()["Class1.cls"];
  // Replaces every occurrence; moving past the inserted text keeps the loop from running forever
  // when `to` contains `from`.
  auto replaceAll = [](std::string s, const std::string& from, const std::string& to) {
    for (size_t at = 0; (at = s.find(from, at)) != std::string::npos; at += to.size())
      s.replace(at, from.size(), to);
    return s;
  };
  // The old names Text and Data begin other names inside the files (a TextBox, the class's
  // behaviour properties), so only the component's own references may change.
  form = replaceAll(form, "Form1", "Text");
  cls = replaceAll(cls, "Class1", "Data");
  testing::WriteBytes(source / "Text.frm", form);
  testing::WriteBytes(source / "Text.frx", "frx");
  testing::WriteBytes(source / "Data.cls", cls);
  project->VBComponents().Add(vbide::vbext_ct_VBForm)->SetName("Text");
  project->VBComponents().Add(vbide::vbext_ct_ClassModule)->SetName("Data");
  const int32_t formId = NewRecord("Text");
  const int32_t classId = NewRecord("Data");
  Store("Text.frm", formId);
  Store("Data.cls", classId);
  EXPECT_EQ(Restore(formId, false), "");
  EXPECT_EQ(Restore(classId, false), "");

  const std::string restoredForm = ReadBytes(Component("Text1")->FileName());
  // The TextBox keeps its name Text1, although the form itself is now Text1 too.
  EXPECT_NE(restoredForm.find("Begin VB.TextBox Text1 "), std::string::npos);
  EXPECT_NE(restoredForm.find("Begin VB.Form Text1 "), std::string::npos);
  EXPECT_NE(restoredForm.find("\"Text1.frx\":0000"), std::string::npos);
  const std::string restoredClass = ReadBytes(Component("Data1")->FileName());
  // Properties whose names begin with the old name Data stay untouched.
  EXPECT_NE(restoredClass.find("  DataBindingBehavior = 0"), std::string::npos);
  EXPECT_NE(restoredClass.find("  DataSourceBehavior  = 0"), std::string::npos);
  EXPECT_NE(restoredClass.find("Attribute VB_Name = \"Data1\""), std::string::npos);
}

TEST_F(TransferTest, AFailureOfTheIdeComesBackAsText) {
  // A designer block that does not close: the IDE refuses the file.
  const int32_t id = NewRecord("Free");
  // The header opens a Begin block that has no End, so the IDE refuses the file.
  Trees()
      .item(kMainConnectName)
      ->UpdateListFragment(id,
                           "VERSION 5.00\r\nBegin VB.Form Free \r\nAttribute VB_Name = \"Free\"\r\n"
                           "Attribute VB_Exposed = False\r\n",
                           "Option Explicit\r\n", "", "Free", "FRM");
  const std::string result = Restore(id, true);
  // The failure text starts with the object's name and the IDE's error number, each on its own CR
  // LF line.
  EXPECT_EQ(result.rfind("Object : Free\r\nNumber : 5\r\n", 0), 0u) << result;
  // The files written before the IDE refused them are kept, so one work folder remains.
  EXPECT_EQ(WorkFolders(), 1) << "the written files stay";

  // Records without a known kind restore nothing.
  const int32_t plain = NewRecord("plain");
  // A row with only its plain text and no kind, and a node with no row, both restore nothing and
  // add no folder.
  Trees().item(kMainConnectName)->UpdateListFragment(plain, {}, {}, {}, {}, {}, "Sub A()");
  EXPECT_EQ(Restore(plain, true), "");
  EXPECT_EQ(Restore(NewRecord("no row"), true), "");
  EXPECT_EQ(WorkFolders(), 1);
}

TEST_F(TransferTest, UserDocumentsAlwaysGetTheirCompanion) {
  const std::string dob = ComponentFiles()["UserDocument1.dob"];
  // 29 is the length of "Attribute VB_Exposed = True" with its CR LF, so the header ends after
  // that line, as a stored header does.
  const size_t split = dob.find("Attribute VB_Exposed = True\r\n") + 29;
  const int32_t id = NewRecord("UserDocument1");
  Trees()
      .item(kMainConnectName)
      ->UpdateListFragment(id, dob.substr(0, split), dob.substr(split), "", "UserDocument1", "DOB");
  EXPECT_EQ(Restore(id, true), "");
  const fs::path companion =
      vbide::FindCompanionFile(Component("UserDocument1")->FileName(), ".dox");
  ASSERT_FALSE(companion.empty());
  EXPECT_EQ(companion.filename(), "UserDocument1.DOX");
  EXPECT_EQ(ReadBytes(companion), "");
}

TEST_F(TransferTest, FileHelpers) {
  testing::WriteBytes(mFolder / "empty.bin", "");
  EXPECT_EQ(mFunctions::GetFile(File("empty.bin")), "");
  EXPECT_EQ(mFunctions::GetFile(File("missing.bin")), "");
  std::string all;
  // Every byte value from 0 to 255, so the round trip must keep each byte as one character.
  for (int b = 0; b < 256; ++b) all += static_cast<char>(b);
  testing::WriteBytes(mFolder / "all.bin", all);
  const std::string text = mFunctions::GetFile(File("all.bin"));
  EXPECT_EQ(vb::Len(text), 256) << "one character per byte";
  mFunctions::PutFile(File("copy.bin"), text);
  EXPECT_EQ(ReadBytes(mFolder / "copy.bin"), all);
  // A folder that does not exist makes PutFile raise a vb::Error.
  EXPECT_THROW(mFunctions::PutFile(File("no/such/folder/x.bin"), "x"), vb::Error);

  EXPECT_EQ(mFunctions::CheckVBAorVBForm("VERSION 5.00\r\nBegin VB.Form Form1 \r\n"), 0);
  // The Begin line is matched without regard to case: a lower-case mdiform line gives kFormMDI.
  EXPECT_EQ(mFunctions::CheckVBAorVBForm("VERSION 5.00\r\nbegin vb.mdiform M \r\n"), 2);
  EXPECT_EQ(mFunctions::CheckVBAorVBForm("Begin VB.Form Form1 \r\n"), 1) << "not after the start";
  EXPECT_FALSE(mFunctions::FindComponentName(*vbe, "Module1"));
  project->VBComponents().Add(vbide::vbext_ct_StdModule);
  // The added module takes the name Module1, and the lookup finds it by a lower-case name.
  EXPECT_TRUE(mFunctions::FindComponentName(*vbe, "module1"));
}

}  // namespace
}  // namespace brevanto
