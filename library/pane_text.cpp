#include "library/pane_text.h"

#include <vector>

#include "platform/vb/text.h"

namespace brevanto::pane_text {

namespace {

constexpr std::string_view kCrLf = "\r\n";

// A line of a text and the line break that ends it ("" for the last line).
struct Line {
  std::string_view text;
  std::string_view lineBreak;
};

// The lines of a stored text, split at every kind of line break; as many as the box shows.
std::vector<Line> StoredLines(std::string_view text) {
  std::vector<Line> lines;
  size_t from = 0;
  for (size_t at; (at = text.find_first_of("\r\n", from)) != std::string_view::npos;) {
    const size_t size = text[at] == '\r' && at + 1 < text.size() && text[at + 1] == '\n' ? 2 : 1;
    lines.push_back({text.substr(from, at - from), text.substr(at, size)});
    from = at + size;
  }
  lines.push_back({text.substr(from), {}});
  return lines;
}

// The lines of the box's text, split at its CR LF breaks.
std::vector<std::string_view> ShownLines(std::string_view text) {
  std::vector<std::string_view> lines;
  size_t from = 0;
  for (size_t at; (at = text.find(kCrLf, from)) != std::string_view::npos; from = at + 2)
    lines.push_back(text.substr(from, at - from));
  lines.push_back(text.substr(from));
  return lines;
}

}  // namespace

std::string Merged(std::string_view stored, std::string_view shown) {
  const std::vector<Line> before = StoredLines(stored);
  const std::vector<std::string_view> after = ShownLines(shown);
  // The person's edit lies between the lines that are alike at the start and at the end. A box
  // holds no lone CR or LF, so a line that holds one counts as changed.
  size_t head = 0;
  while (head < before.size() && head < after.size() && before[head].text == after[head]) ++head;
  size_t tail = 0;
  while (tail < before.size() - head && tail < after.size() - head &&
         before[before.size() - 1 - tail].text == after[after.size() - 1 - tail])
    ++tail;
  std::string out;
  out.reserve(shown.size() + 16);
  // Whether anything follows the lines kept at the start.
  const bool follows = head + tail < after.size() || tail > 0;
  for (size_t i = 0; i < head; ++i) {
    out.append(before[i].text);
    if (i + 1 < head) {
      out.append(before[i].lineBreak);
    } else if (follows) {
      // The stored break, or the box's where the stored text ended on this line.
      out.append(before[i].lineBreak.empty() ? kCrLf : before[i].lineBreak);
    }
  }
  for (size_t i = head; i + tail < after.size(); ++i) {
    out.append(after[i]);
    if (i + 1 < after.size()) out.append(kCrLf);
  }
  for (size_t i = before.size() - tail; i < before.size(); ++i) {
    out.append(before[i].text);
    out.append(before[i].lineBreak);
  }
  return out;
}

std::string Part(std::string_view text, int32_t start, int32_t length) {
  if (start < 0 || length <= 0) return {};
  const int64_t end = static_cast<int64_t>(start) + length;
  std::string out;
  int64_t position = 0;
  for (size_t at = 0; at < text.size() && position < end;) {
    const size_t from = at;
    int64_t width = 1;
    if (text[at] == '\r' || text[at] == '\n') {
      at += text[at] == '\r' && at + 1 < text.size() && text[at + 1] == '\n' ? 2 : 1;
      width = 2;
    } else {
      vb::utf8::Next(text, at);
    }
    if (position + width > start) out.append(text.substr(from, at - from));
    position += width;
  }
  return out;
}

}  // namespace brevanto::pane_text
