#include "builders/builder_dialog.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <string>
#include <type_traits>
#include <vector>

#include "builders/frm_argument_builder.h"
#include "builders/frm_class_builder.h"
#include "builders/frm_enum_builder.h"
#include "builders/frm_parameter_enum.h"
#include "builders/frm_procedure_builder.h"
#include "builders/frm_property_builder.h"
#include "core/errors/globals.h"
#include "platform/system/services.h"
#include "platform/vb/strings.h"
#include "testing/builder_dialogs.h"

namespace brevanto {
namespace {

// The dialogs' loading, OK, Help, Cancel and unloading are written once for all of them; each
// must still run them under its own name, the one its errors and its trace lines give.
class BuilderDialogsTest : public testing::BuildersTest {
 protected:
  struct Seen {
    std::vector<std::string> entered;  // the procedures entered, of the five shared ones
    std::vector<std::string> helpPages;
    size_t boxes = 0;
    bool loadedAfter = true;
  };

  // Opens the dialog as its caller does, presses OK with an input the checks refuse (`spoil`
  // makes it so), then Help, then Cancel, and unloads it if Cancel left it loaded.
  template <typename Dialog>
  Seen Walk(Dialog& dialog, forms::ButtonPlus& cancel, const std::function<void()>& spoil) {
    std::filesystem::remove(File("Tracing Log.txt"));
    gErrorHandler->TracingEnabled(true);
    sys::ClearJournal();
    TakeBoxes();
    testing::RecordingConnect connect;
    if constexpr (std::is_base_of_v<builders::CodeBuilder, Dialog>) {
      testing::ConnectBuilder(dialog, mVbe.get(), connect);
    } else {
      forms::Load(dialog);
      dialog.SetTag("");
    }
    dialog.Show(forms::vbModeless);
    spoil();
    AnswerOk();
    dialog.btmOK.UserPress();
    dialog.btmHelp.UserPress();
    cancel.UserPress();
    Seen seen;
    seen.loadedAfter = dialog.IsLoaded();
    if (dialog.IsLoaded()) forms::Unload(dialog);
    gErrorHandler->TracingEnabled(false);

    seen.boxes = TakeBoxes().size();
    for (const auto& entry : sys::Journal()) seen.helpPages.push_back(entry.detail);
    const std::string lead = " --- Entered routine: Brevanto." + dialog.Name() + ".";
    for (const std::string& line : vb::Split(testing::ReadFile(File("Tracing Log.txt")), "\r\n")) {
      const size_t at = line.find(lead);
      if (at == std::string::npos) continue;
      const std::string proc = line.substr(at + lead.size());
      for (const char* shared : {"Form_Load", "btmOK_Click", "btmHelp_Click", "btmCancel_Click",
                                 "btmCansel_Click", "Form_Unload"}) {
        if (proc == shared) seen.entered.push_back(proc);
      }
    }
    return seen;
  }
};

TEST_F(BuilderDialogsTest, EachRunsTheSharedProceduresUnderItsOwnNameAndOpensItsOwnHelpPage) {
  const std::vector<std::string> shared = {"Form_Load", "btmOK_Click", "btmHelp_Click",
                                           "btmCancel_Click", "Form_Unload"};
  struct Expected {
    const char* helpPage;
    std::vector<std::string> entered;
    // A builder is hidden and unloaded by the add-in object; a sub-dialog only hides, and its
    // builder reads the tag text before it unloads it.
    bool loadedAfterCancel = false;
  };
  auto expect = [](const Seen& seen, const Expected& expected) {
    EXPECT_EQ(seen.entered, expected.entered);
    EXPECT_EQ(seen.helpPages, std::vector<std::string>{expected.helpPage});
    EXPECT_EQ(seen.boxes, 1u) << "OK refuses the spoilt input in a message box";
    EXPECT_EQ(seen.loadedAfter, expected.loadedAfterCancel);
  };
  {
    SCOPED_TRACE("frmProcedureBuilder");
    frmProcedureBuilder d;
    expect(Walk(d, d.btmCancel, [&] { d.txtName.UserSet(""); }), {"Procedure_Builder.htm", shared});
  }
  {
    SCOPED_TRACE("frmPropertyBuilder");
    frmPropertyBuilder d;
    expect(Walk(d, d.btmCancel, [&] { d.txtName.UserSet(""); }), {"Property_Builder.htm", shared});
  }
  {
    SCOPED_TRACE("frmClassBuilder");
    frmClassBuilder d;
    expect(Walk(d, d.btmCancel, [&] { d.txtCollectionClassName.UserSet(""); }),
           {"Create_Collection_Class.htm", shared});
  }
  {
    SCOPED_TRACE("frmEnumBuilder");
    frmEnumBuilder d;
    expect(Walk(d, d.btmCancel, [&] { d.txtName.UserSet(""); }), {"Create_Enum.htm", shared});
  }
  {
    SCOPED_TRACE("frmArgumentBuilder");
    frmArgumentBuilder d;
    expect(Walk(d, d.btmCansel, [&] { d.txtName.UserSet(""); }),
           {"Procedure_Builder.htm",
            {"Form_Load", "btmOK_Click", "btmHelp_Click", "btmCansel_Click", "Form_Unload"},
            true});
    EXPECT_EQ(d.btmCansel.Caption(), "Cansel");
  }
  {
    SCOPED_TRACE("frmParameterEnum");
    frmParameterEnum d;
    expect(Walk(d, d.btmCancel,
                [&] {
                  d.txtPrefix.UserSet("");
                  d.txtName.UserSet("");
                }),
           {"Create_Enum.htm", shared, true});
  }
}

}  // namespace
}  // namespace brevanto
