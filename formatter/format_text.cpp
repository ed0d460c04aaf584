// The formatter module's procedures over its module state, as the formatting run and the
// dialog call them.

#include <memory>

#include "core/errors/traced.h"
#include "core/os/moptions_vba.h"
#include "formatter/format_ahead.h"
#include "formatter/format_options.h"
#include "formatter/text_formatter.h"
#include "platform/vb/variant.h"
#include "platform/vbide/code_module.h"
#include "storage/sql_types.h"

namespace brevanto::mFormatText {
namespace {

// Each call builds a fresh TextFormatter from the current Options, keyword records and tab width,
// so option changes made between calls apply to the next one.
TextFormatter ModuleFormatter() {
  return TextFormatter(Options, mRecord_FormatText, FormatterTabWidth());
}

}  // namespace

// The editor's tab width, with any value below 1 replaced by 4; for example, a stored width of 0
// gives 4.
int32_t FormatterTabWidth() {
  int32_t width = mOptionsVBA::GetVBEEditorTabWidth();
  return width < 1 ? 4 : width;
}

void Init_mRecord_FormatText() {
  std::unique_ptr<CSQLFormating> reader;
  vb::Variant table;
  TracedProc proc("mFormatText", "Init_mRecord_FormatText");
  proc.Run({
      [&] { reader = std::make_unique<CSQLFormating>(); },
      [&] {
        // The first step can leave reader null, and then the table stays an empty Variant.
        if (reader) table = reader->GetTable();
      },
      // An empty table, or one that could not be read, leaves no keyword with a rule.
      [&] { LoadRecordFormatText(table); },
  });
}

bool ReturnBeforeAfter(std::string_view keyword, int32_t& before, int32_t& after) {
  bool found = false;
  // Both counts are zeroed before the lookup, so a caller sees 0 and 0 whenever the lookup finds
  // nothing or is abandoned.
  before = after = 0;
  TracedProc proc("mFormatText", "ReturnBeforeAfter");
  proc.Run([&] {
    found = LookUpBeforeAfter(mRecord_FormatText, Options.chkInsertBlank, keyword, before, after);
  });
  return found;
}

std::string FormatTextComponent(std::string_view code, bool markerAbove) {
  std::string result;
  TracedProc proc("mFormatText", "FormatTextComponent");
  proc.Run([&] {
    // The formatter receives the module's marker fields and can overwrite them; the test sees
    // ErrMarkerBlankLines go from 7 to 2.
    result = ModuleFormatter().Format(code, {ErrMarkerFound, ErrMarkerBlankLines}, markerAbove);
  });
  return result;
}

std::string FormatTextComponent(const std::vector<std::string>& lines, bool markerAbove) {
  std::string code;
  size_t size = 0;
  // The reserve counts two characters for every line. The join writes no separator after the last
  // line, so {"If a Then", "b"} becomes "If a Then\r\nb".
  for (const std::string& line : lines) size += line.size() + 2;
  code.reserve(size);
  for (size_t i = 0; i < lines.size(); ++i) {
    if (i > 0) code += "\r\n";
    code += lines[i];
  }
  return FormatTextComponent(code, markerAbove);
}

std::string FormatTextComponent(const vbide::CodeModule& module, int32_t startLine, int32_t count,
                                bool markerAbove, FormatAhead* ahead) {
  std::string code;
  TracedProc proc("mFormatText", "FormatTextComponent");
  Outcome outcome = proc.Run([&] { code = module.Lines(startLine, count); });
  // A failed read returns an empty text and leaves the marker state as it was.
  if (outcome == Outcome::Abandoned) return std::string();
  // Texts are formatted ahead with no marker line above them.
  if (ahead && !markerAbove) {
    // On a hit, the marker state is copied from the stored result, so callers see what a direct
    // format would have set.
    if (auto formatted = ahead->Take(module, code, ModuleFormatter())) {
      ErrMarkerFound = formatted->markerFound;
      ErrMarkerBlankLines = formatted->markerBlankLines;
      return std::move(formatted->text);
    }
  }
  return FormatTextComponent(code, markerAbove);
}

std::string CheckTextInKey(std::string& statement, int32_t& level, int32_t& next) {
  std::string result;
  TracedProc proc("mFormatText", "CheckTextInKey");
  proc.Run([&] {
    // statement, level and next are passed by reference and are changed in place, for example
    // level 3 becoming 0.
    result = ModuleFormatter().CheckTextInKey(statement, level, next,
                                              {ErrMarkerFound, ErrMarkerBlankLines});
  });
  return result;
}

std::string RunLineWrapping(std::string_view indent, std::string_view statement) {
  std::string result;
  TracedProc proc("mFormatText", "RunLineWrapping");
  proc.Run([&] { result = ModuleFormatter().RunLineWrapping(indent, statement); });
  return result;
}

}  // namespace brevanto::mFormatText
