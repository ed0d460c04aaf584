#include "builders/builder_support.h"

#include <string>
#include <vector>

#include "core/code/code_converter.h"
#include "core/code/mfunctions_code.h"
#include "core/code/mglobals.h"
#include "core/dialogs/mfunctions.h"
#include "core/os/settings_options.h"
#include "platform/forms/controls.h"
#include "platform/forms/richtextbox.h"
#include "platform/vb/code_reader.h"
#include "platform/vb/strings.h"
#include "platform/vbide/code_module.h"
#include "platform/vbide/component.h"
#include "platform/vbide/project.h"
#include "platform/vbide/vbe.h"

namespace brevanto::builders {

void FillSelecting(forms::ComboBox& combo, const vb::Variant& items,
                   const options::Option& setting) {
  mFunctions::AddListInCombobox(combo, items, vb::Variant(options::ReadText(setting)));
  if (combo.ListIndex() >= 0) return;
  for (int32_t i = 0; i < combo.ListCount(); ++i) {
    if (vb::EqualsNoCase(combo.List(i), setting.readerDefault)) {
      combo.SetListIndex(i);
      return;
    }
  }
}

void ListAdd(forms::ListBox& list, const std::string& entry) {
  list.AddItem(entry);
  list.SetListIndex(list.NewIndex());
}

void ListDelete(forms::ListBox& list) {
  const int32_t selected = list.ListIndex();
  if (selected < 0) return;
  list.RemoveItem(selected);
  if (list.ListCount() > 0) list.SetListIndex(list.ListCount() - 1);
}

void ListMoveUp(forms::ListBox& list) {
  const int32_t selected = list.ListIndex();
  if (selected < 1) return;
  // The entry above goes below: the selected one moves up and stays selected.
  const std::string above = list.List(selected - 1);
  list.RemoveItem(selected - 1);
  list.AddItem(above, selected);
  list.SetListIndex(selected - 1);
}

void ListMoveDown(forms::ListBox& list) {
  const int32_t selected = list.ListIndex();
  if (selected < 0) return;
  const std::string entry = list.List(selected);
  list.RemoveItem(selected);
  const int32_t at = list.ListCount() >= selected + 1 ? selected + 1 : list.ListCount();
  list.AddItem(entry, at);
  list.SetListIndex(at);
}

std::vector<std::string> ListEntries(const forms::ListBox& list) {
  std::vector<std::string> entries;
  if (list.ListIndex() < 0) return entries;
  entries.reserve(static_cast<size_t>(list.ListCount()));
  for (int32_t i = 0; i < list.ListCount(); ++i) entries.push_back(list.List(i));
  return entries;
}

void ShowCodePreview(forms::RichTextBox& preview, const std::string& code) {
  preview.SetTextRTF(mCodeConverter::MakeRTF(code, preview.Font().Charset()));
}

void FillModules(TracedProc& proc, forms::ComboBox& modules, vbide::VBE& vbe) {
  proc.Do([&] { modules.Clear(); });
  proc.Do([&] {
    mFunctions::AddListInCombobox(modules,
                                  mFunctions::SplitList(mGlobals::GetProjectComponent(vbe, 2)),
                                  vb::Variant(mGlobals::SelectedVBComponentName(vbe)));
  });
}

void StampHeader(TracedProc& proc, bool header, std::string& date, std::string& author) {
  proc.Do({
      [&] {
        if (header) date = mFunctions::IncludeDate();
      },
      [&] {
        if (header) author = mFunctions::IncludeAuthor();
      },
  });
}

Flow CheckMemberName(TracedProc& proc, forms::TextBox& box) {
  return proc.Do({
      [&] {
        return mFunctions::CheckNameField(box, box.Text(), box.Tag(), true) ? Flow::Next
                                                                            : Flow::Exit;
      },
      [&] {
        return mFunctions::CheckIdeName(box, box.Text(), box.Tag(), mFunctions::kMaxNameLength)
                   ? Flow::Next
                   : Flow::Exit;
      },
  });
}

Flow CheckCodePage(forms::TextBox& box) {
  return mFunctions::CheckCodePage(&box, box.Text(), box.Tag()) ? Flow::Next : Flow::Exit;
}

std::optional<LongLine> FindLongLine(std::string_view text) {
  vb::code::FileLines lines(text);
  std::string_view line, eol;
  while (lines.Next(line, eol)) {
    // A line of no more bytes than the limit has no more characters either.
    if (line.size() <= vb::code::kMaxLineLength) continue;
    const int32_t length = vb::Len(line);
    if (static_cast<size_t>(length) > vb::code::kMaxLineLength) return LongLine{line, length};
  }
  return std::nullopt;
}

void RefuseLongLine(forms::Control* field, const std::string& label, int32_t length) {
  if (field != nullptr) field->SetFocus();
  mFunctions::myBreak(mFunctions::kMessageLineTooLong, label, std::to_string(length), "");
}

bool RefuseLongHeaderLine(const LongLine& line, forms::Control& description) {
  auto isHeader = [&](std::string_view name) {
    if (!line.text.starts_with("' ") || !line.text.substr(2).starts_with(name)) return false;
    const size_t colon = line.text.find_first_not_of(' ', 2 + name.size());
    return colon != std::string_view::npos && line.text[colon] == ':';
  };
  if (isHeader("Description")) {
    RefuseLongLine(&description, description.Tag(), line.length);
  } else if (isHeader("Author")) {
    RefuseLongLine(nullptr, "Author", line.length);
  } else {
    return false;
  }
  return true;
}

std::shared_ptr<vbide::CodeModule> TargetModule(vbide::VBE& vbe, const std::string& componentName) {
  auto project = vbe.ActiveVBProject();
  if (!project) return nullptr;
  for (const auto& component : project->VBComponents())
    if (vb::EqualsNoCase(component->Name(), componentName)) return component->CodeModule();
  return nullptr;
}

namespace {

// The tokens of a statement, comments left out.
std::vector<vb::code::Token> TokensOf(std::string_view statement) {
  std::vector<vb::code::Token> tokens;
  vb::code::Scanner scanner(statement);
  vb::code::Token token;
  while (scanner.Next(token))
    if (token.kind != vb::code::TokenKind::Comment) tokens.push_back(token);
  return tokens;
}

bool IsWord(const vb::code::Token& token, std::string_view word) {
  return token.kind == vb::code::TokenKind::Name && vb::code::IsKeyword(token.text, word);
}

// The name a token writes: brackets and type suffix left off.
std::string_view Bare(const vb::code::Token& token) {
  std::string_view name = token.text;
  if (token.kind == vb::code::TokenKind::Bracket) return name.substr(1, name.size() - 2);
  if (!name.empty() && !vb::code::IsNameChar(name.back())) name.remove_suffix(1);
  return name;
}

// Calls sink(name) for each name a statement of the declarations section declares.
template <typename Sink>
void DeclaredNames(std::string_view statement, Sink&& sink) {
  const std::vector<vb::code::Token> t = TokensOf(statement);
  size_t i = 0;
  bool declares = false;
  while (i < t.size() && (IsWord(t[i], "Public") || IsWord(t[i], "Private") ||
                          IsWord(t[i], "Friend") || IsWord(t[i], "Global") || IsWord(t[i], "Dim") ||
                          IsWord(t[i], "Static") || IsWord(t[i], "Const"))) {
    declares = true;
    ++i;
  }
  if (i < t.size() && (IsWord(t[i], "Sub") || IsWord(t[i], "Function") || IsWord(t[i], "Property")))
    return;
  if (i < t.size() && IsWord(t[i], "Declare")) {
    ++i;
    if (i < t.size() && IsWord(t[i], "PtrSafe")) ++i;
    ++i;  // Sub or Function
    if (i < t.size()) sink(Bare(t[i]));
    return;
  }
  if (i < t.size() && (IsWord(t[i], "Event") || IsWord(t[i], "Enum") || IsWord(t[i], "Type"))) {
    if (i + 1 < t.size()) sink(Bare(t[i + 1]));
    return;
  }
  if (!declares) return;
  if (i < t.size() && IsWord(t[i], "Const")) ++i;
  if (i < t.size() && IsWord(t[i], "WithEvents")) ++i;
  // The first name, then the one after each comma outside parentheses.
  int depth = 0;
  bool expectName = true;
  for (; i < t.size(); ++i) {
    const vb::code::Token& token = t[i];
    if (token.text == "(") ++depth;
    if (token.text == ")") --depth;
    if (depth == 0 && token.text == ",") {
      expectName = true;
      continue;
    }
    if (expectName &&
        (token.kind == vb::code::TokenKind::Name || token.kind == vb::code::TokenKind::Bracket)) {
      if (!IsWord(token, "WithEvents")) {
        sink(Bare(token));
        expectName = false;
      }
    }
  }
}

}  // namespace

bool DeclaresProcedure(const vbide::CodeModule& module, std::string_view name,
                       std::initializer_list<int32_t> kinds) {
  const auto& lines = module.RawLines();
  bool continued = false;
  for (size_t i = 0; i < lines.size(); ++i) {
    const std::string_view line = lines[i].text;
    const bool statement = !continued;
    continued = vb::code::IsContinued(line);
    vb::code::ProcDeclaration declaration;
    if (!statement || !vb::code::ReadProcDeclaration(line, declaration)) continue;
    if (!vb::EqualsNoCase(declaration.name, name)) continue;
    for (int32_t kind : kinds)
      if (kind == vbide::ProcKindOf(declaration.kind)) return true;
  }
  return false;
}

bool DeclaresMember(const vbide::CodeModule& module, std::string_view name) {
  const int32_t count = module.CountOfDeclarationLines();
  if (count < 1) return false;
  const std::string text = module.Lines(1, count);
  vb::code::LogicalLines lines(text);
  std::string_view line;
  bool found = false;
  while (!found && lines.Next(line)) {
    vb::code::ForEachStatement(line, [&](std::string_view statement) {
      DeclaredNames(statement, [&](std::string_view declared) {
        if (vb::EqualsNoCase(declared, name)) found = true;
      });
    });
  }
  return found;
}

void RefuseExistingMember(forms::Control& field, const std::string& member,
                          const vbide::CodeModule& module) {
  field.SetFocus();
  mFunctions::myBreak(mFunctions::kMessageMemberExists, member, module.Name(), "");
}

}  // namespace brevanto::builders
