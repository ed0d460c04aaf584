/*
 * Turns a scenario script into a list of Actions, and turns an Action back into a short line of
 * text. ParseScenario drops a leading UTF-8 byte-order mark and runs CheckEncoding over the whole
 * text, so a script with even one bad line is refused before any of it is parsed. It then splits
 * the text with NextLine and reads each line's words with a LineReader. Outside a form's block,
 * the first word picks a row of kActions through ReadAction. After "form NAME", each line goes to
 * ReadInsideForm and is added to that Form action's formActions until "end". Every refusal is a
 * ScenarioError that carries its script line.
 */
#include "host/scenario.h"

#include <fmt/format.h>

#include <algorithm>
#include <charconv>
#include <limits>
#include <string>
#include <vector>

#include "platform/vb/codepage.h"
#include "platform/vb/nearest.h"
#include "platform/vb/strings.h"
#include "platform/vb/text.h"

namespace host {

namespace {

// Only space and tab separate words; a no-break space or any other look-alike stays inside the
// word, which is why InvisiblesIn exists.
bool IsBlank(char c) {
  return c == ' ' || c == '\t';
}

// The characters nobody sees in a word they typed, and what each is: a byte-order mark inside a
// script comes from files saved by a Windows editor and joined into one, the rest from text
// pasted from a web page or a word processor.
struct Invisible {
  std::string_view utf8;
  std::string_view code;
  std::string_view what;
};
// No entry is a prefix of another, so at most one entry matches at any position and the inner
// loop, which has no break, never has to choose between two.
constexpr Invisible kInvisibles[] = {
    {"\xEF\xBB\xBF", "U+FEFF",
     "a byte-order mark, which a Windows editor puts at the start of "
     "a file (one inside a script comes from files joined into one)"},
    {"\xC2\xA0", "U+00A0", "a no-break space"},
    {"\xC2\xAD", "U+00AD", "a soft hyphen"},
    {"\xE2\x80\x8B", "U+200B", "a zero-width space"},
    {"\xE2\x80\x8C", "U+200C", "a zero-width non-joiner"},
    {"\xE2\x80\x8D", "U+200D", "a zero-width joiner"},
    {"\xE2\x80\x8E", "U+200E", "a left-to-right mark"},
    {"\xE2\x80\x8F", "U+200F", "a right-to-left mark"},
    {"\xE2\x81\xA0", "U+2060", "a word joiner"},
};

// Why a word that is no action looks like one: the characters in it that cannot be seen, shown
// as <U+FEFF>, and what they are; empty when it holds none.
std::string InvisiblesIn(std::string_view word) {
  // `shown` is the word with each invisible character replaced by its code; `found` holds each
  // kind's description once, in the order it first appears.
  std::string shown;
  std::vector<std::string> found;
  for (size_t at = 0; at < word.size();) {
    const Invisible* hit = nullptr;
    for (const Invisible& c : kInvisibles)
      if (word.substr(at, c.utf8.size()) == c.utf8) hit = &c;
    // Any other byte is copied as it is, one byte at a time, including the bytes of visible
    // multi-byte characters.
    if (!hit) {
      shown += word[at++];
      continue;
    }
    shown += fmt::format("<{}>", hit->code);
    // The singular or plural wording counts kinds, not occurrences. For example,
    // "\xC2\xA0open\xC2\xA0" gives "<U+00A0>open<U+00A0>" and "holds a character that cannot be
    // seen (a no-break space): delete it".
    if (std::find(found.begin(), found.end(), hit->what) == found.end())
      found.emplace_back(hit->what);
    at += hit->utf8.size();
  }
  if (found.empty()) return {};
  return fmt::format(
      "\"{}\" holds {} that cannot be seen ({}): delete {} (type the word again) and run the "
      "script again",
      shown, found.size() == 1 ? "a character" : "characters", vb::Join(found, "; "),
      found.size() == 1 ? "it" : "them");
}

// The words of a line, read one at a time. `rest` always starts at the separator after the last
// word read.
class LineReader {
 public:
  // The line number is used only by Fail, for the ScenarioError it throws.
  LineReader(std::string_view text, int32_t line) : mRest(text), mLine(line) {}

  // Skips leading blanks, takes characters up to the next blank and leaves mRest starting at that
  // blank. It returns an empty view once the line is used up.
  std::string_view Word() {
    size_t start = 0;
    while (start < mRest.size() && IsBlank(mRest[start])) ++start;
    size_t end = start;
    while (end < mRest.size() && !IsBlank(mRest[end])) ++end;
    std::string_view word = mRest.substr(start, end - start);
    mRest.remove_prefix(end);
    return word;
  }

  std::string_view RequiredWord(std::string_view what, std::string_view action) {
    auto word = Word();
    if (word.empty()) Fail(fmt::format("{} needs {}", action, what));
    return word;
  }

  // Everything after the one blank that ends the previous word, exactly.
  std::string RestExact() const {
    // Because mRest starts at the blank after the last word, substr(1) drops only that one
    // separator. For example, "type   x " after "type" gives "  x ": further blanks and trailing
    // blanks are kept for type, set, cell and answer.
    if (mRest.empty()) return {};
    return std::string(mRest.substr(1));
  }

  // The rest without leading and trailing blanks.
  std::string RestTrimmed() const {
    // Reads without consuming anything, so ReadAction and ReadCode can look ahead with it before
    // they read more words.
    size_t start = 0;
    while (start < mRest.size() && IsBlank(mRest[start])) ++start;
    size_t end = mRest.size();
    while (end > start && IsBlank(mRest[end - 1])) --end;
    return std::string(mRest.substr(start, end - start));
  }

  void ExpectEnd(std::string_view action) {
    if (!RestTrimmed().empty()) {
      Fail(fmt::format("{} takes nothing more, found \"{}\"", action, RestTrimmed()));
    }
  }

  // The word is parsed as int64 so that values beyond int32 are read and then refused by the range
  // check instead of failing as an overflow. The check also refuses trailing characters ("12a"), a
  // "+" sign and anything below min. For example, "code frmMain 0" fails with "the line of code
  // must be a whole number from 1 to 2147483647, not \"0\"".
  int32_t Number(std::string_view what, std::string_view action, int64_t min, int64_t max) {
    auto word = RequiredWord(what, action);
    int64_t value = 0;
    auto [end, ec] = std::from_chars(word.data(), word.data() + word.size(), value);
    if (ec != std::errc() || end != word.data() + word.size() || value < min || value > max) {
      Fail(fmt::format("{} of {} must be a whole number from {} to {}, not \"{}\"", what, action,
                       min, max, word));
    }
    // The range check keeps every callers' max at or below kMaxInt, so the narrowing keeps the
    // value.
    return static_cast<int32_t>(value);
  }

  // [[noreturn]] lets callers stop after Fail with no return; ReadAction ends on a Fail and has no
  // return after it.
  [[noreturn]] void Fail(const std::string& reason) const { throw ScenarioError(mLine, reason); }

 private:
  std::string_view mRest;
  int32_t mLine;
};

// The upper bound of every number a script gives, matching the int32_t that Number returns.
constexpr int64_t kMaxInt = std::numeric_limits<int32_t>::max();

// The actions of a window, written between form NAME and end.
constexpr std::string_view kFormActions[] = {"set",    "choose", "check", "press", "cell",
                                             "select", "drop",   "list",  "close"};

bool IsFormAction(std::string_view keyword) {
  return std::find(std::begin(kFormActions), std::end(kFormActions), keyword) !=
         std::end(kFormActions);
}

// Called only for keywords that IsFormAction accepts. Each keyword fills `kind` plus only the
// fields it uses; every keyword except close first takes a control name.
forms::UserAction ParseFormAction(std::string_view keyword, LineReader& reader, int32_t line) {
  forms::UserAction action;
  action.line = line;
  if (keyword == "close") {
    action.kind = forms::UserAction::Kind::Close;
    reader.ExpectEnd("close");
    return action;
  }
  std::string actionName(keyword);
  action.control = std::string(reader.RequiredWord("a control", actionName));
  if (keyword == "set") {
    action.kind = forms::UserAction::Kind::Set;
    // Unlike choose, set accepts empty text, e.g. "set txtName" with nothing after it.
    action.text = reader.RestExact();
  } else if (keyword == "choose") {
    action.kind = forms::UserAction::Kind::Choose;
    action.text = reader.RestExact();
    if (action.text.empty()) reader.Fail("choose needs an item");
  } else if (keyword == "check") {
    action.kind = forms::UserAction::Kind::Check;
    auto value = reader.RequiredWord("0 or 1", "check");
    if (value != "0" && value != "1") {
      reader.Fail(fmt::format("check takes 0 or 1, not \"{}\"", value));
    }
    // The 0 or 1 of check is stored in the `row` field.
    action.row = value == "1" ? 1 : 0;
    reader.ExpectEnd("check");
  } else if (keyword == "press") {
    action.kind = forms::UserAction::Kind::Press;
    reader.ExpectEnd("press");
  } else if (keyword == "cell") {
    // Two numbers and then the exact rest: "cell fgTree 18 0 Pictures" gives row 18, column 0 and
    // text "Pictures"; the text may be empty.
    action.kind = forms::UserAction::Kind::Cell;
    action.row = reader.Number("the row", "cell", 0, kMaxInt);
    action.col = reader.Number("the column", "cell", 0, kMaxInt);
    action.text = reader.RestExact();
  } else if (keyword == "list") {
    action.kind = forms::UserAction::Kind::List;
    reader.ExpectEnd("list");
  } else if (keyword == "drop") {
    action.kind = forms::UserAction::Kind::Drop;
    action.row = reader.Number("the row", "drop", 0, kMaxInt);
    action.text = reader.RestTrimmed();
    if (action.text.empty()) reader.Fail("drop needs a file");
  } else {  // select
    action.kind = forms::UserAction::Kind::Select;
    action.row = reader.Number("the row", "select", 0, kMaxInt);
    reader.ExpectEnd("select");
  }
  return action;
}

// The actions that stand outside a form's block, each read from its words after the keyword.

void ReadOpen(LineReader& reader, Action& action) {
  // Trimmed rather than split, so a path with spaces inside it stays whole.
  action.text = reader.RestTrimmed();
  if (action.text.empty()) reader.Fail("open needs a path");
}

void ReadConnect(LineReader& reader, Action&) {
  reader.ExpectEnd("connect");
}

void ReadDisconnect(LineReader& reader, Action&) {
  reader.ExpectEnd("disconnect");
}

// The line and the column are optional and each must be at least 1. An absent one stays 0, which
// Describe takes to mean not given. "code frmMain 1 1" sets both.
void ReadCode(LineReader& reader, Action& action) {
  action.text = std::string(reader.RequiredWord("a component", "code"));
  if (!reader.RestTrimmed().empty()) {
    action.codeLine = reader.Number("the line", "code", 1, kMaxInt);
    if (!reader.RestTrimmed().empty()) {
      action.codeColumn = reader.Number("the column", "code", 1, kMaxInt);
    }
  }
  reader.ExpectEnd("code");
}

void ReadClick(LineReader& reader, Action& action) {
  action.text = reader.RestTrimmed();
  if (action.text.empty()) reader.Fail("click needs a path of captions");
}

void ReadForm(LineReader& reader, Action& action) {
  action.text = std::string(reader.RequiredWord("a form name", "form"));
  reader.ExpectEnd("form");
}

void ReadFile(LineReader& reader, Action& action) {
  action.text = reader.RestTrimmed();
  if (action.text.empty()) reader.Fail("file needs a path");
}

void ReadAnswer(LineReader& reader, Action& action) {
  // "answer " with only one blank gives empty text and is refused; "answer  Yes" keeps " Yes".
  action.text = reader.RestExact();
  if (action.text.empty()) reader.Fail("answer needs a reply");
}

void ReadWait(LineReader& reader, Action& action) {
  action.ms = static_cast<uint32_t>(reader.Number("the time in ms", "wait", 0, kMaxInt));
  reader.ExpectEnd("wait");
}

// Empty text means saving in place; otherwise the text is the folder to save into, as in "save
// Copy".
void ReadSave(LineReader& reader, Action& action) {
  action.text = reader.RestTrimmed();
}

// A close outside a form's block is the IDE's: it closes the component's code window.
void ReadCloseCode(LineReader& reader, Action& action) {
  // ReadAction sends "close" here only when a name follows it.
  action.text = std::string(reader.RequiredWord("a component", "close"));
  reader.ExpectEnd("close");
}

void ReadComponent(LineReader& reader, Action& action) {
  action.verb = std::string(reader.RequiredWord("select, add, remove or rename", "component"));
  if (action.verb != "select" && action.verb != "add" && action.verb != "remove" &&
      action.verb != "rename") {
    reader.Fail(
        fmt::format("component takes select, add, remove or rename, not \"{}\"", action.verb));
  }
  // add names a kind of component, the other verbs name an existing component, and only rename
  // takes a third word.
  const std::string what = action.verb == "add" ? "a kind" : "a component";
  action.text = std::string(reader.RequiredWord(what, "component " + action.verb));
  if (action.verb == "rename")
    action.newName = std::string(reader.RequiredWord("the new name", "component rename"));
  reader.ExpectEnd("component " + action.verb);
}

void ReadType(LineReader& reader, Action& action) {
  action.text = reader.RestExact();
  if (action.text.empty()) reader.Fail("type needs the keys");
}

void ReadExplorer(LineReader& reader, Action& action) {
  // Word rather than RequiredWord: a bare "explorer" is accepted with an empty verb, which
  // Describe prints as "explorer".
  action.verb = std::string(reader.Word());
  if (action.verb == "click" || action.verb == "dblclick" || action.verb == "rightclick") {
    action.text = reader.RestExact();
    if (action.text.empty()) reader.Fail("explorer " + action.verb + " needs the row's text");
  } else if (action.verb == "press") {
    action.text = std::string(reader.RequiredWord("a button", "explorer press"));
    reader.ExpectEnd("explorer press");
  } else if (action.verb == "close") {
    reader.ExpectEnd("explorer close");
  } else if (!action.verb.empty()) {
    reader.Fail(fmt::format(
        "explorer takes click, dblclick, rightclick, press or close, not \"{}\"", action.verb));
  }
}

// For example, "control add frmMain MSComctlLib.TreeView" gives verb "add", text "frmMain" and
// control "MSComctlLib.TreeView".
void ReadControl(LineReader& reader, Action& action) {
  action.verb = std::string(reader.RequiredWord("add or rename", "control"));
  if (action.verb != "add" && action.verb != "rename") {
    reader.Fail(fmt::format("control takes add or rename, not \"{}\"", action.verb));
  }
  const std::string what = "control " + action.verb;
  action.text = std::string(reader.RequiredWord("a form", what));
  action.control =
      std::string(reader.RequiredWord(action.verb == "add" ? "a class" : "a control", what));
  if (action.verb == "rename")
    action.newName = std::string(reader.RequiredWord("the new name", what));
  reader.ExpectEnd(what);
}

// One top-level keyword, the Kind it produces and the reader that fills the rest of the Action
// from the line.
struct ActionSyntax {
  std::string_view keyword;
  Action::Kind kind;
  void (*read)(LineReader&, Action&);
};

constexpr ActionSyntax kActions[] = {
    {"open", Action::Kind::Open, ReadOpen},
    {"connect", Action::Kind::Connect, ReadConnect},
    {"disconnect", Action::Kind::Disconnect, ReadDisconnect},
    {"code", Action::Kind::Code, ReadCode},
    {"click", Action::Kind::Click, ReadClick},
    {"form", Action::Kind::Form, ReadForm},
    {"file", Action::Kind::File, ReadFile},
    {"answer", Action::Kind::Answer, ReadAnswer},
    {"wait", Action::Kind::Wait, ReadWait},
    {"save", Action::Kind::Save, ReadSave},
    {"close", Action::Kind::Close, ReadCloseCode},
    {"component", Action::Kind::Component, ReadComponent},
    {"type", Action::Kind::Type, ReadType},
    {"explorer", Action::Kind::Explorer, ReadExplorer},
    {"control", Action::Kind::Control, ReadControl},
};

// An action outside a form's block.
Action ReadAction(std::string_view keyword, LineReader& reader, int32_t line) {
  // A form's own actions stand only in its block; "close" with a name is the IDE's.
  const bool closeCode = keyword == "close" && !reader.RestTrimmed().empty();
  // Most form actions are not in kActions, so without this check "press" outside a block would be
  // reported as an unknown action. A bare "close" is refused here, while "close NAME" goes on to
  // ReadCloseCode.
  if (IsFormAction(keyword) && !closeCode) {
    reader.Fail(fmt::format("\"{}\" belongs between form NAME and end", keyword));
  }
  if (keyword == "end") reader.Fail("end without form");
  for (const ActionSyntax& syntax : kActions) {
    if (syntax.keyword != keyword) continue;
    Action action;
    action.line = line;
    action.kind = syntax.kind;
    syntax.read(reader, action);
    return action;
  }
  // Invisible characters are checked before suggestions, so a word like "open" with a hidden mark
  // in it is explained instead of being matched to its nearest action.
  if (const std::string invisible = InvisiblesIn(keyword); !invisible.empty())
    reader.Fail("unknown action: " + invisible);
  std::vector<std::string> keywords;
  for (const ActionSyntax& syntax : kActions) keywords.emplace_back(syntax.keyword);
  // At most six suggestions. The function ends on this Fail, which never returns.
  reader.Fail(fmt::format("unknown action \"{}\"; the actions, nearest first: {}", keyword,
                          vb::Join(vb::NearestFirst(keyword, keywords, 6), ", ")));
}

// A line inside a form's block: one of the form's actions, or its end. False at the end.
bool ReadInsideForm(Action& form, std::string_view keyword, LineReader& reader, int32_t line) {
  // Anything after "end" on the same line is refused.
  if (keyword == "end") {
    reader.ExpectEnd("end");
    return false;
  }
  if (!IsFormAction(keyword)) {
    // A top-level keyword inside a block gets its own message, which names the form and its line.
    // "close" counts as a form action here even with a name after it, so "close X" fails in
    // ParseFormAction's ExpectEnd.
    const bool known = std::any_of(std::begin(kActions), std::end(kActions),
                                   [&](const ActionSyntax& s) { return s.keyword == keyword; });
    if (known) {
      reader.Fail(fmt::format("\"{}\" cannot stand between form {} (line {}) and its end", keyword,
                              form.text, form.line));
    }
    if (const std::string invisible = InvisiblesIn(keyword); !invisible.empty())
      reader.Fail(fmt::format("unknown action between form {} (line {}) and its end: {}", form.text,
                              form.line, invisible));
    // Suggests from all nine form actions plus "end", with no limit beyond the size of that list.
    std::vector<std::string> keywords(std::begin(kFormActions), std::end(kFormActions));
    keywords.emplace_back("end");
    reader.Fail(fmt::format(
        "unknown action \"{}\" between form {} (line {}) and its end; a window's actions, "
        "nearest first: {}",
        keyword, form.text, form.line,
        vb::Join(vb::NearestFirst(keyword, keywords, keywords.size()), ", ")));
  }
  form.formActions.push_back(ParseFormAction(keyword, reader, line));
  return true;
}

// The next line of the script without its break: LF, CR LF, or a CR alone, as editors of old
// Macs and some Windows tools end lines; false when none is left.
bool NextLine(std::string_view& text, std::string_view& line) {
  if (text.empty()) return false;
  // For example, "a\r\nb\rc" yields "a", "b" and "c". A break at the very end leaves empty text,
  // so it adds no empty last line, while "a\n\n" yields "a" and "".
  const size_t eol = text.find_first_of("\r\n");
  line = text.substr(0, eol);
  size_t skip = eol == std::string_view::npos ? text.size() : eol + 1;
  // A CR is joined with the LF right after it into one break; a CR with nothing after it, or
  // followed by anything else, is a break of its own.
  if (eol != std::string_view::npos && text[eol] == '\r' && eol + 1 < text.size() &&
      text[eol + 1] == '\n')
    ++skip;
  text.remove_prefix(skip);
  return true;
}

// A script is UTF-8: text saved in another encoding is refused with its line, before any action
// of it is done, rather than read as other characters and typed into a form or a file.
void CheckEncoding(std::string_view text) {
  constexpr std::string_view kSaveAsUtf8 =
      "save the script as UTF-8 (in Notepad: File, Save As, Encoding UTF-8) and run it again";
  // Runs after ParseScenario has removed any UTF-8 byte-order mark, so only the UTF-16 marks are
  // left to catch at the start.
  if (text.substr(0, 2) == "\xFF\xFE" || text.substr(0, 2) == "\xFE\xFF") {
    throw ScenarioError(
        1, fmt::format("the script is UTF-16 text (\"Unicode\"), not UTF-8: {}", kSaveAsUtf8));
  }
  int32_t lineNumber = 0;
  std::string_view line;
  while (NextLine(text, line)) {
    ++lineNumber;
    // NUL is a valid UTF-8 byte, so the ASCII part of UTF-16 text without a mark would pass the
    // validity check; the NUL bytes are caught here first.
    if (line.find('\0') != std::string_view::npos) {
      throw ScenarioError(lineNumber,
                          fmt::format("the line holds NUL bytes, as UTF-16 text does: the script "
                                      "is not UTF-8; {}",
                                      kSaveAsUtf8));
    }
    if (!vb::utf8::IsValid(line)) {
      // Text typed on Windows is Windows-1252 as a rule: what the line says read that way shows
      // the person which line it is; of a long one (text typed into a form, code), the stretch
      // around the first place that is not UTF-8, and which character that is.
      constexpr size_t kAround = 32;
      std::string_view said = line;
      std::string where, before, after;
      // Lines up to 80 bytes (2 * 32 + 16) are shown whole. For a longer line with its first bad
      // character at byte 100 of 200, from = 68 and to = 132, and "..." is shown on both sides.
      if (said.size() > 2 * kAround + 16) {
        size_t bad = 0;
        // Steps character by character, with `next` advanced by Next; `bad` is left at the start
        // of the first character that decodes as a raw byte, or at the end of the line.
        for (size_t next = 0; bad < said.size(); bad = next)
          if (vb::utf8::IsRawByte(vb::utf8::Next(said, next))) break;
        where = fmt::format(" at its character {}", vb::utf8::Count(said.substr(0, bad)) + 1);
        // from and to are byte offsets, clamped to the start and the end of the line.
        const size_t from = bad > kAround ? bad - kAround : 0;
        const size_t to = std::min(said.size(), bad + kAround);
        if (from > 0) before = "...";
        if (to < said.size()) after = "...";
        said = said.substr(from, to - from);
      }
      throw ScenarioError(
          lineNumber, fmt::format("the line is not UTF-8{} (read as Windows-1252 it says "
                                  "\"{}{}{}\"): {}",
                                  where, before, vb::AnsiToUtf8(said, vb::CodePage::Windows1252),
                                  after, kSaveAsUtf8));
    }
  }
}

}  // namespace

// what() holds "line N: reason", while Line and Reason are kept apart so a caller can put its own
// prefix in front, as in "try.scenario:1: ...".
ScenarioError::ScenarioError(int32_t line, const std::string& reason)
    : std::runtime_error(fmt::format("line {}: {}", line, reason)), mLine(line), mReason(reason) {}

std::vector<Action> ParseScenario(std::string_view text) {
  // Editors on Windows start a UTF-8 file with a byte-order mark.
  if (text.substr(0, 3) == "\xEF\xBB\xBF") text.remove_prefix(3);
  CheckEncoding(text);
  // Computed before the loop consumes the text; it only chooses the wording of the empty-script
  // error.
  const bool blank = text.find_first_not_of(" \t\r\n") == std::string_view::npos;
  std::vector<Action> actions;
  // While a form's block is open, its actions go into it; nothing else is added to `actions`
  // meanwhile, so the pointer stays good.
  Action* openForm = nullptr;
  int32_t lineNumber = 0;
  std::string_view line;
  while (NextLine(text, line)) {
    ++lineNumber;
    LineReader reader(line, lineNumber);
    const std::string_view keyword = reader.Word();
    // Blank lines and lines whose first word starts with '#' are skipped, even when the line is
    // indented.
    if (keyword.empty() || keyword.front() == '#') continue;
    if (openForm) {
      // The block closes at its "end"; the Form action itself was already pushed when its "form"
      // line was read.
      if (!ReadInsideForm(*openForm, keyword, reader, lineNumber)) openForm = nullptr;
      continue;
    }
    actions.push_back(ReadAction(keyword, reader, lineNumber));
    // Taking the address is allowed because push_back runs only while openForm is null, so no
    // growth of the vector can move the element it points to.
    if (actions.back().kind == Action::Kind::Form) openForm = &actions.back();
  }
  // A block still open at the end of the script is refused with the line of its "form".
  if (openForm)
    throw ScenarioError(openForm->line, fmt::format("form {} has no end", openForm->text));
  // A script that does nothing is a mistake (the wrong file, an editor that did not save).
  if (actions.empty()) {
    throw ScenarioError(
        1, fmt::format("the script {}: write one action a line, the first one as a rule \"open "
                       "PROJECT.vbp\" (the actions are in the README)",
                       blank ? "is empty" : "holds no action, only comments and blank lines"));
  }
  return actions;
}

// Gives back one line close to the script's wording; a Form action shows the name and the number
// of its actions, not the actions themselves, e.g. "form frmStoreToMarlith (4 actions)".
std::string Describe(const Action& action) {
  switch (action.kind) {
    case Action::Kind::Open:
      return "open " + action.text;
    case Action::Kind::Connect:
      return "connect";
    case Action::Kind::Disconnect:
      return "disconnect";
    case Action::Kind::Code:
      // Zero means not given: the parser only ever stores values of at least 1 in codeLine and
      // codeColumn.
      if (action.codeColumn) {
        return fmt::format("code {} {} {}", action.text, action.codeLine, action.codeColumn);
      }
      if (action.codeLine) return fmt::format("code {} {}", action.text, action.codeLine);
      return "code " + action.text;
    case Action::Kind::Click:
      return "click " + action.text;
    case Action::Kind::Form:
      return fmt::format("form {} ({} action{})", action.text, action.formActions.size(),
                         action.formActions.size() == 1 ? "" : "s");
    case Action::Kind::Answer:
      return "answer " + action.text;
    case Action::Kind::File:
      return "file " + action.text;
    case Action::Kind::Wait:
      return fmt::format("wait {}", action.ms);
    case Action::Kind::Save:
      return action.text.empty() ? "save" : "save " + action.text;
    case Action::Kind::Close:
      return "close " + action.text;
    case Action::Kind::Component:
      return "component " + action.verb + " " + action.text +
             (action.newName.empty() ? "" : " " + action.newName);
    case Action::Kind::Type:
      return "type " + action.text;
    case Action::Kind::Explorer:
      if (action.verb.empty()) return "explorer";
      return action.text.empty() ? "explorer " + action.verb
                                 : "explorer " + action.verb + " " + action.text;
    case Action::Kind::Control:
      return fmt::format("control {} {} {}{}", action.verb, action.text, action.control,
                         action.newName.empty() ? "" : " " + action.newName);
  }
  // Reached only for a Kind value that none of the cases above names.
  return {};
}

}  // namespace host
