#pragma once
// Error-handler schemes as the engines use them: the cache of the scheme table and its lookup
// by name, the texts the system writes into the user's code and finds there again (the marker
// line and the header and footer blocks), and the member-type word of a procedure.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "core/code/mfunctions_code.h"
#include "errorschemes/code_lines.h"
#include "errorschemes/dekode_keyword.h"
#include "platform/vb/variant.h"

namespace brevanto::mInsertErrorHandlerCode {

// One scheme row, fields in the order of the table's columns.
struct ErrorHandlerScheme {
  std::string NameError;       // the scheme name, the key
  std::string Header;          // stored header template (RTF), "" for Null
  std::string Footer;          // stored footer template (RTF), "" for Null
  bool InsertLine = false;     // number the statement lines
  int32_t BaseNumber = 0;      // first line number
  int32_t Step = 0;            // increment between line numbers
  bool ChangeError = false;    // rewrite "On Error GoTo 0" into a jump to the error label
  std::string LabelNameError;  // template of the error label, "" for Null
};

// The index that means "no scheme of that name is cached".
inline constexpr int32_t kSchemeNotCached = 9999;

// The cache of the scheme table, in table order from 0; empty until the first load.
extern std::vector<ErrorHandlerScheme> mRecord_ErrorHandlerScheme;

// Reloads the cache from the personal database, so that edits made in the scheme editor take
// effect on the next run. A failure is reported through the error service and leaves the cache
// as far as it was filled.
void Init_mRecord_ErrorHandlerScheme();
// Fills the cache from a table read as the scheme table class gives it: Null or Empty for no
// rows, else rows of the eight columns. Rows without a name are no schemes and are left out.
void LoadSchemeCache(const vb::Variant& table);

// The index of the first cached scheme with that name, compared without regard to case;
// kSchemeNotCached when there is none. The empty name is never a scheme.
int32_t ReturnIndexErrorHandlerScheme(std::string_view name);
// The cached scheme of that name, nullptr when there is none; valid until the next load.
const ErrorHandlerScheme* FindScheme(std::string_view name);

// The header block (and the footer block) of one procedure from a stored template: the two
// marker lines indented by `indent`, the template's plain text with its placeholders expanded
// between them, each line ended by CR LF; a single CR LF when the template's plain text is empty.
std::string ReturnHeader(std::string_view header, std::string_view indent,
                         std::string_view projectName, std::string_view componentName,
                         std::string_view memberName, std::string_view memberType);
std::string ReturnFooter(std::string_view footer, std::string_view indent,
                         std::string_view projectName, std::string_view componentName,
                         std::string_view memberName, std::string_view memberType);

// The plain text of a stored template, as a rich-text box shows it (paragraphs separated by
// CR LF), through `PreviewRichTextBox` when one is lent.
std::string TemplatePlainText(std::string_view storedTemplate);

// "Sub", "Function", "Property" or "" for a procedure text that starts at its declaration.
std::string GetMemberType(std::string_view procedureText);

}  // namespace brevanto::mInsertErrorHandlerCode

namespace brevanto::errorschemes {

// The marker line: this prefix followed directly by the scheme name, at column 1.
inline constexpr std::string_view kMarkerPrefix = mFunctions::kErrMarker;
// The scheme name that leaves a procedure or module alone (compared with regard to case).
inline constexpr std::string_view kSkipScheme = "Skip";

inline constexpr std::string_view kHeaderOpen = "'<errHeader>";
inline constexpr std::string_view kHeaderClose = "'</errHeader>";
inline constexpr std::string_view kFooterOpen = "'<errFooter>";
inline constexpr std::string_view kFooterClose = "'</errFooter>";

// "'errMarker: " followed by the scheme name.
std::string MarkerLine(std::string_view schemeName);
// The reading rule of marker lines: the line trimmed of blanks is a marker when its first 12
// characters equal the prefix without regard to case; the name is the trimmed rest.
bool ReadMarkerLine(std::string_view line, std::string* schemeName = nullptr);
// True for the name "Skip" exactly.
bool IsSkip(std::string_view schemeName) noexcept;

// The header or footer block of a stored template, its placeholders expanded; the engines'
// own form of ReturnHeader and ReturnFooter.
std::string TemplateBlock(std::string_view storedTemplate, std::string_view indent,
                          std::string_view projectName, std::string_view componentName,
                          std::string_view memberName, std::string_view memberType,
                          std::string_view open, std::string_view close,
                          std::string_view controlName = {});
// The header or footer block a procedure's text holds already, from its opening to its closing
// marker line and the line break after it, when it is the block TemplateBlock writes for the same
// template, indent and names but for the values that change from one insertion to the next (the
// date, the time, the computer's and the user's names), so that a second insertion can leave it as
// it stands. Empty otherwise, and for a template without such values, whose block comes out the
// same every time.
std::string_view WrittenBlock(std::string_view text, std::string_view storedTemplate,
                              std::string_view indent, std::string_view projectName,
                              std::string_view componentName, std::string_view memberName,
                              std::string_view memberType, std::string_view open,
                              std::string_view close, std::string_view controlName = {});
// The engines' own form of GetMemberType.
std::string MemberTypeOf(std::string_view procedureText);

// The header or footer block around a template's plain text (placeholders already expanded).
std::string SchemeBlock(std::string_view plainText, std::string_view expandedText,
                        std::string_view indent, std::string_view open, std::string_view close);

// A scheme's header and footer blocks and its error label as the procedures of one module get
// them: the stored templates are converted, and the placeholders that are the same over the
// module expanded, once. Each is what TemplateBlock and ExpandPlaceholders give.
class PreparedScheme {
 public:
  // Prepares the scheme for the procedures of a module, unless it stands prepared for the same
  // templates, indent and names since the schemes were last loaded.
  void Prepare(const mInsertErrorHandlerCode::ErrorHandlerScheme& scheme, std::string_view indent,
               std::string_view projectName, std::string_view componentName);

  // The blocks of one procedure, written over `block`; `controlName` is that of the control whose
  // event procedure it is, "" for any other.
  void Header(std::string_view memberName, std::string_view memberType, std::string& block,
              std::string_view controlName = {}) const {
    mHeader.For(memberName, memberType, controlName, block);
  }
  void Footer(std::string_view memberName, std::string_view memberType, std::string& block,
              std::string_view controlName = {}) const {
    mFooter.For(memberName, memberType, controlName, block);
  }
  // The labels and line numbers that the blocks of one procedure define, added to `names` in
  // order, and whether a line of theirs is longer than the IDE holds: as DefinedNames::AddText and
  // a count of each line's characters give them.
  bool ReadBlocks(std::string_view header, std::string_view footer, std::string_view memberName,
                  std::string_view memberType, DefinedNames& names) const {
    const bool headerTooLong = mHeader.Read(header, memberName, memberType, names);
    const bool footerTooLong = mFooter.Read(footer, memberName, memberType, names);
    return headerTooLong || footerTooLong;
  }

  // The label "On Error GoTo 0" is to jump to, "" when the scheme rewrites none.
  std::string Label(std::string_view memberName, std::string_view memberType,
                    std::string_view controlName = {}) const {
    return mHasLabel ? mLabel.Expand(memberName, memberType, controlName) : std::string();
  }

 private:
  // A line of a block as every procedure has it, where the member's name and kind bring no line
  // break, ":" or "{": its place in the block without them, the places of the name and kind
  // before it and in it, its characters without them, and whether it can define a name at all
  // (it holds a ":", or it may begin with a digit).
  struct Line {
    size_t begin;
    size_t end;
    uint32_t namesBefore;
    uint32_t typesBefore;
    uint32_t names;
    uint32_t types;
    size_t characters;
    bool mayDefine;
  };
  struct Block {
    std::string_view open;
    std::string_view close;
    std::string opening;  // the indented opening marker line, with its line break
    std::string closing;  // the line break after the text, and the indented closing marker line
    bool empty = true;
    MemberTemplate text;
    bool laidOut = false;  // the lines below hold
    std::vector<Line> lines;

    void For(std::string_view memberName, std::string_view memberType, std::string_view controlName,
             std::string& block) const;
    void LayOut();
    // The names the block (as For wrote it) defines, added to `names`; true when a line is too
    // long.
    bool Read(std::string_view block, std::string_view memberName, std::string_view memberType,
              DefinedNames& names) const;
  };
  // What the scheme stands prepared from.
  uint64_t mLoad = 0;
  std::string mStoredHeader;
  std::string mStoredFooter;
  std::string mStoredLabel;
  bool mChangeError = false;
  std::string mIndent;
  std::string mProjectName;
  std::string mComponentName;

  Block mHeader{kHeaderOpen, kHeaderClose, {}, {}, true, {}, false, {}};
  Block mFooter{kFooterOpen, kFooterClose, {}, {}, true, {}, false, {}};
  bool mHasLabel = false;
  MemberTemplate mLabel;
};

}  // namespace brevanto::errorschemes
