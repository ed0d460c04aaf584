#include "errorschemes/insertion_engine.h"

#include <algorithm>
#include <limits>
#include <vector>

#include "core/errors/traced.h"
#include "errorschemes/code_lines.h"
#include "errorschemes/dekode_keyword.h"
#include "errorschemes/engine_variables.h"
#include "platform/vb/error.h"
#include "platform/vb/strings.h"

namespace brevanto::errorschemes {

namespace {

constexpr size_t kNone = std::numeric_limits<size_t>::max();

// Hands out the line numbers of one procedure: from the base by the step, while the next
// number would still be above 0; a step of 0 numbers one line only, a negative base none, and
// numbers that the procedure already carries are passed over.
class LineNumbers {
 public:
  LineNumbers(bool active, int32_t base, int32_t step, std::vector<int64_t> reserved)
      : mActive(active && base >= 0), mNext(base), mStep(step), mReserved(std::move(reserved)) {}

  bool Take(int64_t& number) {
    while (mActive) {
      int64_t following = mNext + mStep;
      if (following > std::numeric_limits<int32_t>::max() ||
          following < std::numeric_limits<int32_t>::min()) {
        vb::Raise(vb::err::kOverflow);
      }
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
        return true;
      }
    }
    return false;
  }

 private:
  bool mActive;
  int64_t mNext;
  int64_t mStep;
  std::vector<int64_t> mReserved;
};

// True when a line of the block is the label's line (a label, or a line number).
bool DefinesLabel(std::string_view block, std::string_view label) {
  const bool number = vbcode::IsDigits(label);
  for (std::string_view line : vbcode::SplitLines(block)) {
    std::string_view defined;
    if (number) {
      vbcode::StatementAfterNumber(line, &defined);
      if (!defined.empty() &&
          vbcode::WithoutLeadingZeros(defined) == vbcode::WithoutLeadingZeros(label)) {
        return true;
      }
    } else if (vbcode::IsLabelLine(line, &defined) && vb::EqualsNoCase(defined, label)) {
      return true;
    }
  }
  return false;
}

void AppendNumber(std::string& out, int64_t n) {
  char buffer[24];
  char* end = buffer + sizeof buffer;
  char* p = end;
  bool negative = n < 0;
  uint64_t u = negative ? static_cast<uint64_t>(-(n + 1)) + 1 : static_cast<uint64_t>(n);
  do {
    *--p = static_cast<char>('0' + u % 10);
    u /= 10;
  } while (u != 0);
  if (negative) *--p = '-';
  out.append(p, static_cast<size_t>(end - p));
}

}  // namespace

InsertedText InsertScheme(std::string_view text,
                          const mInsertErrorHandlerCode::ErrorHandlerScheme* scheme,
                          const SchemeKeys& keys) {
  InsertedText result;
  const bool numbered = scheme != nullptr && scheme->InsertLine;
  size_t padWidth = 0;
  if (numbered) padWidth = std::to_string(scheme->BaseNumber).size() + 1;

  thread_local RemovalViews removed;
  RemoveSchemeLines(text, "", removed);
  result.memberType = MemberTypeOf(text);

  std::string label;
  if (scheme != nullptr && scheme->ChangeError && !scheme->LabelNameError.empty()) {
    label = ExpandPlaceholders(scheme->LabelNameError, keys.projectName, keys.componentName,
                               keys.memberName, result.memberType, "");
  }
  result.status = removed.status;
  if (removed.status != EngineStatus::Rewritten) return result;

  const std::string pad(padWidth, ' ');
  std::string headerBlock;
  std::string footerBlock;
  if (scheme != nullptr) {
    headerBlock = TemplateBlock(scheme->Header, pad, keys.projectName, keys.componentName,
                                keys.memberName, result.memberType, kHeaderOpen, kHeaderClose);
    footerBlock = TemplateBlock(scheme->Footer, pad, keys.projectName, keys.componentName,
                                keys.memberName, result.memberType, kFooterOpen, kFooterClose);
    // A jump to a label that neither block defines would not compile, and the removal could not
    // tell it from the user's own: "On Error GoTo 0" then stays.
    if (!label.empty() && !DefinesLabel(headerBlock, label) && !DefinesLabel(footerBlock, label)) {
      label.clear();
    }
  }

  const std::vector<std::string_view>& lines = removed.lines;
  const size_t n = lines.size();

  // The End line, and the numbers a new line number must not take: those that lines kept by
  // the removal already carry, those that statements jump to (a jump must not suddenly find a
  // line), and those of the blocks' own lines.
  size_t endIndex = kNone;
  std::vector<int64_t> reserved;
  auto reserve = [&reserved](std::string_view digits) {
    digits = vbcode::WithoutLeadingZeros(digits);
    if (!digits.empty() && digits.size() <= 18) reserved.push_back(std::stoll(std::string(digits)));
  };
  bool previousContinued = false;
  for (size_t i = 0; i < n; ++i) {
    if (!previousContinued) {
      if (vbcode::IsEndLine(lines[i])) endIndex = i;
      std::string_view number;
      vbcode::StatementAfterNumber(lines[i], &number);
      reserve(number);
    }
    previousContinued = vbcode::IsContinued(lines[i]);
  }
  for (const std::string& target : removed.targets) reserve(target);
  for (const std::string* block : {&headerBlock, &footerBlock}) {
    for (std::string_view line : vbcode::SplitLines(*block)) {
      std::string_view number;
      vbcode::StatementAfterNumber(line, &number);
      reserve(number);
    }
  }
  std::sort(reserved.begin(), reserved.end());
  LineNumbers numbers(numbered, numbered ? scheme->BaseNumber : 0, numbered ? scheme->Step : 0,
                      std::move(reserved));

  std::string& out = result.text;
  out.reserve(text.size() + text.size() / 4 + 256);
  bool afterSelectCase = false;
  previousContinued = false;
  vbcode::LineClass statementClass = vbcode::kDeclarationLine;
  std::string rewritten;
  for (size_t i = 0; i < n; ++i) {
    std::string_view line = lines[i];
    const bool continued = vbcode::IsContinued(line);
    if (!label.empty() && vbcode::ReplaceOnErrorGoTo(line, "0", label, rewritten)) line = rewritten;
    if (i > 0) out.append(vbcode::kCrLf);

    if (endIndex != kNone && i > endIndex) {
      // After the End line nothing is a statement of the procedure: a number there would not
      // even compile.
      out.append(line);
      previousContinued = continued;
      continue;
    }

    std::string_view prefix;
    int64_t lineNumber = 0;
    bool withNumber = false;
    if (previousContinued) {
      prefix = pad;
    } else {
      std::string_view number;
      std::string_view statement = vbcode::StatementAfterNumber(line, &number);
      if (!number.empty()) {
        // A line number that the removal kept: the line stays as it is.
        statementClass = vbcode::ClassifyLine(statement, afterSelectCase);
        if (statementClass != vbcode::kDeclarationLine && statementClass != vbcode::kEndLine) {
          statementClass = vbcode::kLabelLine;
        }
      } else {
        statementClass = vbcode::ClassifyLine(line, afterSelectCase);
        if (statementClass == vbcode::kPaddedLine) {
          prefix = pad;
        } else if (statementClass == vbcode::kNumberedLine) {
          // A statement left without a number, once numbering has stopped, still stands behind
          // the number column.
          withNumber = numbers.Take(lineNumber);
          if (!withNumber) prefix = pad;
        }
      }
    }

    const bool blocks = scheme != nullptr && !continued;
    if (blocks && statementClass == vbcode::kEndLine) {
      out.append(footerBlock);
    }
    if (withNumber) {
      AppendNumber(out, lineNumber);
      out.push_back(' ');
    } else {
      out.append(prefix);
    }
    out.append(line);
    if (blocks && statementClass == vbcode::kDeclarationLine) {
      out.append(vbcode::kCrLf);
      out.append(headerBlock);
    }
    previousContinued = continued;
  }
  return result;
}

}  // namespace brevanto::errorschemes

namespace brevanto::mInsertErrorHandlerCode {

int32_t ReturnTypeProcessing(std::string_view line) {
  return vbcode::ClassifyLine(line, AfterSelectCase);
}

errorschemes::InsertedText WorkTextComponentMember(std::string_view text,
                                                   std::string_view schemeName) {
  errorschemes::InsertedText result;
  TracedProc proc("mInsertErrorHandlerCode", "WorkTextComponentMember");
  proc.Run([&] {
    AfterSelectCase = false;
    result = errorschemes::InsertScheme(text, FindScheme(schemeName),
                                        {KeyProjectName, KeyComponentName, KeyMemberName});
    KeyMemberType = result.memberType;
  });
  return result;
}

}  // namespace brevanto::mInsertErrorHandlerCode
