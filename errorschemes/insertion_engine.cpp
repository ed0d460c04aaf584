#include "errorschemes/insertion_engine.h"

#include <algorithm>
#include <charconv>
#include <limits>
#include <tuple>
#include <vector>

#include "core/errors/traced.h"
#include "errorschemes/code_lines.h"
#include "errorschemes/dekode_keyword.h"
#include "errorschemes/engine_variables.h"
#include "platform/vb/strings.h"

namespace brevanto::errorschemes {

namespace {

// Hands out the line numbers of one procedure: from the base by the step, while the next
// number would still be above 0; a step of 0 numbers one line only, a negative base none, and
// numbers that the procedure already carries are passed over. VB6 takes no line number past
// 65,529.
class LineNumbers {
 public:
  static constexpr int64_t kLast = 65529;
  enum class Outcome { Given, None, PastLimit };

  LineNumbers(bool active, int32_t base, int32_t step, const std::vector<int64_t>& reserved)
      : mActive(active && base >= 0), mNext(base), mStep(step), mReserved(reserved) {}

  Outcome Take(int64_t& number) { return Advance(number); }
  // The number Take would give next, without taking it; false where it would give none.
  bool Peek(int64_t& number) const {
    LineNumbers probe = *this;
    return probe.Advance(number) == Outcome::Given;
  }

 private:
  Outcome Advance(int64_t& number) {
    while (mActive) {
      if (mNext > kLast) return Outcome::PastLimit;
      const int64_t following = mNext + mStep;
      if (following <= 0) {
        mActive = false;
        break;
      }
      bool reserved = std::binary_search(mReserved.begin(), mReserved.end(), mNext);
      int64_t current = mNext;
      if (mStep == 0) {
        mActive = false;
      } else {
        mNext = following;
      }
      if (!reserved) {
        number = current;
        return Outcome::Given;
      }
    }
    return Outcome::None;
  }

  bool mActive;
  int64_t mNext;
  int64_t mStep;
  const std::vector<int64_t>& mReserved;
};

// True when the line with the prefix in front is longer than the IDE holds.
bool TooLong(std::string_view prefix, std::string_view line) {
  constexpr size_t kLongest = vb::code::kMaxLineLength;
  if (prefix.size() + line.size() <= kLongest) return false;
  return prefix.size() + LineCharacters(line) > kLongest;
}

EngineStatus StatusOf(ShapeFault fault) {
  switch (fault) {
    case ShapeFault::kOneLine:
      return EngineStatus::OneLine;
    case ShapeFault::kDeclarationsNotClosed:
      return EngineStatus::DeclarationsNotClosed;
    case ShapeFault::kNoEndLine:
      return EngineStatus::NoEndLine;
    case ShapeFault::kNoDeclaration:
      return EngineStatus::NoDeclaration;
    case ShapeFault::kNone:
      break;
  }
  return EngineStatus::Rewritten;
}

// What the insertion works with for the procedure under way: its lists and texts keep their
// storage from one procedure to the next. The call keeps the compiler from looking the thread's
// copy up again at every use.
struct Scratch {
  ProcedureShape shape;
  std::string header;
  std::string footer;
  DefinedNames blockNames;
  DefinedNames own;
  std::vector<int64_t> reserved;
  std::string rewritten;
};
[[gnu::noinline]] Scratch& ThreadScratch() {
  thread_local Scratch scratch;
  return scratch;
}

// The scheme of the procedure under way: the procedures of a module mostly share one.
[[gnu::noinline]] PreparedScheme& ThreadPreparedScheme() {
  thread_local PreparedScheme prepared;
  return prepared;
}

// The line number and the blank after it, written into `buffer`.
std::string_view NumberPrefix(int64_t n, char (&buffer)[24]) {
  char* end = buffer + sizeof buffer;
  char* p = end;
  *--p = ' ';
  bool negative = n < 0;
  uint64_t u = negative ? static_cast<uint64_t>(-(n + 1)) + 1 : static_cast<uint64_t>(n);
  do {
    *--p = static_cast<char>('0' + u % 10);
    u /= 10;
  } while (u != 0);
  if (negative) *--p = '-';
  return std::string_view(p, static_cast<size_t>(end - p));
}

// The blocks of one procedure, their markers at the pad's width, and the labels and numbers they
// define (which do not depend on that width). True when a block line is too long.
struct Blocks {
  Blocks(std::string& headerText, std::string& footerText, DefinedNames& defined)
      : header(headerText), footer(footerText), names(defined) {}

  std::string& header;
  std::string& footer;
  DefinedNames& names;
  std::string pad;
  std::string label;

  bool Make(const mInsertErrorHandlerCode::ErrorHandlerScheme& scheme, const SchemeKeys& keys,
            const std::string& memberType, size_t width) {
    PreparedScheme& prepared = ThreadPreparedScheme();
    pad.assign(width, ' ');
    prepared.Prepare(scheme, pad, keys.projectName, keys.componentName);
    prepared.Header(keys.memberName, memberType, header, keys.controlName);
    prepared.Footer(keys.memberName, memberType, footer, keys.controlName);
    names.Clear();
    const bool tooLong = prepared.ReadBlocks(header, footer, keys.memberName, memberType, names);
    label = prepared.Label(keys.memberName, memberType, keys.controlName);
    // A jump to a label that neither block defines would not compile, and the removal could
    // not tell it from the user's own: "On Error GoTo 0" then stays.
    if (!label.empty() && !names.Has(label)) label.clear();
    return tooLong;
  }

  // Blocks of the scheme that the procedure holds already, written on another day, at another
  // time, by another user or on another computer, stay as they stand: inserting the scheme again
  // changes no byte. True when a block line is too long.
  bool KeepWritten(std::string_view text, const mInsertErrorHandlerCode::ErrorHandlerScheme& scheme,
                   const SchemeKeys& keys, const std::string& memberType, bool tooLong) {
    bool kept = false;
    for (auto [block, stored, open, close] :
         {std::tuple{&header, &scheme.Header, kHeaderOpen, kHeaderClose},
          std::tuple{&footer, &scheme.Footer, kFooterOpen, kFooterClose}}) {
      const std::string_view written =
          WrittenBlock(text, *stored, pad, keys.projectName, keys.componentName, keys.memberName,
                       memberType, open, close, keys.controlName);
      if (written.empty() || written == *block) continue;
      block->assign(written);
      kept = true;
    }
    if (!kept) return tooLong;
    names.Clear();
    names.AddText(header);
    names.AddText(footer);
    for (const std::string* block : {&header, &footer}) {
      vb::code::PhysicalLines lines(*block);
      for (std::string_view line; lines.Next(line);) {
        if (LineCharacters(line) > vb::code::kMaxLineLength) return true;
      }
    }
    return false;
  }
};

// A label or number of the procedure's own statements that the blocks define a second time,
// which would not compile; empty when there is none.
std::string_view NameTakenTwice(const std::vector<std::string_view>& lines,
                                const std::vector<LineRole>& roles, const DefinedNames& blockNames,
                                DefinedNames& own) {
  if (blockNames.Names().empty()) return {};
  own.Clear();
  for (size_t i = 0; i < lines.size(); ++i) {
    if (roles[i] == LineRole::kStatement) own.AddLine(lines[i]);
  }
  for (const std::string& name : blockNames.Names()) {
    std::string_view taken = own.Find(name);
    if (!taken.empty()) return taken;
  }
  return {};
}

// The numbers a new line number must not take, sorted: those that lines kept by the removal
// already carry, those that statements jump to (a jump must not suddenly find a line), and those
// of the blocks' own lines.
void ReserveNumbers(const RemovalViews& removed, const std::vector<LineRole>& roles,
                    const DefinedNames& blockNames, std::vector<int64_t>& reserved) {
  reserved.clear();
  auto reserve = [&reserved](std::string_view digits) {
    digits = WithoutLeadingZeros(digits);
    int64_t number = 0;
    if (!digits.empty() && digits.size() <= 18) {
      std::from_chars(digits.data(), digits.data() + digits.size(), number);
      reserved.push_back(number);
    }
  };
  for (size_t i = 0; i < removed.lines.size(); ++i) {
    if (roles[i] != LineRole::kStatement) continue;
    reserve(DefinedNumber(removed.lines[i]));
  }
  for (const std::string& target : removed.targets) reserve(target);
  for (const std::string& name : blockNames.Names()) {
    if (vb::code::IsDigit(name[0])) reserve(name);
  }
  std::sort(reserved.begin(), reserved.end());
}

// Whether the next Case is the first of its Select Case, through conditional compilation: each
// branch of an #If starts as the #If found it (a first Case written once per branch takes no
// number in any), and after the #End If a Case is first if it was first in any branch, or at the
// #If when it has no #Else (its condition may not hold).
class FirstCaseWatch {
 public:
  bool& AfterSelectCase() noexcept { return mAfterSelectCase; }

  void See(std::string_view line) {
    const std::string_view t = vb::code::Trim(line);
    if (t.empty() || t[0] != '#') return;
    const vb::code::Directive directive = vb::code::ReadDirective(t);
    switch (directive) {
      case vb::code::Directive::If:
        mOpen.push_back({mAfterSelectCase, false, false});
        break;
      case vb::code::Directive::ElseIf:
      case vb::code::Directive::Else:
        if (mOpen.empty()) break;
        mOpen.back().anyBranchOpen |= mAfterSelectCase;
        mOpen.back().otherwise |= directive == vb::code::Directive::Else;
        mAfterSelectCase = mOpen.back().atIf;
        break;
      case vb::code::Directive::EndIf:
        if (mOpen.empty()) break;
        mAfterSelectCase |=
            mOpen.back().anyBranchOpen || (!mOpen.back().otherwise && mOpen.back().atIf);
        mOpen.pop_back();
        break;
      default:
        break;
    }
  }

 private:
  struct Branches {
    bool atIf;
    bool anyBranchOpen;
    bool otherwise;  // an #Else was met
  };
  bool mAfterSelectCase = false;
  std::vector<Branches> mOpen;
};

// The cleaned lines written out with the header below the declaration, the footer above the
// End line, the rewritten "On Error GoTo 0" lines, and a line number or the pad before each
// statement that takes one. LineTooLong or NumbersPastLimit, with `out` emptied, when a line would
// grow too long or a statement would need a number past the last one VB6 takes.
EngineStatus WriteProcedure(const std::vector<std::string_view>& lines, const ProcedureShape& shape,
                            const Blocks& blocks, bool rewriteOnError, LineNumbers& numbers,
                            std::string& rewritten, std::string& out) {
  const std::vector<LineRole>& roles = shape.roles;
  const size_t endIndex = shape.endLine;
  FirstCaseWatch firstCase;
  bool& afterSelectCase = firstCase.AfterSelectCase();
  for (size_t i = 0; i < lines.size(); ++i) {
    std::string_view line = lines[i];
    const LineRole role = roles[i];
    bool changed = false;
    if (rewriteOnError && role != LineRole::kContinuesComment &&
        ReplaceOnErrorGoTo(line, "0", blocks.label, rewritten, shape.carries[i])) {
      line = rewritten;
      changed = true;
    }
    if (i > 0) out.append(vb::code::kCrLf);
    if (i == endIndex) out.append(blocks.footer);

    // The frame, whatever follows the End line, a comment's continuation and a blank
    // continuation line stay as they stand.
    std::string_view prefix;
    int64_t lineNumber = 0;
    bool withNumber = false;
    if (i > endIndex || shape.IsFrame(i) || i < shape.declaration ||
        role == LineRole::kContinuesComment) {
    } else if (role == LineRole::kContinuesStatement) {
      if (!IsBlankLine(line)) prefix = blocks.pad;
    } else {
      // A line number that the removal kept: the line stays as it is. A line of blanks and
      // tabs holds no statement to number (and a number between Select Case and its first Case
      // would not compile): it stands behind the number column.
      const vb::code::LineStart start =
          MayBeginWithNumber(line) ? vb::code::ReadLineStart(line) : vb::code::LineStart{};
      if (vb::code::Trim(line).empty()) {
        prefix = blocks.pad;
      } else if (!start.number.empty()) {
        // Its statement may open a Select Case, whose first Case takes no number.
        if (!start.statement.empty()) ClassifyLine(start.statement, afterSelectCase);
      } else {
        firstCase.See(line);
        const LineClass cls = ClassifyLine(line, afterSelectCase);
        if (cls == kPaddedLine) {
          prefix = blocks.pad;
        } else if (cls == kNumberedLine) {
          // A statement left without a number, once numbering has stopped, still stands behind
          // the number column.
          const LineNumbers::Outcome taken = numbers.Take(lineNumber);
          if (taken == LineNumbers::Outcome::PastLimit) {
            out.clear();
            return EngineStatus::NumbersPastLimit;
          }
          withNumber = taken == LineNumbers::Outcome::Given;
          if (!withNumber) prefix = blocks.pad;
        }
      }
    }

    char numberText[24];
    if (withNumber) prefix = NumberPrefix(lineNumber, numberText);
    if ((changed || !prefix.empty()) && TooLong(prefix, line)) {
      out.clear();
      return EngineStatus::LineTooLong;
    }
    out.append(prefix);
    out.append(line);
    if (i == shape.headerAfter) {
      out.append(vb::code::kCrLf);
      out.append(blocks.header);
    }
  }
  return EngineStatus::Rewritten;
}

}  // namespace

InsertedText InsertScheme(std::string_view text,
                          const mInsertErrorHandlerCode::ErrorHandlerScheme* scheme,
                          const SchemeKeys& keys, const ErlReaders* readers) {
  InsertedText result;
  auto fail = [&result](EngineStatus status) {
    result.status = status;
    result.text.clear();
    return result;
  };

  // Whatever blocks, numbers and blank lines the procedure has go first.
  RemovalViews& removed = ThreadRemovalViews();
  RemoveSchemeLines(text, "", removed, readers);
  result.memberType = MemberTypeOf(text);
  result.status = removed.status;
  result.detail = removed.detail;
  // Code of the procedure's own that jumps to a label of the old blocks finds it again where the
  // scheme's blocks define it.
  const bool jumpsIntoBlocks = removed.status == EngineStatus::JumpsIntoBlock;
  if (removed.status != EngineStatus::Rewritten && !jumpsIntoBlocks) return result;
  if (jumpsIntoBlocks && scheme == nullptr) return fail(EngineStatus::JumpsIntoBlock);
  result.status = EngineStatus::Rewritten;
  result.detail.clear();
  // Erl read before any On Error of the procedure's own answers its callers' line numbers, read in
  // its own code or in a procedure it calls: the On Error of a handler would clear them, and the
  // callers keep their numbers for it.
  if (scheme != nullptr) {
    if (ReadErlHelper(text).readsCallersErl) return fail(EngineStatus::ReadsCallersErl);
    if (readers != nullptr) {
      result.detail = PassesErlTo(text, *readers);
      if (!result.detail.empty()) return fail(EngineStatus::ReadsCallersErl);
    }
  }

  const std::vector<std::string_view>& lines = removed.lines;
  std::string& out = result.text;
  out.reserve(text.size() + text.size() / 4 + 256);
  if (scheme == nullptr) {
    // Without a scheme the procedure is only cleaned.
    for (size_t i = 0; i < lines.size(); ++i) {
      if (i > 0) out.append(vb::code::kCrLf);
      out.append(lines[i]);
    }
    return result;
  }

  // The frame the removal read is that of its lines whenever it changed no more than their
  // indentation.
  Scratch& scratch = ThreadScratch();
  ProcedureShape& shape = removed.framed ? removed.shape : scratch.shape;
  if (!removed.framed) ReadProcedure(lines, shape);
  if (shape.fault != ShapeFault::kNone) return fail(StatusOf(shape.fault));

  const bool numbered = scheme->InsertLine;
  const size_t baseWidth = numbered ? std::to_string(scheme->BaseNumber).size() + 1 : 0;
  Blocks blocks(scratch.header, scratch.footer, scratch.blockNames);
  bool blockTooLong = blocks.Make(*scheme, keys, result.memberType, baseWidth);
  // The removal's own rewrites are the lines that do not stand in the text.
  const bool rewriteOnError =
      !blocks.label.empty() && (!removed.changed.empty() || MaySayGoToZero(text));

  if (std::string_view taken = NameTakenTwice(lines, shape.roles, blocks.names, scratch.own);
      !taken.empty()) {
    result.detail = std::string(taken);
    return fail(EngineStatus::LabelTaken);
  }
  for (const std::string& jumped : removed.jumpedIntoBlocks) {
    if (blocks.names.Has(jumped)) continue;
    result.detail = jumped;
    return fail(EngineStatus::JumpsIntoBlock);
  }

  ReserveNumbers(removed, shape.roles, blocks.names, scratch.reserved);
  LineNumbers numbers(numbered, numbered ? scheme->BaseNumber : 0, numbered ? scheme->Step : 0,
                      scratch.reserved);
  // The removal takes the width of the first number it meets for the column the pad stands
  // behind. Where the base is taken, the first number written can be wider or narrower than
  // the base: the pad goes by it, so that the next insertion finds the column where this one
  // put it, and gives the same text.
  if (int64_t first; numbers.Peek(first)) {
    char numberText[24];
    const size_t width = NumberPrefix(first, numberText).size();
    if (width != baseWidth) blockTooLong = blocks.Make(*scheme, keys, result.memberType, width);
  }
  blockTooLong = blocks.KeepWritten(text, *scheme, keys, result.memberType, blockTooLong);
  if (blockTooLong) return fail(EngineStatus::LineTooLong);

  if (const EngineStatus written =
          WriteProcedure(lines, shape, blocks, rewriteOnError, numbers, scratch.rewritten, out);
      written != EngineStatus::Rewritten) {
    return fail(written);
  }
  return result;
}

}  // namespace brevanto::errorschemes

namespace brevanto::mInsertErrorHandlerCode {

int32_t ReturnTypeProcessing(std::string_view line) {
  return errorschemes::ClassifyLine(line, AfterSelectCase);
}

errorschemes::InsertedText WorkTextComponentMember(std::string_view text,
                                                   std::string_view schemeName,
                                                   const errorschemes::ErlReaders* readers) {
  errorschemes::InsertedText result;
  TracedProc proc("mInsertErrorHandlerCode", "WorkTextComponentMember");
  proc.Run([&] {
    AfterSelectCase = false;
    result = errorschemes::InsertScheme(
        text, FindScheme(schemeName),
        {KeyProjectName, KeyComponentName, KeyMemberName, KeyControlName}, readers);
    KeyMemberType = result.memberType;
  });
  return result;
}

}  // namespace brevanto::mInsertErrorHandlerCode
