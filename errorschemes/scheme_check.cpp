#include "errorschemes/scheme_check.h"

#include <string_view>
#include <vector>

#include "errorschemes/code_lines.h"
#include "errorschemes/dekode_keyword.h"
#include "errorschemes/insertion_engine.h"
#include "platform/vb/code_reader.h"
#include "platform/vb/code_shape.h"

namespace brevanto::errorschemes {

namespace {

namespace code = vb::code;

constexpr std::string_view kPlaceholders =
    "{ProjectName}, {ComponentName}, {MemberName}, {MemberType}, {ControlName}, {ComputerName}, "
    "{UserName}, {Date} and {Time}";
constexpr std::string_view kControlName = "{ControlName}";

// A procedure of each situation, as the check writes the scheme into it: its names, its
// declaration, and a body whose "On Error GoTo 0" the label rewrite takes.
struct Sample {
  const char* componentName;
  const char* memberName;
  const char* memberType;
  const char* controlName;
  const char* text;
  const char* shown;  // the procedures of the situation, in the message
};
const Sample& SampleOf(SchemeSituation situation) {
  static const Sample kSamples[] = {
      {"Module1", "Example", "Sub", "",
       "Public Sub Example()\r\n    On Error GoTo 0\r\n    DoEvents\r\nEnd Sub", "a Sub"},
      {"Module1", "Example", "Function", "",
       "Public Function Example() As Variant\r\n    On Error GoTo 0\r\n    DoEvents\r\n"
       "End Function",
       "a Function"},
      {"Module1", "Example", "Property", "",
       "Public Property Get Example() As Variant\r\n    On Error GoTo 0\r\n    DoEvents\r\n"
       "End Property",
       "a Property"},
      {"Form1", "Command1_Click", "Sub", "Command1",
       "Private Sub Command1_Click()\r\n    On Error GoTo 0\r\n    DoEvents\r\nEnd Sub",
       "the event procedure of a control"},
  };
  return kSamples[static_cast<size_t>(situation)];
}

// The first "{...}" that stands in the code of the expanded text (outside its strings and
// comments), where VB reads no brace; "" when there is none.
std::string BraceInCode(std::string_view expanded) {
  std::vector<std::string_view> lines;
  code::SplitLines(expanded, lines);
  LineRoles roles;
  ReadLineRoles(lines, roles);
  for (size_t i = 0; i < lines.size(); ++i) {
    const std::string_view line = lines[i];
    if (roles.roles[i] == LineRole::kContinuesComment || line.find('{') == std::string_view::npos)
      continue;
    code::Scanner scanner(line, roles.carries[i]);
    for (code::Token t; scanner.Next(t) && t.kind != code::TokenKind::Comment;) {
      if (t.text != "{") continue;
      const size_t close = line.find('}', t.pos);
      return std::string(
          line.substr(t.pos, close == std::string_view::npos ? 1 : close + 1 - t.pos));
    }
  }
  return {};
}

// Where each line of the inserted text stands: in the header block, in the footer block, or in
// the procedure's own lines.
enum class Place : uint8_t { kOwn, kHeader, kFooter };
std::vector<Place> PlacesOf(const std::vector<std::string_view>& lines) {
  std::vector<Place> places;
  Place inside = Place::kOwn;
  for (std::string_view line : lines) {
    const std::string_view marker = code::Trim(line);
    if (marker == kHeaderOpen) inside = Place::kHeader;
    if (marker == kFooterOpen) inside = Place::kFooter;
    places.push_back(inside);
    if (marker == kHeaderClose || marker == kFooterClose) inside = Place::kOwn;
  }
  return places;
}

// The problem as the person reads it: each "line N" of the inserted text named by the part of the
// procedure it stands in; `blamed` gets the part the problem lies in, the first block it names
// when it stands in the procedure's own lines.
std::string Described(const code::ShapeProblem& problem, const std::vector<Place>& places,
                      Place& blamed) {
  auto placeOf = [&](size_t line) {
    return line >= 1 && line <= places.size() ? places[line - 1] : Place::kOwn;
  };
  blamed = placeOf(static_cast<size_t>(problem.line));
  std::string described;
  const std::string& what = problem.what;
  constexpr std::string_view kLine = "line ";
  size_t copied = 0;
  for (size_t at = what.find(kLine); at != std::string::npos; at = what.find(kLine, at + 1)) {
    size_t end = at + kLine.size();
    size_t number = 0;
    while (end < what.size() && code::IsDigit(what[end]))
      number = number * 10 + (what[end++] - '0');
    if (end == at + kLine.size()) continue;
    const Place place = placeOf(number);
    if (blamed == Place::kOwn) blamed = place;
    // "first on line 3": first in the header.
    constexpr std::string_view kOn = "on ";
    const bool on = at >= kOn.size() && std::string_view(what).substr(at - kOn.size(), 3) == kOn;
    described.append(what, copied, at - copied - (on ? kOn.size() : 0));
    if (on) described += "in ";
    described += place == Place::kHeader   ? "the header"
                 : place == Place::kFooter ? "the footer"
                 : number == 1             ? "the declaration"
                                           : "the procedure's own line";
    copied = end;
  }
  return described.append(what, copied);
}

// Whether the scheme's texts hold "{ControlName}", which is empty outside the event procedure of
// a control.
bool NamesTheControl(std::string_view header, std::string_view footer, std::string_view label) {
  for (std::string_view text : {header, footer, label}) {
    if (text.find(kControlName) != std::string_view::npos) return true;
  }
  return false;
}

}  // namespace

SchemeSituation SituationOf(std::string_view memberType, bool controlEvent) {
  if (memberType == "Function") return SchemeSituation::kFunction;
  if (memberType == "Property") return SchemeSituation::kProperty;
  return controlEvent ? SchemeSituation::kControlEvent : SchemeSituation::kSub;
}

std::string SchemeFault(const mInsertErrorHandlerCode::ErrorHandlerScheme& scheme,
                        SchemeSituation situation, std::string_view otherwise) {
  const Sample& sample = SampleOf(situation);
  auto expanded = [&](std::string_view text) {
    return ExpandPlaceholders(text, "Project1", sample.componentName, sample.memberName,
                              sample.memberType, sample.controlName);
  };
  const std::string plainHeader = mInsertErrorHandlerCode::TemplatePlainText(scheme.Header);
  const std::string plainFooter = mInsertErrorHandlerCode::TemplatePlainText(scheme.Footer);
  const std::string header = expanded(plainHeader);
  const std::string footer = expanded(plainFooter);
  const std::string label = scheme.ChangeError ? expanded(scheme.LabelNameError) : std::string();
  const std::string nothing =
      ". Nothing was inserted: correct the scheme in the scheme editor" +
      (otherwise.empty() ? std::string() : ", or " + std::string(otherwise)) + ".";
  const std::string name = "the scheme \"" + scheme.NameError + "\"";

  const struct {
    const std::string* text;
    const char* part;
  } parts[] = {{&header, "The header of "}, {&footer, "The footer of "}};
  for (const auto& [text, part] : parts) {
    const std::string brace = BraceInCode(*text);
    if (!brace.empty()) {
      return part + name + " holds " + brace + ", which is no placeholder (they are " +
             std::string(kPlaceholders) + ")" + nothing;
    }
  }
  if (const size_t brace = label.find('{'); brace != std::string::npos) {
    const size_t close = label.find('}', brace);
    return "The label name of " + name + " holds " +
           label.substr(brace, close == std::string::npos ? 1 : close + 1 - brace) +
           ", which is no placeholder (they are " + std::string(kPlaceholders) + ")" + nothing;
  }

  // An End of the procedure in a block would end it before its own End line.
  for (const auto& [text, part] : parts) {
    std::string_view ending;
    code::LogicalLines statements(*text);
    for (std::string_view line; ending.empty() && statements.Next(line);) {
      code::ForEachStatement(code::ReadLineStart(line).statement, [&](std::string_view statement) {
        if (ending.empty() && code::ReadProcEnd(statement) != code::ProcKind::None) {
          ending = statement;
        }
      });
    }
    if (!ending.empty()) {
      return part + name + " holds " + std::string(ending) +
             ", which would end the procedure before its own End line" + nothing;
    }
  }

  // What the insertion writes into a procedure of the situation, read as the compiler reads it.
  std::string shown = sample.shown;
  if (situation != SchemeSituation::kControlEvent &&
      NamesTheControl(plainHeader, plainFooter, scheme.ChangeError ? scheme.LabelNameError : "")) {
    shown +=
        ", where {ControlName} is empty (only the event procedure of a control has a control's "
        "name)";
  }
  const InsertedText inserted =
      InsertScheme(sample.text, &scheme,
                   {"Project1", sample.componentName, sample.memberName, sample.controlName});
  switch (inserted.status) {
    case EngineStatus::Rewritten:
      break;
    case EngineStatus::NumbersPastLimit:
      return "The scheme \"" + scheme.NameError + "\" numbers its lines from " +
             std::to_string(scheme.BaseNumber) + ", past 65,529, the last line number VB6 takes" +
             nothing;
    case EngineStatus::LineTooLong:
      return "A line of the header or footer of " + name + " is longer than the 1,023 characters " +
             "a line may have in " + shown + nothing;
    default:
      return {};
  }
  std::vector<std::string_view> lines;
  code::SplitLines(inserted.text, lines);
  const std::vector<code::ShapeProblem> problems =
      code::ShapeProblems(inserted.text, code::Reads::kProcedures);
  if (problems.empty()) return {};
  Place blamed = Place::kOwn;
  const std::string what = Described(problems.front(), PlacesOf(lines), blamed);
  const char* part = blamed == Place::kHeader   ? "The header of "
                     : blamed == Place::kFooter ? "The footer of "
                                                : "The header and footer of ";
  return part + name + " cannot compile in " + shown + ": " + what + nothing;
}

}  // namespace brevanto::errorschemes
