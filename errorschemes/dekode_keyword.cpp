#include "errorschemes/dekode_keyword.h"

#include "core/errors/traced.h"
#include "platform/system/services.h"
#include "platform/vb/datetime.h"

namespace brevanto {

namespace {

// Replaces every occurrence, comparing bytes: the placeholders are ASCII, so this is VB's
// binary Replace. The result is built in `spare`, which then trades places with `text`: one
// expansion goes back and forth between two buffers instead of making a string per placeholder.
void ReplaceAll(std::string& text, std::string& spare, std::string_view placeholder,
                std::string_view value) {
  size_t pos = text.find(placeholder);
  if (pos == std::string::npos) return;
  spare.clear();
  size_t copied = 0;
  while (pos != std::string::npos) {
    spare.append(text, copied, pos - copied);
    spare.append(value);
    copied = pos + placeholder.size();
    pos = text.find(placeholder, copied);
  }
  spare.append(text, copied, std::string::npos);
  text.swap(spare);
}

// The names, the date and the time are read only for a text that asks for them: the result is
// the same, and a project run expands thousands of templates that hold none of them.
template <typename Value>
void ReplaceLookup(std::string& text, std::string& spare, std::string_view placeholder,
                   Value value) {
  if (text.find(placeholder) == std::string::npos) return;
  ReplaceAll(text, spare, placeholder, value());
}

}  // namespace

namespace mFunctions {

std::string DekodeKeyWord(std::string_view text, std::string_view projectName,
                          std::string_view componentName, std::string_view memberName,
                          std::string_view memberType, std::string_view controlName) {
  std::string result;
  TracedProc proc("mFunctions", "DekodeKeyWord");
  proc.Run([&] {
    result = errorschemes::ExpandPlaceholders(text, projectName, componentName, memberName,
                                              memberType, controlName);
  });
  return result;
}

std::string GetComputerName() {
  return sys::ComputerName();
}

std::string GetUserName() {
  // The logon of a running process does not change, and reading it from the user database
  // costs more than expanding a whole template; keep it once it has been read.
  static std::string cached;
  if (cached.empty()) cached = sys::UserName();
  return cached;
}

}  // namespace mFunctions

namespace errorschemes {

namespace {

constexpr std::string_view kMemberName = "{MemberName}";
constexpr std::string_view kMemberType = "{MemberType}";

// Once no "{" is left, no placeholder can be: the rest are not looked for.
bool NoneLeft(const std::string& text) {
  return text.find('{') == std::string::npos;
}

// The placeholders that are the same for every procedure of a module, which come first. True
// when no placeholder is left.
bool ExpandModuleNames(std::string& text, std::string& spare, std::string_view projectName,
                       std::string_view componentName) {
  ReplaceAll(text, spare, "{ProjectName}", projectName);
  if (NoneLeft(text)) return true;
  ReplaceAll(text, spare, "{ComponentName}", componentName);
  return NoneLeft(text);
}

void ExpandTheRest(std::string& text, std::string& spare, std::string_view memberName,
                   std::string_view memberType, std::string_view controlName) {
  const std::string_view named[][2] = {
      {kMemberName, memberName}, {kMemberType, memberType}, {"{ControlName}", controlName}};
  for (const auto& [placeholder, value] : named) {
    ReplaceAll(text, spare, placeholder, value);
    if (NoneLeft(text)) return;
  }
  ReplaceLookup(text, spare, "{ComputerName}", [] { return mFunctions::GetComputerName(); });
  ReplaceLookup(text, spare, "{UserName}", [] { return mFunctions::GetUserName(); });
  ReplaceLookup(text, spare, "{Date}", [] { return vb::FormatDateGeneral(vb::Today()); });
  ReplaceLookup(text, spare, "{Time}", [] { return vb::FormatLongTime(vb::Now()); });
}

}  // namespace

std::string ExpandPlaceholders(std::string_view text, std::string_view projectName,
                               std::string_view componentName, std::string_view memberName,
                               std::string_view memberType, std::string_view controlName) {
  std::string result(text);
  if (NoneLeft(result)) return result;
  std::string spare;
  if (!ExpandModuleNames(result, spare, projectName, componentName)) {
    ExpandTheRest(result, spare, memberName, memberType, controlName);
  }
  return result;
}

MemberTemplate::MemberTemplate(std::string_view text, std::string_view projectName,
                               std::string_view componentName)
    : mText(text), mProjectName(projectName), mComponentName(componentName) {
  std::string expanded(text);
  if (!NoneLeft(expanded)) {
    std::string spare;
    ExpandModuleNames(expanded, spare, projectName, componentName);
  }
  // The member's name goes in first, at every "{MemberName}" from left to right; as it brings no
  // "{", the "{MemberType}" that the kind then replaces are those of this text, and once the
  // kind, which brings none either, is in, no "{" is left to begin any later placeholder.
  mFixed.reserve(expanded.size());
  size_t copied = 0;
  for (size_t at = expanded.find('{'); at != std::string::npos; at = expanded.find('{', copied)) {
    const std::string_view rest = std::string_view(expanded).substr(at);
    Slot slot;
    if (rest.starts_with(kMemberName)) {
      slot = Slot::kName;
    } else if (rest.starts_with(kMemberType)) {
      slot = Slot::kType;
    } else {
      mFixed.clear();
      mGaps.clear();
      mNames = mTypes = 0;
      return;
    }
    mFixed.append(expanded, copied, at - copied);
    mGaps.push_back({mFixed.size(), slot});
    (slot == Slot::kName ? mNames : mTypes) += 1;
    copied = at + kMemberName.size();
    static_assert(kMemberName.size() == kMemberType.size());
  }
  mFixed.append(expanded, copied, std::string::npos);
  mFills = true;
}

void MemberTemplate::AppendTo(std::string& out, std::string_view memberName,
                              std::string_view memberType, std::string_view controlName) const {
  const auto bringsBrace = [](std::string_view value) {
    return value.find('{') != std::string_view::npos;
  };
  if (!mFills || bringsBrace(memberName) || bringsBrace(memberType)) {
    out.append(ExpandPlaceholders(mText, mProjectName, mComponentName, memberName, memberType,
                                  controlName));
    return;
  }
  // Sized once and filled in place: a footer has a dozen pieces.
  const size_t start = out.size();
  out.resize(start + mFixed.size() + mNames * memberName.size() + mTypes * memberType.size());
  char* to = out.data() + start;
  size_t copied = 0;
  for (const Gap& gap : mGaps) {
    to = std::copy(mFixed.data() + copied, mFixed.data() + gap.at, to);
    const std::string_view value = gap.slot == Slot::kName ? memberName : memberType;
    to = std::copy(value.begin(), value.end(), to);
    copied = gap.at;
  }
  std::copy(mFixed.data() + copied, mFixed.data() + mFixed.size(), to);
}

}  // namespace errorschemes

}  // namespace brevanto
