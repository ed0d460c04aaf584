/*
 * Reads and writes the settings dialog's options in a single section of the global settings store.
 * A missing value is replaced by the option's reader default or dialog default, shaped by its
 * Stored kind. Each save writes only the one value it is given.
 */
#include "core/os/settings_options.h"

#include "core/os/app_settings.h"
#include "platform/vb/error.h"

namespace brevanto::options {

namespace {

CAppSettings& Settings() {
  // Raises before any read or write when no store was set up.
  if (!gAppSettings) vb::Raise(vb::err::kObjectVariableNotSet);
  return *gAppSettings;
}

vb::Variant Default(const Option& option, std::string_view value) {
  // A check box's default text becomes a number, so "1" reads as 1. Every other default, including
  // an empty one, stays text.
  if (option.stored == Stored::CheckBox)
    return vb::Variant(vb::Variant(std::string(value)).ToLong());
  return vb::Variant(std::string(value));
}

vb::Variant Get(const Option& option, std::string_view defaultValue) {
  return Settings().GetSetting(kSection, std::string(option.name), Default(option, defaultValue));
}

}  // namespace

vb::Variant Read(const Option& option) {
  return Get(option, option.readerDefault);
}

vb::Variant ReadForDialog(const Option& option) {
  return Get(option, option.dialogDefault);
}

int16_t ReadCheck(const Option& option) {
  // A stored text "0" or "1" and a stored number give the same result.
  return Read(option).ToInteger();
}

bool ReadOption(const Option& option) {
  return Read(option).ToBoolean();
}

std::string ReadText(const Option& option) {
  return Read(option).ToString();
}

void SaveCheck(const Option& option, int16_t value) {
  Settings().SaveSetting(kSection, std::string(option.name), vb::Variant(int32_t{value}));
}

void SaveOption(const Option& option, bool selected) {
  // Written as text, whereas SaveCheck writes a number.
  Settings().SaveSetting(kSection, std::string(option.name),
                         vb::Variant(std::string(selected ? "1" : "0")));
}

void SaveText(const Option& option, const std::string& value) {
  Settings().SaveSetting(kSection, std::string(option.name), vb::Variant(value));
}

}  // namespace brevanto::options
