// Insertion and removal checked on generated procedures of the shapes real code has: copies of
// the declaration under #If, handlers of the procedure's own, procedures on one line, indented
// procedures, bare line-number labels, comments continued into a blank line, long continued
// statements, lines of tabs, Erl read by the procedure's own code or by a procedure it calls,
// with numbers of its own or none, attribute lines after each copy of the declaration. A second
// insertion changes nothing, removal after insertion gives what removal alone gives, numbers never
// repeat or fall below 0, no statement is lost, every procedure has both blocks or none, no label
// is defined twice or jumped to without existing, no line grows past what the IDE holds, and
// written back into a module the procedure keeps every attribute line after its copy of the
// declaration.

#include <gtest/gtest.h>
#include <rapidcheck.h>
#include <rapidcheck/gtest.h>

#include <algorithm>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "errorschemes/code_lines.h"
#include "errorschemes/insertion_engine.h"
#include "platform/vb/code_reader.h"
#include "platform/vb/strings.h"
#include "platform/vbide/code_module.h"
#include "platform/vbide/component_file.h"
#include "testing/attribute_places.h"
#include "testing/engine_schemes.h"
#include "testing/vb_compiles.h"
#include "testing/vb_shapes.h"

namespace brevanto::errorschemes {
namespace {

using Record = mInsertErrorHandlerCode::ErrorHandlerScheme;
using brevanto::testing::Draw;
using brevanto::testing::Generated;
using brevanto::testing::HandlerProcedure;
using brevanto::testing::kLongestLine;
using brevanto::testing::Procedure;
using testing::LogErrorReadsErl;

std::vector<std::string_view> Lines(std::string_view text) {
  std::vector<std::string_view> lines;
  vb::code::SplitLines(text, lines);
  return lines;
}

std::string Text(const std::vector<std::string>& lines) {
  std::string text;
  for (size_t i = 0; i < lines.size(); ++i) {
    if (i > 0) text += "\r\n";
    text += lines[i];
  }
  return text;
}

Record AnyScheme() {
  Record s;
  s.NameError = "Generated";
  s.InsertLine = *rc::gen::arbitrary<bool>();
  s.BaseNumber = *rc::gen::element(0, 1, 5, 10, 90, 100, 995, -5);
  s.Step = *rc::gen::element(-10, -1, 0, 1, 5, 10, 100);
  // A header that jumps to a label comes with the footer that defines it.
  switch (*rc::gen::inRange(0, 4)) {
    case 0:
      s.Header = "On Error GoTo {MemberName}_Err";
      s.Footer = "Exit {MemberType}\r\n{MemberName}_Err:\r\nResume Next";
      break;
    case 1:
      s.Header = *rc::gen::element<std::string>("", "' {MemberType} {MemberName}", "' h\r\n' h2");
      s.Footer = "Exit {MemberType}\r\nFoo_Err:\r\nResume Next";
      break;
    default:
      s.Header = *rc::gen::element<std::string>("", "' {MemberType} {MemberName}", "' h\r\n' h2");
      s.Footer = *rc::gen::element<std::string>("", "' f");
      break;
  }
  s.ChangeError = *rc::gen::arbitrary<bool>();
  s.LabelNameError = *rc::gen::element<std::string>("", "Foo_Err", "{MemberName}_Err");
  return s;
}

// Whether a date literal ("#1/2/2000 10:00:00 PM#") starts at the "#": no type suffix of a name
// before it, a digit after it, and only what dates are written with up to the next "#".
bool DateAt(const std::string& code, size_t at) {
  if (at > 0 && (isalnum(static_cast<unsigned char>(code[at - 1])) || code[at - 1] == '_'))
    return false;
  if (at + 1 >= code.size() || !isdigit(static_cast<unsigned char>(code[at + 1]))) return false;
  const size_t end = code.find('#', at + 1);
  return end != std::string::npos && code.find_first_not_of("0123456789/: APM", at + 1) == end;
}

// The check's own reading of labels and jumps, apart from the engines': the statements of a
// text, continuations joined, without what strings, dates and [names] hold and without comments;
// a statement that a separator ends keeps it (a named argument's ":=" is no separator).
std::vector<std::string> Statements(const std::string& text) {
  std::vector<std::string> statements;
  std::string current;
  bool comment = false;  // the line above is a comment that goes on
  bool continued = false;
  for (std::string_view line : Lines(text)) {
    const bool goesOn = line.size() >= 2 && line.substr(line.size() - 2) == " _";
    if (continued && comment) {
      comment = goesOn;
      continued = goesOn;
      continue;
    }
    bool inString = false;
    size_t end = line.size();
    for (size_t i = 0; i < line.size(); ++i) {
      if (line[i] == '"') inString = !inString;
      if (!inString && line[i] == '\'') {
        end = i;
        break;
      }
    }
    std::string code(line.substr(0, end));
    if (goesOn && end == line.size()) code.pop_back();
    // What a string, a date or a [name] holds is no code.
    char closing = 0;
    for (size_t i = 0; i < code.size(); ++i) {
      if (closing != 0) {
        if (code[i] == closing) {
          closing = 0;
        } else {
          code[i] = ' ';
        }
      } else if (code[i] == '"') {
        closing = '"';
      } else if (code[i] == '[') {
        closing = ']';
      } else if (code[i] == '#' && DateAt(code, i)) {
        closing = '#';
      }
    }
    current += code;
    comment = end < line.size() && goesOn;
    continued = goesOn;
    if (continued && !comment) continue;
    std::string piece;
    for (size_t i = 0; i < current.size(); ++i) {
      const char c = current[i];
      if (c == ':' && current.compare(i, 2, ":=") != 0) {
        statements.push_back(piece + ":");
        piece.clear();
      } else {
        piece += c;
      }
    }
    statements.push_back(piece);
    current.clear();
  }
  return statements;
}

// Without the blanks and tabs around it, as code is read (VB's Trim takes blanks only).
std::string Trimmed(std::string s) {
  return std::string(vb::code::Trim(s));
}

// Labels ("Name:") and line numbers defined at the start of lines, and the names jumped to.
void LabelsAndJumps(const std::string& text, std::vector<std::string>& defined,
                    std::vector<std::string>& jumped) {
  bool lineStart = true;
  for (const std::string& raw : Statements(text)) {
    std::string s = Trimmed(raw);
    const bool endsLabel = !s.empty() && s.back() == ':';
    if (lineStart && !s.empty() && isdigit(static_cast<unsigned char>(s[0]))) {
      size_t d = 0;
      while (d < s.size() && isdigit(static_cast<unsigned char>(s[d]))) ++d;
      defined.push_back(s.substr(0, d));
      s = Trimmed(s.substr(d));
    }
    // A label begins its line: "DoEvents:" after another statement is a statement, and so is
    // "obj.Refresh:".
    if (lineStart && endsLabel && s.find_first_of(" .") == std::string::npos && s.size() > 1) {
      defined.push_back(s.substr(0, s.size() - 1));
    }
    for (const std::string word : {"GoTo ", "GoSub ", "Resume "}) {
      for (size_t at = s.find(word); at != std::string::npos; at = s.find(word, at + 1)) {
        std::string target = s.substr(at + word.size());
        target = target.substr(0, target.find_first_of(" :,"));
        if (target != "0" && target != "Next" && !target.empty()) jumped.push_back(target);
      }
    }
    lineStart = !endsLabel;
  }
}

size_t Count(const std::string& text, std::string_view marker) {
  size_t n = 0;
  for (std::string_view line : Lines(text)) {
    n += vb::code::Trim(line) == marker ? 1 : 0;
  }
  return n;
}

size_t Characters(std::string_view line) {
  size_t n = 0;
  for (char c : line) n += (static_cast<unsigned char>(c) & 0xC0) != 0x80;
  return n;
}

void CheckCompiles(const Generated& g, const std::string& text) {
  // The blocks close in order, with nothing between a Select Case and its first Case; the lines
  // above the procedure open the #If of its declaration's copies.
  std::string module;
  for (const std::string& line : g.above) module += line + "\r\n";
  const std::vector<std::string> problems =
      testkit::CompileProblems(module + text, testkit::Reads::kProcedures);
  RC_ASSERT(problems == std::vector<std::string>{});
  std::vector<std::string> defined;
  std::vector<std::string> jumped;
  LabelsAndJumps(text, defined, jumped);
  std::set<std::string> unique(defined.begin(), defined.end());
  RC_ASSERT(unique.size() == defined.size());
  for (const std::string& target : jumped) RC_ASSERT(unique.count(target) == 1u);
  for (std::string_view line : Lines(text)) {
    RC_ASSERT(Characters(line) <= kLongestLine);
  }
}

size_t NonBlankLines(const std::string& text) {
  size_t n = 0;
  for (std::string_view line : Lines(text)) n += IsBlankLine(line) ? 0 : 1;
  return n;
}

// The procedure in a module whose file has attribute lines after each copy of its declaration,
// rewritten there as a run writes it back: every attribute line stays after its copy.
void CheckAttributesStay(const Generated& g, const std::string& text,
                         const std::string& rewritten) {
  std::string file = "Attribute VB_Name = \"Module1\"\r\nOption Explicit\r\n#If VBA7 Then\r\n";
  const auto lines = Lines(text);
  for (size_t i = 0; i < lines.size(); ++i) {
    file.append(lines[i]).append("\r\n");
    if (std::find(g.declarationEnds.begin(), g.declarationEnds.end(), i) != g.declarationEnds.end())
      file += "Attribute Foo.VB_Description = \"copy " + std::to_string(i) + "\"\r\n";
  }
  auto module = std::make_shared<vbide::CodeModule>(nullptr);
  module->Load(vbide::ParseComponentSource(file).code);
  module->DeleteLines(3, module->CountOfLines() - 2);
  module->InsertLines(3, rewritten);
  const auto places = vbide::testing::AttributePlaces(file);
  RC_ASSERT(places.size() == g.declarationEnds.size());
  RC_ASSERT(vbide::testing::AttributePlaces(module->Serialize("\r\n")) == places);
}

// The line numbers of a text that stand at the start of a statement: unique, and none below 0.
std::set<std::string> LineNumbersOf(const std::string& text) {
  std::set<std::string> numbers;
  bool continued = false;
  for (std::string_view line : Lines(text)) {
    std::string_view number;
    if (!continued) number = vb::code::ReadLineStart(line).number;
    continued = vb::code::IsContinued(line);
    RC_ASSERT(line.empty() || line[0] != '-');
    if (number.empty()) continue;
    RC_ASSERT(numbers.insert(std::string(WithoutLeadingZeros(number))).second);
  }
  return numbers;
}

// What a person does to the blocks after an insertion: a jump of their own to a label or line
// number of the blocks, typed above the footer, keeps the removal from taking the blocks out (the
// procedure stays as it is), while the same scheme inserted again keeps it finding its label; an
// opening marker line deleted keeps both engines from taking the rest of the block for code.
void CheckWhatThePersonDidToTheBlocks(const Generated& g, const std::string& inserted,
                                      const Record& scheme, const SchemeKeys& keys) {
  std::vector<std::string> lines;
  for (std::string_view line : Lines(inserted)) lines.emplace_back(line);
  const auto opening = [&](std::string_view marker) {
    for (size_t i = 0; i < lines.size(); ++i)
      if (vb::code::Trim(lines[i]) == marker) return i;
    return lines.size();
  };
  const size_t header = opening(kHeaderOpen);
  const size_t footer = opening(kFooterOpen);
  if (header == lines.size() && footer == lines.size()) return;
  if (*rc::gen::arbitrary<bool>()) {
    RC_TAG("an opening line deleted");
    std::vector<std::string> cut = lines;
    const size_t gone =
        header < lines.size() && (footer == lines.size() || Draw(2) == 0) ? header : footer;
    cut.erase(cut.begin() + static_cast<long>(gone));
    const std::string text = Text(cut);
    RC_ASSERT(RemoveScheme(text, "").status == EngineStatus::BlockNotOpened);
    RC_ASSERT(InsertScheme(text, &scheme, keys).status == EngineStatus::BlockNotOpened);
    return;
  }
  // The labels and numbers the blocks define, as the blocks write them.
  DefinedNames names;
  bool inBlock = false;
  for (const std::string& line : lines) {
    const std::string_view marker = vb::code::Trim(line);
    if (marker == kHeaderOpen || marker == kFooterOpen) inBlock = true;
    if (inBlock) names.AddLine(line);
    if (marker == kHeaderClose || marker == kFooterClose) inBlock = false;
  }
  const size_t before = footer < lines.size() ? footer : header;
  if (names.Names().empty() || (before > 0 && brevanto::testing::GoesOn(lines[before - 1]))) return;
  RC_TAG("a jump to a label of the blocks");
  const std::string label = *rc::gen::elementOf(names.Names());
  std::vector<std::string> typed = lines;
  typed.insert(typed.begin() + static_cast<long>(before),
               *rc::gen::element<std::string>("    If x Then GoTo ", "    GoSub ") + label);
  const std::string text = Text(typed);
  const RemovedLines removed = RemoveScheme(text, "");
  RC_ASSERT(removed.status == EngineStatus::JumpsIntoBlock);
  RC_ASSERT(vb::EqualsNoCase(removed.detail, label));
  RC_ASSERT(removed.lines.empty());
  const InsertedText again = InsertScheme(text, &scheme, keys);
  if (again.status != EngineStatus::Rewritten) {
    // A line the jump made too long for its number, or a number past the last.
    RC_ASSERT(again.status == EngineStatus::LineTooLong ||
              again.status == EngineStatus::NumbersPastLimit);
    return;
  }
  CheckCompiles(g, again.text);
  RC_ASSERT(InsertScheme(again.text, &scheme, keys).text == again.text);
}

RC_GTEST_PROP(EngineProperties, InsertionIsIdempotentAndReversible, ()) {
  const Generated g = HandlerProcedure();
  const std::string text = Text(g.lines);
  const Record scheme = AnyScheme();
  const SchemeKeys keys{"Project1", "Module1", "Foo"};
  const LogErrorReadsErl readers;
  RC_LOG() << "procedure:\n"
           << text << "\nheader: " << scheme.Header << "\nfooter: " << scheme.Footer
           << "\nlabel: " << scheme.LabelNameError << "\n";
  // The generator writes code that compiles.
  CheckCompiles(g, text);

  RemovedLines alone = RemoveScheme(text, "", &readers);
  InsertedText once = InsertScheme(text, &scheme, keys, &readers);
  if (g.oneLine) {
    RC_TAG("one line");
    RC_ASSERT(alone.status == EngineStatus::OneLine);
    RC_ASSERT(once.status == EngineStatus::OneLine);
    return;
  }
  // Erl answers with the numbers, read by its own code or by LogError: neither engine touches a
  // procedure that has numbers of its own.
  const EngineStatus erl = g.readsErl        ? EngineStatus::ReadsErl
                           : g.callsLogError ? EngineStatus::CalleeReadsErl
                                             : EngineStatus::Rewritten;
  if (erl != EngineStatus::Rewritten && g.LineNumbers()) {
    RC_TAG(erl == EngineStatus::ReadsErl ? "reads Erl, numbered" : "calls LogError, numbered");
    RC_ASSERT(alone.status == erl);
    RC_ASSERT(once.status == erl);
    RC_ASSERT(once.text.empty());
    RC_ASSERT(once.detail == (erl == EngineStatus::ReadsErl ? "" : "mLog.LogError"));
    return;
  }
  if (erl != EngineStatus::Rewritten) RC_TAG("reads Erl, no numbers");
  RC_ASSERT(alone.status == EngineStatus::Rewritten);
  RC_ASSERT(RemoveScheme(JoinLines(alone.lines), "").lines == alone.lines);
  CheckAttributesStay(g, text, JoinLines(alone.lines));
  // Nothing is lost: every line that is not blank comes back, and so does every blank line that
  // ends a comment.
  RC_ASSERT(alone.lines.size() == NonBlankLines(text) + g.keptBlankLines);

  // Erl read without an On Error of its own answers the caller's numbers, read in its own code or
  // in LogError, which it calls: the On Error of a handler would clear them, and the insertion
  // leaves the procedure as it is.
  if ((g.readsErl || g.callsLogError) && !testing::HoldsOnErrorStatement(g.lines)) {
    RC_TAG(g.readsErl ? "reads its callers' Erl" : "passes its callers' Erl to LogError");
    RC_ASSERT(once.status == EngineStatus::ReadsCallersErl);
    RC_ASSERT(once.detail == (g.readsErl ? "" : "mLog.LogError"));
    RC_ASSERT(once.text.empty());
    return;
  }

  RC_TAG(once.status == EngineStatus::Rewritten     ? "rewritten"
         : once.status == EngineStatus::LabelTaken  ? "label taken"
         : once.status == EngineStatus::LineTooLong ? "too long"
                                                    : "other");
  if (once.status != EngineStatus::Rewritten) {
    // A procedure is left alone only for a reason it has.
    RC_ASSERT((once.status == EngineStatus::LabelTaken && g.ownHandler) ||
              (once.status == EngineStatus::LineTooLong && g.longLine));
    RC_ASSERT(once.text.empty());
    return;
  }
  RC_LOG() << "inserted:\n" << once.text << "\n";
  const std::set<std::string> numbers = LineNumbersOf(once.text);
  if (erl != EngineStatus::Rewritten && scheme.Header.empty() && scheme.Footer.empty() &&
      !numbers.empty()) {
    // A scheme that writes neither block leaves nothing to tell its numbers from the procedure's
    // own: once Erl reads them, both engines keep them.
    RC_TAG("numbers without blocks, read by Erl");
    RC_ASSERT(InsertScheme(once.text, &scheme, keys, &readers).status == erl);
    RC_ASSERT(RemoveScheme(once.text, "", &readers).status == erl);
    return;
  }
  // Labels of every shape stay as they are, unnumbered.
  for (const std::string& label : g.labelLines) {
    const std::vector<std::string_view> lines = Lines(once.text);
    RC_ASSERT(std::find(lines.begin(), lines.end(), label) != lines.end());
  }
  InsertedText twice = InsertScheme(once.text, &scheme, keys, &readers);
  RC_ASSERT(twice.status == EngineStatus::Rewritten);
  RC_ASSERT(twice.text == once.text);
  RC_ASSERT(RemoveScheme(once.text, "", &readers).lines == alone.lines);
  CheckAttributesStay(g, text, once.text);
  // The run's removal names the scheme's label: the procedure's own handler stays on.
  RC_ASSERT(RemoveScheme(once.text, "Foo_Err").lines == RemoveScheme(text, "Foo_Err").lines);

  // Both blocks or none, and code that still compiles.
  const size_t headers = Count(once.text, kHeaderOpen);
  RC_ASSERT(headers == Count(once.text, kHeaderClose));
  RC_ASSERT(Count(once.text, kFooterOpen) == Count(once.text, kFooterClose));
  RC_ASSERT(headers == (scheme.Header.empty() ? 0u : 1u));
  RC_ASSERT(Count(once.text, kFooterOpen) == (scheme.Footer.empty() ? 0u : 1u));
  CheckCompiles(g, once.text);
  CheckWhatThePersonDidToTheBlocks(g, once.text, scheme, keys);
}

// The frame that the removal hands on with its lines is the one they have.
RC_GTEST_PROP(EngineProperties, TheRemovalsFrameIsThatOfItsLines, ()) {
  const Generated g = HandlerProcedure();
  const std::string text = Text(g.lines);
  RC_LOG() << "procedure:\n" << text << "\n";
  RemovalViews removed;
  RemoveSchemeLines(text, "", removed);
  RC_TAG(removed.framed ? "framed" : "read anew");
  if (!removed.framed) return;
  ProcedureShape read;
  ReadProcedure(removed.lines, read);
  RC_ASSERT(removed.shape.fault == read.fault);
  RC_ASSERT(removed.shape.declaration == read.declaration);
  RC_ASSERT(removed.shape.headerAfter == read.headerAfter);
  RC_ASSERT(removed.shape.endLine == read.endLine);
  RC_ASSERT(removed.shape.roles == read.roles);
  RC_ASSERT(removed.shape.carries == read.carries);
}

}  // namespace
}  // namespace brevanto::errorschemes
