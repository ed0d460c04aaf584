#pragma once
// Placeholders of the error-handler scheme templates: "{ProjectName}", "{ComponentName}",
// "{MemberName}", "{MemberType}", "{ControlName}", "{ComputerName}", "{UserName}", "{Date}" and
// "{Time}", and the two lookups of the machine's and the user's names behind them.

#include <string>
#include <string_view>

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

}  // namespace brevanto::errorschemes
