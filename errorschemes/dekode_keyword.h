#pragma once
// Placeholders of the error-handler scheme templates: "{ProjectName}", "{ComponentName}",
// "{MemberName}", "{MemberType}", "{ControlName}", "{ComputerName}", "{UserName}", "{Date}" and
// "{Time}", and the two lookups of the machine's and the user's names behind them.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace brevanto::mFunctions {

// The text with every placeholder replaced, comparing with regard to case, one placeholder
// after the other in the order above; a value brought in by an earlier placeholder is itself
// open to the later ones.
std::string DekodeKeyWord(std::string_view text, std::string_view projectName,
                          std::string_view componentName, std::string_view memberName,
                          std::string_view memberType, std::string_view controlName);

// The computer's name, "" when it cannot be read.
std::string GetComputerName();
// The name of the user logged on, "" when it cannot be read.
std::string GetUserName();

}  // namespace brevanto::mFunctions

namespace brevanto::errorschemes {

// The expansion itself, for the engines that report their own failures.
std::string ExpandPlaceholders(std::string_view text, std::string_view projectName,
                               std::string_view componentName, std::string_view memberName,
                               std::string_view memberType, std::string_view controlName);

// A template expanded for the procedures of one module: "{ProjectName}" and "{ComponentName}" are
// expanded once, and each procedure puts in its name, its kind and the name of its control (""
// for a procedure that is no event procedure of a control). The result is always that of
// ExpandPlaceholders(text, projectName, componentName, memberName, memberType, controlName).
class MemberTemplate {
 public:
  MemberTemplate() = default;
  MemberTemplate(std::string_view text, std::string_view projectName,
                 std::string_view componentName);

  // Appends the text expanded for one procedure.
  void AppendTo(std::string& out, std::string_view memberName, std::string_view memberType,
                std::string_view controlName = {}) const;
  std::string Expand(std::string_view memberName, std::string_view memberType,
                     std::string_view controlName = {}) const {
    std::string text;
    AppendTo(text, memberName, memberType, controlName);
    return text;
  }

  // Whether AppendTo puts the member's name and kind into the places below, as long as neither
  // holds a "{"; the text around them, and the places in order (true for the name's).
  bool Fills() const noexcept { return mFills; }
  std::string_view Fixed() const noexcept { return mFixed; }
  template <typename Place>
  void ForEachPlace(Place&& place) const {
    for (const Gap& gap : mGaps) place(gap.at, gap.slot == Slot::kName);
  }

 private:
  enum class Slot : uint8_t { kName, kType };
  struct Gap {
    size_t at;  // where in mFixed the value goes
    Slot slot;
  };
  std::string mText;
  std::string mProjectName;
  std::string mComponentName;
  // Every "{" left once the module's names are in begins "{MemberName}" or "{MemberType}": a
  // name and a kind without "{" then make no other placeholder, and the expansion is the text
  // with them put in their places.
  bool mFills = false;
  std::string mFixed;  // the text without those placeholders
  std::vector<Gap> mGaps;
  size_t mNames = 0;  // how many of the places take the name
  size_t mTypes = 0;  // ... and the kind
};

}  // namespace brevanto::errorschemes
