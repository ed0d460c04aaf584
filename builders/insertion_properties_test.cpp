// Generated code put into modules of the shapes real VB6 code has: the text lands exactly where
// the builder asks, the IDE reads every procedure the module had as before (shifted when the text
// went above it), and reads the new procedures where the text declares them; the names a module
// declares are found as the builders look for them.

#include <gtest/gtest.h>
#include <rapidcheck.h>
#include <rapidcheck/gtest.h>

#include <algorithm>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "builders/builder_support.h"
#include "builders/code_text.h"
#include "builders/frm_enum_builder.h"
#include "builders/frm_procedure_builder.h"
#include "core/code/mglobals.h"
#include "platform/vb/strings.h"
#include "testing/builder_dialogs.h"
#include "testing/vb_compiles.h"
#include "testing/vb_shapes.h"

namespace brevanto::builders {
namespace {

std::string Identifier() {
  static const char* const kWords[] = {"Total", "mValue", "Item_Count", "x",
                                       "Name",  "Colors", "sText2",     "Print_Report"};
  return *rc::gen::elementOf(std::vector<std::string>(std::begin(kWords), std::end(kWords)));
}

std::string FreeText() {
  static const char* const kTexts[] = {
      "",     "Adds up.", "it's \"quoted\"", "see below _", "Procedure    : inside",
      "a: b", "' nested"};
  return *rc::gen::elementOf(std::vector<std::string>(std::begin(kTexts), std::end(kTexts)));
}

// Puts the lines into the module, each ending with its own line break: InsertLines takes a final
// break as the end of the last line, so a module that ends in a blank line needs one break more
// than a join gives.
void Fill(vbide::CodeModule& module, const std::vector<std::string>& lines) {
  std::string code;
  for (const std::string& line : lines) code += line + "\r\n";
  if (module.CountOfLines() > 0) module.DeleteLines(1, module.CountOfLines());
  if (!code.empty()) module.InsertLines(1, code);
}

// What a builder writes, and where: 1 at the end, 2 after the declarations.
struct Generated {
  std::string text;
  int32_t position = 1;
};

Generated AnyBuilder() {
  const std::string date = *rc::gen::element<std::string>("", "3/14/2026 9:26:53 AM");
  switch (*rc::gen::inRange(0, 3)) {
    case 0: {
      ProcedureSpec spec;
      spec.accessibility = *rc::gen::element<std::string>("", "Public", "Private", "Friend");
      spec.statik = *rc::gen::element<std::string>("", "Static");
      spec.kind = *rc::gen::element<std::string>("Sub", "Function");
      spec.name = Identifier() + "New";
      spec.returnTypeEnabled = spec.kind == "Function";
      spec.returnType = *rc::gen::element<std::string>("(None)", "Long", "String");
      if (*rc::gen::arbitrary<bool>()) spec.arguments.push_back("ByVal n  As Long");
      if (*rc::gen::arbitrary<bool>())
        spec.arguments.push_back("Optional ByRef s  As String = \"\"");
      spec.header = *rc::gen::arbitrary<bool>();
      spec.description = FreeText();
      spec.date = date;
      return {ProcedureText(spec), 1};
    }
    case 1: {
      PropertySpec spec;
      spec.accessibility = *rc::gen::element<std::string>("", "Public", "Friend");
      spec.statik = *rc::gen::element<std::string>("", "Static");
      spec.get = *rc::gen::arbitrary<bool>();
      spec.letSet = *rc::gen::arbitrary<bool>();
      spec.name = Identifier() + "Prop";
      spec.valueType = *rc::gen::element<std::string>("Long", "Object", "Variant");
      spec.memberVariable = *rc::gen::element<std::string>("lng", "m_", "obj");
      spec.parameter = spec.memberVariable + "Value";
      spec.header = *rc::gen::arbitrary<bool>();
      spec.description = FreeText();
      spec.date = date;
      const PropertyText text = PropertyCode(spec);
      return {text.declaration + text.procedures, 2};
    }
    default: {
      EnumSpec spec;
      spec.accessibility = *rc::gen::element<std::string>("", "Public", "Private");
      spec.name = Identifier() + "Kind";
      spec.members = {"nn_A = 1", "nn_B"};
      spec.header = *rc::gen::arbitrary<bool>();
      spec.description = FreeText();
      spec.date = date;
      return {EnumText(spec), 2};
    }
  }
}

// The lines InsertLines makes of a text: a final line break adds none.
std::vector<std::string> InsertedLines(const std::string& text) {
  std::vector<std::string> lines = vb::Split(text, "\r\n");
  if (!lines.empty() && lines.back().empty() && text.ends_with("\r\n")) lines.pop_back();
  return lines;
}

// The procedures the IDE reads: name, kind and declaration line, in module order.
std::vector<std::tuple<std::string, int32_t, int32_t>> ReadProcedures(vbide::CodeModule& module) {
  std::vector<std::tuple<std::string, int32_t, int32_t>> found;
  for (int32_t line = module.CountOfDeclarationLines() + 1; line <= module.CountOfLines(); ++line) {
    vbide::vbext_ProcKind kind{};
    const std::string name = module.ProcOfLine(line, kind);
    if (name.empty()) continue;
    const int32_t body = module.ProcBodyLine(name, kind);
    const auto entry = std::make_tuple(name, static_cast<int32_t>(kind), body);
    if (found.empty() || found.back() != entry) found.push_back(entry);
  }
  return found;
}

class InsertionProperties : public testing::BuildersTest {};

TEST_F(InsertionProperties, GeneratedCodeLandsWhereAskedAndLeavesTheModuleReadAsBefore) {
  const auto result = rc::check([this] {
    const testing::GeneratedModule shaped = testing::Module();
    const std::vector<std::string> original = shaped.CodeLines();
    auto module = mModule->CodeModule();
    Fill(*module, original);
    const int32_t declarations = module->CountOfDeclarationLines();
    const auto before = ReadProcedures(*module);

    const Generated generated = AnyBuilder();
    mGlobals::InsertTextActiveVbComponent(*mVbe, "modMain", generated.text, generated.position, "",
                                          1, 0);

    const std::vector<std::string> inserted = InsertedLines(generated.text);
    // After the declarations: above an #If that opens the first procedure's copies, right after
    // the last statement outside it.
    const int32_t at = generated.position == 1 ? static_cast<int32_t>(original.size())
                       : shaped.OpenIf()       ? static_cast<int32_t>(shaped.lastStatement)
                                               : declarations;
    std::vector<std::string> expected = original;
    expected.insert(expected.begin() + at, inserted.begin(), inserted.end());
    RC_ASSERT(vb::Split(module->Lines(1, module->CountOfLines()), "\r\n") == expected);

    // The module's own procedures keep their reading, below the text shifted by its length.
    const auto after = ReadProcedures(*module);
    const auto shift = static_cast<int32_t>(inserted.size());
    std::vector<std::tuple<std::string, int32_t, int32_t>> kept;
    for (const auto& entry : after) {
      if (std::get<2>(entry) > at && std::get<2>(entry) <= at + shift) continue;  // the new ones
      kept.push_back(entry);
    }
    std::vector<std::tuple<std::string, int32_t, int32_t>> shifted = before;
    for (auto& entry : shifted) {
      if (std::get<2>(entry) > at) std::get<2>(entry) += shift;
    }
    RC_ASSERT(kept == shifted);

    // The new procedures are read where the text declares them; an enum and a member variable
    // stay in the declarations section.
    for (const testing::DeclaredProcedure& p : testing::DeclaredProcedures(generated.text)) {
      const auto kind = static_cast<vbide::vbext_ProcKind>(p.kind);
      RC_ASSERT(module->ProcBodyLine(p.name, kind) == at + p.line);
    }
    if (generated.position == 2) {
      const bool isEnum = testing::DeclaredProcedures(generated.text).empty();
      RC_ASSERT(module->CountOfDeclarationLines() >= at + (isEnum ? shift : 1));
    }
  });
  EXPECT_TRUE(result);
}

// In modules of every shape, a declarations section that ends inside an #If holding a
// declaration and a procedure too, what a builder writes leaves a module that compiles: its
// declarations above that #If, its procedures below its #End If.
TEST_F(InsertionProperties, GeneratedCodeLeavesAModuleThatCompiles) {
  const auto result = rc::check([this] {
    const testing::GeneratedModule shaped = testing::ModuleEndingDeclarationsInIf();
    RC_PRE(testkit::CompileProblems(shaped.Code()).empty());
    auto module = mModule->CodeModule();
    Fill(*module, shaped.CodeLines());
    const Generated generated = AnyBuilder();
    mGlobals::InsertTextActiveVbComponent(*mVbe, "modMain", generated.text, generated.position, "",
                                          1, 0);
    const std::string code = module->Lines(1, module->CountOfLines());
    RC_LOG() << code;
    RC_ASSERT(testkit::CompileProblems(code).empty());
  });
  EXPECT_TRUE(result);
}

// What the builders write into a module of every shape: a procedure, an Enum or a member of an
// Enum named like any name the module has (a variable, constant, Declare, Type, Enum or its
// member, a procedure of any kind) is refused with the module named, and only such a name; a
// Type's name meets only the Enum's. An Enum's members without values are refused where they
// pass the greatest Long, with the value they would take, and taken up to it.
TEST_F(InsertionProperties, EveryNameOfTheModuleAndEveryValuePastLongIsRefused) {
  testing::RecordingConnect connect;
  frmProcedureBuilder procedure;
  frmEnumBuilder enumeration;
  testing::ConnectBuilder(procedure, mVbe.get(), connect);
  testing::ConnectBuilder(enumeration, mVbe.get(), connect);
  const auto result = rc::check([&] {
    const testing::GeneratedModule shaped = testing::ModuleEndingDeclarationsInIf();
    auto module = mModule->CodeModule();
    Fill(*module, shaped.CodeLines());
    std::vector<std::string> names = shaped.members;
    for (const testing::Generated& g : shaped.procedures) names.push_back(g.name);
    names.emplace_back("Zeta");
    const std::string name = *rc::gen::elementOf(names);
    const bool type = name == "TPoint";
    const bool free = name == "Zeta";
    // The greatest Long less 0 to 3, written in any form, then members without values.
    const int64_t start = 2147483647LL - *rc::gen::inRange<int64_t>(0, 4);
    const int64_t more = *rc::gen::inRange<int64_t>(0, 5);
    const int what = *rc::gen::inRange(0, 3);
    RC_LOG() << "name " << name << ", builder " << what << ", " << start << " and " << more;

    std::string message;
    bool passed = false;
    if (what == 0) {
      procedure.Show(forms::vbModeless);
      procedure.txtName.UserSet(name);
      procedure.ComModule.UserChoose("modMain");
      if (!free && !type) AnswerOk();
      passed = procedure.CheckField();
      forms::Unload(procedure);
      RC_ASSERT(passed == (free || type));
    } else {
      enumeration.Show(forms::vbModeless);
      enumeration.ComModule.UserChoose("modMain");
      enumeration.ListParameters.Clear();
      const bool member = what == 2;
      enumeration.txtName.UserSet(member ? "Zeta" : name);
      enumeration.ListParameters.AddItem((member ? name : "zt_Top") + " = " +
                                         std::to_string(start));
      for (int64_t i = 0; i < more; ++i)
        enumeration.ListParameters.AddItem("zt_" + std::to_string(i));
      enumeration.ListParameters.SetListIndex(0);
      const bool taken = !free && (!member || !type);
      const bool past = start + more > 2147483647LL;
      if (taken || past) AnswerOk();
      passed = enumeration.CheckField();
      const int32_t selected = enumeration.ListParameters.ListIndex();
      forms::Unload(enumeration);
      RC_ASSERT(passed == (!taken && !past));
      // The values are looked at before the names.
      if (past) {
        const int64_t first = 2147483647LL - start;  // the index of the first member past it
        RC_ASSERT(selected == static_cast<int32_t>(first + 1));
        message = "\"zt_" + std::to_string(first) +
                  "\" would take the value 2147483648, which is out of the Long type's range, "
                  "-2147483648 to 2147483647, field: \"Members\". Give it a value of its own, or "
                  "the member above it a smaller one.";
      }
    }
    const std::vector<std::string> boxes = TakeBoxes();
    if (passed) {
      RC_ASSERT(boxes.empty());
    } else if (!message.empty()) {
      RC_ASSERT(boxes == std::vector<std::string>{message});
    } else {
      RC_ASSERT(boxes == std::vector<std::string>{"The \"" + name +
                                                  "\" member already exists in the \"modMain\" "
                                                  "component. Choose another name."});
    }
  });
  EXPECT_TRUE(result);
}

// The builders' check for a name the module has already: each member the declarations declare and
// each procedure of its kind is found, the members of an Enum too (named as constants are), a Type
// where types are asked; a name in a comment, in a Type body, or of another kind of procedure is
// not.
TEST_F(InsertionProperties, TheNamesAModuleDeclaresAreFoundAndNoOthers) {
  const auto result = rc::check([this] {
    const testing::GeneratedModule shaped = testing::Module();
    auto module = mModule->CodeModule();
    Fill(*module, shaped.CodeLines());
    std::vector<std::pair<std::string, int32_t>> procedures;
    for (const testing::Generated& g : shaped.procedures)
      procedures.emplace_back(g.name, g.ProcKind());
    const auto has = [](const auto& list, const auto& entry) {
      return std::find(list.begin(), list.end(), entry) != list.end();
    };
    // Every name the generator declares anywhere, and names it writes that declare nothing: a
    // Type's member, words of a comment, a parameter, a local variable, a procedure
    // called, a label.
    for (const char* name :
         {"mCount", "GetTickCount", "TPoint", "kMax", "kMin", "EKind", "kLimit", "Value",
          "Name",   "SendMessage",  "X",      "kOne", "onto", "Win64", "hWnd",   "x",
          "Bar",    "Retry",        "Foo0",   "Foo1", "Foo2", "Foo3",  "One0",   "One1",
          "One2",   "One3"}) {
      // TPoint, the generator's Type, is found only where the names of types are asked.
      const bool declared = has(shaped.members, std::string(name));
      const bool type = std::string_view(name) == "TPoint";
      RC_ASSERT(DeclaresMember(*module, name, true) == declared);
      RC_ASSERT(DeclaresMember(*module, vb::UCase(name), true) == declared);
      RC_ASSERT(DeclaresMember(*module, name) == (declared && !type));
      RC_ASSERT(DeclaresMember(*module, vb::UCase(name)) == (declared && !type));
      for (int32_t kind : {0, 1, 2, 3}) {
        RC_ASSERT(DeclaresProcedure(*module, name, {kind}) ==
                  has(procedures, std::make_pair(std::string(name), kind)));
      }
    }
  });
  EXPECT_TRUE(result);
}

}  // namespace
}  // namespace brevanto::builders
