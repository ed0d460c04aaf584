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

std::string ExpandPlaceholders(std::string_view text, std::string_view projectName,
                               std::string_view componentName, std::string_view memberName,
                               std::string_view memberType, std::string_view controlName) {
  std::string result(text);
  // Once no "{" is left, no placeholder can be: the rest are not looked for.
  auto done = [&result] { return result.find('{') == std::string::npos; };
  if (done()) return result;
  std::string spare;
  const std::string_view named[][2] = {{"{ProjectName}", projectName},
                                       {"{ComponentName}", componentName},
                                       {"{MemberName}", memberName},
                                       {"{MemberType}", memberType},
                                       {"{ControlName}", controlName}};
  for (const auto& [placeholder, value] : named) {
    ReplaceAll(result, spare, placeholder, value);
    if (done()) return result;
  }
  ReplaceLookup(result, spare, "{ComputerName}", [] { return mFunctions::GetComputerName(); });
  ReplaceLookup(result, spare, "{UserName}", [] { return mFunctions::GetUserName(); });
  ReplaceLookup(result, spare, "{Date}", [] { return vb::FormatDateGeneral(vb::Today()); });
  ReplaceLookup(result, spare, "{Time}", [] { return vb::FormatLongTime(vb::Now()); });
  return result;
}

}  // namespace errorschemes

}  // namespace brevanto
