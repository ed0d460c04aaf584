#include "errorschemes/scheme_records.h"

#include <memory>
#include <unordered_map>

#include "core/code/mfunctions_code.h"
#include "core/errors/traced.h"
#include "errorschemes/code_lines.h"
#include "errorschemes/dekode_keyword.h"
#include "errorschemes/engine_variables.h"
#include "platform/forms/richtextbox.h"
#include "platform/forms/rtf.h"
#include "platform/vb/error.h"
#include "platform/vb/strings.h"
#include "storage/sql_error_handler.h"

namespace brevanto::mInsertErrorHandlerCode {

std::vector<ErrorHandlerScheme> mRecord_ErrorHandlerScheme;

namespace {

// Plain texts of the templates already converted, by stored template. A run converts the same
// two templates for every procedure; the cache is emptied whenever the schemes are reloaded.
// Looked up by the stored text itself, without a copy of it.
struct TextHash {
  using is_transparent = void;
  size_t operator()(std::string_view text) const noexcept {
    return std::hash<std::string_view>{}(text);
  }
};
using PlainTextCache = std::unordered_map<std::string, std::string, TextHash, std::equal_to<>>;
PlainTextCache& PlainTexts() {
  static PlainTextCache texts;
  return texts;
}
constexpr size_t kMaxPlainTexts = 64;

// Counts the loads of the cache, so that what was prepared from an earlier load is not taken for
// the schemes of this one.
uint64_t gSchemeLoads = 1;

std::string TextOf(const vb::Variant& v) {
  return v.IsNull() ? std::string() : v.ToString();
}
bool BooleanOf(const vb::Variant& v) {
  return v.IsNull() ? false : v.ToBoolean();
}
int32_t LongOf(const vb::Variant& v) {
  return v.IsNull() ? 0 : v.ToLong();
}

}  // namespace

void Init_mRecord_ErrorHandlerScheme() {
  std::unique_ptr<CSQLErrorHandler> schemes;
  vb::Variant table;
  TracedProc proc("mInsertErrorHandlerCode", "Init_mRecord_ErrorHandlerScheme");
  proc.Run({
      [&] { schemes = std::make_unique<CSQLErrorHandler>(); },
      [&] {
        if (!schemes) vb::Raise(vb::err::kObjectVariableNotSet);
        table = schemes->GetTable();
      },
      [&] { LoadSchemeCache(table); },
      [&] { schemes.reset(); },
  });
}

void LoadSchemeCache(const vb::Variant& table) {
  mRecord_ErrorHandlerScheme.clear();
  PlainTexts().clear();
  ++gSchemeLoads;
  if (!table.IsArray()) return;
  const vb::Array& rows = table.GetArray();
  if (rows.Dimensions() != 2) return;
  mRecord_ErrorHandlerScheme.reserve(static_cast<size_t>(rows.Extent(1)));
  const int32_t c0 = rows.LBound(2);
  for (int32_t r = rows.LBound(1); r <= rows.UBound(1); ++r) {
    // The table class packs the named rows first and leaves the rest empty; an empty name is
    // no scheme, and looking up "" must not find one.
    const vb::Variant& name = rows(r, c0);
    if (name.IsNull() || name.IsEmpty() || name.ToString().empty()) continue;
    ErrorHandlerScheme s;
    s.NameError = name.ToString();
    s.Header = TextOf(rows(r, c0 + 1));
    s.Footer = TextOf(rows(r, c0 + 2));
    s.InsertLine = BooleanOf(rows(r, c0 + 3));
    s.BaseNumber = LongOf(rows(r, c0 + 4));
    s.Step = LongOf(rows(r, c0 + 5));
    s.ChangeError = BooleanOf(rows(r, c0 + 6));
    s.LabelNameError = TextOf(rows(r, c0 + 7));
    mRecord_ErrorHandlerScheme.push_back(std::move(s));
  }
}

int32_t ReturnIndexErrorHandlerScheme(std::string_view name) {
  if (name.empty()) return kSchemeNotCached;
  for (size_t i = 0; i < mRecord_ErrorHandlerScheme.size(); ++i) {
    if (vb::EqualsNoCase(mRecord_ErrorHandlerScheme[i].NameError, name)) {
      return static_cast<int32_t>(i);
    }
  }
  return kSchemeNotCached;
}

const ErrorHandlerScheme* FindScheme(std::string_view name) {
  int32_t index = ReturnIndexErrorHandlerScheme(name);
  return index == kSchemeNotCached ? nullptr
                                   : &mRecord_ErrorHandlerScheme[static_cast<size_t>(index)];
}

namespace {

// The plain text of a stored template, valid until the next template is converted.
const std::string& CachedPlainText(std::string_view storedTemplate) {
  static const std::string kNone;
  if (storedTemplate.empty()) return kNone;
  auto& texts = PlainTexts();
  if (auto it = texts.find(storedTemplate); it != texts.end()) return it->second;

  std::string plain;
  if (PreviewRichTextBox != nullptr) {
    PreviewRichTextBox->SetTextRTF(std::string(storedTemplate));
    plain = PreviewRichTextBox->Text();
  } else {
    forms::rtf::Document doc = forms::rtf::Parse(storedTemplate);
    // A rich-text box shows every lone CR or LF as a paragraph break.
    std::u32string chars;
    chars.reserve(doc.text.size());
    for (size_t i = 0; i < doc.text.size(); ++i) {
      char32_t c = doc.text[i];
      if (c == U'\r' && i + 1 < doc.text.size() && doc.text[i + 1] == U'\n') {
        chars += U"\r\n";
        ++i;
      } else if (c == U'\r' || c == U'\n') {
        chars += U"\r\n";
      } else {
        chars += c;
      }
    }
    plain = forms::rtf::ToUtf8(chars);
  }
  if (texts.size() >= kMaxPlainTexts) texts.clear();
  return texts.emplace(std::string(storedTemplate), std::move(plain)).first->second;
}

}  // namespace

std::string TemplatePlainText(std::string_view storedTemplate) {
  return CachedPlainText(storedTemplate);
}

std::string ReturnHeader(std::string_view header, std::string_view indent,
                         std::string_view projectName, std::string_view componentName,
                         std::string_view memberName, std::string_view memberType) {
  std::string block;
  TracedProc proc("mInsertErrorHandlerCode", "ReturnHeader");
  proc.Run([&] {
    block = errorschemes::TemplateBlock(header, indent, projectName, componentName, memberName,
                                        memberType, errorschemes::kHeaderOpen,
                                        errorschemes::kHeaderClose);
  });
  return block;
}

std::string ReturnFooter(std::string_view footer, std::string_view indent,
                         std::string_view projectName, std::string_view componentName,
                         std::string_view memberName, std::string_view memberType) {
  std::string block;
  TracedProc proc("mInsertErrorHandlerCode", "ReturnFooter");
  proc.Run([&] {
    block = errorschemes::TemplateBlock(footer, indent, projectName, componentName, memberName,
                                        memberType, errorschemes::kFooterOpen,
                                        errorschemes::kFooterClose);
  });
  return block;
}

std::string GetMemberType(std::string_view procedureText) {
  std::string type;
  TracedProc proc("mInsertErrorHandlerCode", "GetMemberType");
  proc.Run([&] { type = errorschemes::MemberTypeOf(procedureText); });
  return type;
}

}  // namespace brevanto::mInsertErrorHandlerCode

namespace brevanto::errorschemes {

std::string MarkerLine(std::string_view schemeName) {
  std::string line(kMarkerPrefix);
  line.append(schemeName);
  return line;
}

bool ReadMarkerLine(std::string_view line, std::string* schemeName) {
  std::string scheme;
  if (!mFunctions::ReadMarker(line, scheme)) return false;
  if (schemeName != nullptr) *schemeName = std::move(scheme);
  return true;
}

bool IsSkip(std::string_view schemeName) noexcept {
  return schemeName == kSkipScheme;
}

std::string TemplateBlock(std::string_view storedTemplate, std::string_view indent,
                          std::string_view projectName, std::string_view componentName,
                          std::string_view memberName, std::string_view memberType,
                          std::string_view open, std::string_view close,
                          std::string_view controlName) {
  const std::string& plain = mInsertErrorHandlerCode::CachedPlainText(storedTemplate);
  std::string expanded = plain.empty() ? std::string()
                                       : ExpandPlaceholders(plain, projectName, componentName,
                                                            memberName, memberType, controlName);
  return SchemeBlock(plain, expanded, indent, open, close);
}

namespace {

// The placeholders whose values change from one insertion to the next.
constexpr std::string_view kChanging[] = {"{ComputerName}", "{UserName}", "{Date}", "{Time}"};
// What stands for such a value in a block's pattern: any characters of one line.
constexpr char kAnyValue = '\x01';

// Whether one line is the pattern's line, kAnyValue standing for any run of characters.
bool LineMatches(std::string_view line, std::string_view pattern) {
  size_t l = 0, p = 0;
  size_t star = std::string_view::npos, mark = 0;
  while (l < line.size()) {
    if (p < pattern.size() && pattern[p] == kAnyValue) {
      star = p++;
      mark = l;
    } else if (p < pattern.size() && pattern[p] == line[l]) {
      ++p;
      ++l;
    } else if (star != std::string_view::npos) {
      p = star + 1;
      l = ++mark;
    } else {
      return false;
    }
  }
  while (p < pattern.size() && pattern[p] == kAnyValue) ++p;
  return p == pattern.size();
}

// Whether the text is the pattern line by line: a value brings no line break.
bool BlockMatches(std::string_view text, std::string_view pattern) {
  vb::code::PhysicalLines lines(text);
  vb::code::PhysicalLines patternLines(pattern);
  std::string_view line, patternLine;
  for (;;) {
    const bool more = lines.Next(line);
    if (more != patternLines.Next(patternLine)) return false;
    if (!more) return true;
    if (!LineMatches(line, patternLine)) return false;
  }
}

// The region from the first line that is `open` to the next that is `close`, with the line break
// after it; empty when the text has none.
std::string_view Region(std::string_view text, std::string_view open, std::string_view close) {
  vb::code::PhysicalLines lines(text);
  std::string_view line;
  size_t begin = std::string_view::npos;
  while (lines.Next(line)) {
    const std::string_view marker = vb::code::Trim(line);
    if (begin == std::string_view::npos) {
      if (vb::EqualsNoCase(marker, open)) begin = static_cast<size_t>(line.data() - text.data());
    } else if (vb::EqualsNoCase(marker, close)) {
      if (!lines.HadBreak()) return {};
      const size_t end = static_cast<size_t>(line.data() - text.data()) + line.size() + 2;
      return text.substr(begin, end - begin);
    }
  }
  return {};
}

}  // namespace

std::string_view WrittenBlock(std::string_view text, std::string_view storedTemplate,
                              std::string_view indent, std::string_view projectName,
                              std::string_view componentName, std::string_view memberName,
                              std::string_view memberType, std::string_view open,
                              std::string_view close, std::string_view controlName) {
  const std::string& plain = mInsertErrorHandlerCode::CachedPlainText(storedTemplate);
  if (plain.find('{') == std::string::npos) return {};
  std::string pattern = plain;
  bool changing = false;
  for (std::string_view placeholder : kChanging) {
    for (size_t at = pattern.find(placeholder); at != std::string::npos;
         at = pattern.find(placeholder, at + 1)) {
      pattern.replace(at, placeholder.size(), 1, kAnyValue);
      changing = true;
    }
  }
  if (!changing) return {};
  const std::string_view written = Region(text, open, close);
  if (written.empty()) return {};
  const std::string expanded =
      ExpandPlaceholders(pattern, projectName, componentName, memberName, memberType, controlName);
  return BlockMatches(written, SchemeBlock(plain, expanded, indent, open, close))
             ? written
             : std::string_view();
}

std::string MemberTypeOf(std::string_view procedureText) {
  // The declaration's own keywords tell the kind: a word further on in the line (a parameter
  // "lpFunction", a comment that mentions "Property") tells nothing.
  vb::code::LogicalLines lines(procedureText);
  std::string_view declaration;
  if (!lines.Next(declaration)) return {};
  return std::string(MemberTypeWord(declaration));
}

std::string SchemeBlock(std::string_view plainText, std::string_view expandedText,
                        std::string_view indent, std::string_view open, std::string_view close) {
  if (plainText.empty()) return std::string(vb::code::kCrLf);
  std::string block;
  block.reserve(2 * indent.size() + open.size() + close.size() + expandedText.size() + 6);
  block.append(indent).append(open).append(vb::code::kCrLf);
  block.append(expandedText).append(vb::code::kCrLf);
  block.append(indent).append(close).append(vb::code::kCrLf);
  return block;
}

void PreparedScheme::Prepare(const mInsertErrorHandlerCode::ErrorHandlerScheme& scheme,
                             std::string_view indent, std::string_view projectName,
                             std::string_view componentName) {
  const uint64_t load = mInsertErrorHandlerCode::gSchemeLoads;
  if (mLoad == load && mStoredHeader == scheme.Header && mStoredFooter == scheme.Footer &&
      mStoredLabel == scheme.LabelNameError && mChangeError == scheme.ChangeError &&
      mIndent == indent && mProjectName == projectName && mComponentName == componentName) {
    return;
  }
  mLoad = load;
  mStoredHeader = scheme.Header;
  mStoredFooter = scheme.Footer;
  mStoredLabel = scheme.LabelNameError;
  mChangeError = scheme.ChangeError;
  mIndent = indent;
  mProjectName = projectName;
  mComponentName = componentName;
  for (auto [block, stored] : {std::pair{&mHeader, &mStoredHeader}, {&mFooter, &mStoredFooter}}) {
    const std::string& plain = mInsertErrorHandlerCode::CachedPlainText(*stored);
    block->opening.assign(indent).append(block->open).append(vb::code::kCrLf);
    block->closing.assign(vb::code::kCrLf)
        .append(indent)
        .append(block->close)
        .append(vb::code::kCrLf);
    block->empty = plain.empty();
    block->text = MemberTemplate(plain, projectName, componentName);
    block->LayOut();
  }
  mHasLabel = scheme.ChangeError && !scheme.LabelNameError.empty();
  mLabel = mHasLabel ? MemberTemplate(scheme.LabelNameError, projectName, componentName)
                     : MemberTemplate();
}

namespace {

// A name or kind that cannot change the lines of a block: it brings no line break, no ":" that
// could make a label and no "{" that the template would take for a placeholder.
bool KeepsTheLines(std::string_view value) {
  for (char c : value) {
    if (c == '\r' || c == '\n' || c == ':' || c == '{') return false;
  }
  return true;
}

}  // namespace

void PreparedScheme::Block::LayOut() {
  lines.clear();
  laidOut = false;
  if (!empty && !text.Fills()) return;
  // The block as For writes it, without the member's name and kind; `places` holds where they
  // go, in order.
  std::string skeleton;
  std::vector<std::pair<size_t, bool>> places;
  if (empty) {
    skeleton = vb::code::kCrLf;
  } else {
    skeleton.append(opening);
    const size_t at = skeleton.size();
    text.ForEachPlace([&](size_t place, bool name) { places.emplace_back(at + place, name); });
    skeleton.append(text.Fixed()).append(closing);
  }
  for (const auto& [place, name] : places) {
    // A name between the CR and the LF of a line break would split it in two.
    if (place > 0 && skeleton[place - 1] == '\r' && skeleton[place] == '\n') return;
  }
  vb::code::PhysicalLines reader(skeleton);
  std::string_view line;
  size_t next = 0;  // the first place not before the line
  uint32_t namesBefore = 0;
  uint32_t typesBefore = 0;
  while (reader.Next(line)) {
    Line l{};
    l.begin = static_cast<size_t>(line.data() - skeleton.data());
    l.end = l.begin + line.size();
    l.namesBefore = namesBefore;
    l.typesBefore = typesBefore;
    l.characters = LineCharacters(line);
    l.mayDefine = line.find(':') != std::string_view::npos;
    // The first character that is no blank decides whether the line may begin with a number;
    // where a name or kind comes first, it may.
    size_t first = 0;
    while (first < line.size() && vb::code::IsBlank(line[first])) ++first;
    l.mayDefine = l.mayDefine || (first < line.size() && vb::code::IsDigit(line[first]));
    for (; next < places.size() && places[next].first <= l.end; ++next) {
      const auto& [place, name] = places[next];
      if (place - l.begin <= first) l.mayDefine = true;
      (name ? l.names : l.types) += 1;
    }
    namesBefore += l.names;
    typesBefore += l.types;
    lines.push_back(l);
  }
  laidOut = true;
}

bool PreparedScheme::Block::Read(std::string_view block, std::string_view memberName,
                                 std::string_view memberType, DefinedNames& names) const {
  constexpr size_t kLongest = vb::code::kMaxLineLength;
  if (!laidOut || !KeepsTheLines(memberName) || !KeepsTheLines(memberType)) {
    names.AddText(block);
    bool tooLong = false;
    vb::code::PhysicalLines reader(block);
    std::string_view line;
    while (reader.Next(line)) tooLong = tooLong || LineCharacters(line) > kLongest;
    return tooLong;
  }
  const size_t nameCharacters = LineCharacters(memberName);
  const size_t typeCharacters = LineCharacters(memberType);
  bool tooLong = false;
  for (const Line& l : lines) {
    tooLong =
        tooLong || l.characters + l.names * nameCharacters + l.types * typeCharacters > kLongest;
    if (!l.mayDefine) continue;
    const size_t begin =
        l.begin + l.namesBefore * memberName.size() + l.typesBefore * memberType.size();
    const size_t end = l.end + (l.namesBefore + l.names) * memberName.size() +
                       (l.typesBefore + l.types) * memberType.size();
    names.AddLine(block.substr(begin, end - begin));
  }
  return tooLong;
}

void PreparedScheme::Block::For(std::string_view memberName, std::string_view memberType,
                                std::string_view controlName, std::string& block) const {
  if (empty) {
    block.assign(vb::code::kCrLf);
    return;
  }
  block.assign(opening);
  text.AppendTo(block, memberName, memberType, controlName);
  block.append(closing);
}

}  // namespace brevanto::errorschemes
