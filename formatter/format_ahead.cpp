#include "formatter/format_ahead.h"

#include <algorithm>
#include <utility>

#include "platform/system/parallel.h"
#include "platform/vbide/code_module.h"
#include "platform/vbide/component.h"

namespace brevanto {
namespace {

// A window holds the code of the components read ahead and their formatted text at once: enough
// to keep every processor busy, little against the project's own size. It ends past
// kWindowBytes once it has a component for every thread, and past kMostWindowBytes in any case.
constexpr size_t kWindowBytes = size_t{1} << 20;
constexpr size_t kMostWindowBytes = size_t{8} << 20;
constexpr size_t kWindowComponents = 64;

}  // namespace

FormatAhead::FormatAhead(std::vector<std::shared_ptr<vbide::VBComponent>> components)
    : mComponents(std::move(components)) {}

std::optional<FormattedText> FormatAhead::Take(const vbide::CodeModule& module,
                                               std::string_view code,
                                               const TextFormatter& formatter) {
  Ahead* ahead = Find(module);
  if (!ahead && mNext < mComponents.size()) {
    FormatNextWindow(formatter, module, code);
    ahead = Find(module);
  }
  if (!ahead || !ahead->ready || (!ahead->inHand && ahead->code != code) ||
      !(formatter == *mFormatter))
    return std::nullopt;
  ahead->ready = false;
  ahead->code = std::string();
  return std::move(ahead->formatted);
}

FormatAhead::Ahead* FormatAhead::Find(const vbide::CodeModule& module) {
  for (Ahead& ahead : mWindow)
    if (ahead.module.get() == &module) return &ahead;
  return nullptr;
}

void FormatAhead::FormatNextWindow(const TextFormatter& formatter, const vbide::CodeModule& inHand,
                                   std::string_view inHandCode) {
  mFormatter.emplace(formatter);
  const size_t first = mNext;
  mWindow.assign(std::min(kWindowComponents, mComponents.size() - first), Ahead{});
  // The lines are read here, in order, while the other threads already format what was read.
  // The component in hand starts the window with the lines its turn just read.
  const size_t threads = sys::ProcessorThreads();
  size_t bytes = 0, read = 0;
  auto readAhead = [&](size_t i) {
    if (bytes >= kMostWindowBytes || (bytes >= kWindowBytes && read >= threads)) return;
    Ahead& ahead = mWindow[i];
    // What cannot be read here is read again in its turn, where an error is told.
    try {
      ahead.module = mComponents[first + i]->CodeModule();
      if (i == 0 && ahead.module.get() == &inHand) {
        ahead.inHand = true;
        bytes += inHandCode.size();
      } else if (ahead.module) {
        const int32_t declarations = ahead.module->CountOfDeclarationLines();
        const int32_t count = ahead.module->CountOfLines() - declarations;
        if (count >= 1) ahead.code = ahead.module->Lines(declarations + 1, count);
      }
    } catch (...) {
      ahead.code.clear();
    }
    bytes += ahead.code.size();
    read = i + 1;
  };
  const TextFormatter& settings = *mFormatter;
  auto format = [&](size_t i) {
    Ahead& ahead = mWindow[i];
    const std::string_view code = ahead.inHand ? inHandCode : ahead.code;
    if (code.empty()) return;
    // A text that fails to format is formatted again in its turn, where the error is told.
    try {
      FormattedText& out = ahead.formatted;
      out.text = settings.Format(code, {out.markerFound, out.markerBlankLines});
      ahead.ready = true;
    } catch (...) {
      ahead.ready = false;
    }
  };
  sys::ForEachInParallel(mWindow.size(), readAhead, format, threads);
  // The components past the window's worth of code start the next one.
  mWindow.resize(read);
  mNext = first + read;
}

}  // namespace brevanto
