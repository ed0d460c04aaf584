/*
 * Implements VB's string functions over UTF-8 text, counting positions and lengths in code points
 * and raising error 5 for out-of-range arguments. Searches go through FindAll, which has three
 * strategies. Binary compare uses a plain byte search. Text compare uses an ASCII case-insensitive
 * scan when both sides are ASCII, and otherwise searches a FoldedText whose offset table maps
 * folded matches back to whole original characters. InStr, Replace and Split use FindAll, and
 * InStrRev repeats the same strategies backwards.
 */
#include "platform/vb/strings.h"

#include <unicode/uchar.h>

#include <algorithm>
#include <utility>

#include "platform/vb/error.h"
#include "platform/vb/text.h"

namespace vb {

namespace {

constexpr size_t npos = std::string_view::npos;

// Maps every well-formed character through `map`; malformed bytes are copied unchanged.
template <typename Map>
std::string MapChars(std::string_view s, Map map) {
  std::string out;
  out.reserve(s.size());
  size_t pos = 0;
  while (pos < s.size()) {
    size_t start = pos;
    char32_t cp = utf8::Next(s, pos);
    // When utf8::IsRawByte flags the decoded value, the original byte at start is copied instead
    // of being passed through map.
    if (utf8::IsRawByte(cp)) {
      out.push_back(s[start]);
    } else {
      utf8::Append(out, map(cp));
    }
  }
  return out;
}

// A text in its folded form (see FoldCase), with where each of its characters begins in both
// forms: a match found in the folded text counts only when it covers whole characters.
class FoldedText {
 public:
  // Each character adds a Start pairing its folded and original offsets, and a final entry marks
  // both ends, so entry n is where character n begins.
  explicit FoldedText(std::string_view s) {
    mText.reserve(s.size());
    for (size_t pos = 0; pos < s.size();) {
      mStarts.push_back({mText.size(), pos});
      AppendFolded(mText, s, pos);
    }
    mStarts.push_back({mText.size(), s.size()});
  }

  const std::string& Text() const { return mText; }

  // The number of characters before a folded offset that begins one; npos when none does.
  size_t CharsBefore(size_t folded) const {
    // Binary search works because mText is only appended to, so folded offsets never decrease. An
    // offset inside one character's folded bytes has no entry and gives npos.
    auto it = std::lower_bound(mStarts.begin(), mStarts.end(), folded,
                               [](const Start& st, size_t f) { return st.folded < f; });
    if (it == mStarts.end() || it->folded != folded) return npos;
    return static_cast<size_t>(it - mStarts.begin());
  }
  // chars may equal the character count, which returns the original text's length from the final
  // entry.
  size_t OriginalOffset(size_t chars) const { return mStarts[chars].original; }

 private:
  struct Start {
    size_t folded;
    size_t original;
  };
  std::string mText;
  std::vector<Start> mStarts;
};

bool AsciiEqualNoCase(const char* a, const char* b, size_t n) {
  for (size_t i = 0; i < n; ++i)
    if (AsciiLower(a[i]) != AsciiLower(b[i])) return false;
  return true;
}

struct Match {
  size_t offset;  // bytes, in the searched text
  size_t length;  // bytes
};

// Every non-overlapping occurrence of find in s, left to right, at most maxCount of them.
std::vector<Match> FindAll(std::string_view s, std::string_view find, Compare compare,
                           size_t maxCount) {
  std::vector<Match> matches;
  // An empty find yields no matches, which leaves Replace's text unchanged and Split's text in one
  // piece.
  if (find.empty() || maxCount == 0) return matches;
  if (compare == Compare::Binary) {
    // The next search starts past the match, so matches never overlap: "aa" in "aaaa" is found at
    // 0 and 2.
    for (size_t p = s.find(find); p != npos && matches.size() < maxCount;
         p = s.find(find, p + find.size()))
      matches.push_back({p, find.size()});
    return matches;
  }
  // With both sides ASCII, folding is AsciiLower per byte and byte offsets are character offsets,
  // so no FoldedText is built.
  if (utf8::IsAscii(find) && utf8::IsAscii(s)) {
    size_t p = 0;
    while (p + find.size() <= s.size() && matches.size() < maxCount) {
      if (AsciiEqualNoCase(s.data() + p, find.data(), find.size())) {
        matches.push_back({p, find.size()});
        p += find.size();
      } else {
        ++p;
      }
    }
    return matches;
  }
  const FoldedText text(s);
  const std::string folded = FoldCase(find);
  for (size_t p = text.Text().find(folded); p != npos && matches.size() < maxCount;) {
    size_t begin = text.CharsBefore(p);
    size_t end = text.CharsBefore(p + folded.size());
    // A folded hit that does not both start and end on character boundaries is skipped, and the
    // search retries one byte later.
    if (begin == npos || end == npos) {
      p = text.Text().find(folded, p + 1);
      continue;
    }
    size_t offset = text.OriginalOffset(begin);
    // The match length is measured in the original text, which can differ from the folded find's
    // length.
    matches.push_back({offset, text.OriginalOffset(end) - offset});
    p = text.Text().find(folded, p + folded.size());
  }
  return matches;
}

// VB positions are 1-based, so 0 and negatives raise error 5.
void CheckStart(int32_t start) {
  if (start < 1) Raise(err::kInvalidProcedureCall);
}

}  // namespace

int32_t Len(std::string_view s) {
  return static_cast<int32_t>(utf8::Count(s));
}

std::string Left(std::string_view s, int32_t length) {
  if (length < 0) Raise(err::kInvalidProcedureCall);
  return std::string(s.substr(0, utf8::Offset(s, static_cast<size_t>(length))));
}

std::string Right(std::string_view s, int32_t length) {
  if (length < 0) Raise(err::kInvalidProcedureCall);
  // For ASCII text, bytes are characters, so the tail is cut directly; a length past the end
  // returns the whole text.
  if (utf8::IsAscii(s)) return std::string(s.substr(s.size() - std::min(s.size(), size_t(length))));
  size_t count = utf8::Count(s);
  if (static_cast<size_t>(length) >= count) return std::string(s);
  return std::string(s.substr(utf8::Offset(s, count - static_cast<size_t>(length))));
}

std::string Mid(std::string_view s, int32_t start) {
  CheckStart(start);
  // start-1 characters are skipped, which turns the 1-based start into a byte offset.
  return std::string(s.substr(utf8::Offset(s, static_cast<size_t>(start - 1))));
}

std::string Mid(std::string_view s, int32_t start, int32_t length) {
  CheckStart(start);
  if (length < 0) Raise(err::kInvalidProcedureCall);
  size_t begin = utf8::Offset(s, static_cast<size_t>(start - 1));
  std::string_view rest = s.substr(begin);
  return std::string(rest.substr(0, utf8::Offset(rest, static_cast<size_t>(length))));
}

int32_t InStr(std::string_view s, std::string_view find, Compare compare) {
  return InStr(1, s, find, compare);
}

int32_t InStr(int32_t start, std::string_view s, std::string_view find, Compare compare) {
  CheckStart(start);
  // An empty s returns 0 before the empty-find case is reached, so InStr("", "") is 0.
  if (s.empty()) return 0;
  size_t begin = utf8::Offset(s, static_cast<size_t>(start - 1));
  if (find.empty()) {
    // start may name the position just past the last character.
    if (begin < s.size()) return start;
    // Otherwise start must be exactly one past the last character, as with start 4 in "abc"; any
    // later start gives 0.
    return utf8::Count(s) + 1 == static_cast<size_t>(start) ? start : 0;
  }
  if (begin >= s.size()) return 0;
  std::string_view tail = s.substr(begin);
  auto matches = FindAll(tail, find, compare, 1);
  if (matches.empty()) return 0;
  // The match's byte offset in tail is turned back into characters and added to start: InStr(2,
  // "xyab", "ab") gives 2 + 1 = 3.
  return start + static_cast<int32_t>(utf8::Count(tail.substr(0, matches[0].offset)));
}

int32_t InStrRev(std::string_view s, std::string_view find, int32_t start, Compare compare) {
  // -1 means search from the end; 0 and any other negative raise error 5.
  if (start == 0 || start < -1) Raise(err::kInvalidProcedureCall);
  if (s.empty()) return 0;
  size_t count = utf8::Count(s);
  if (start == -1) start = static_cast<int32_t>(count);
  // A start past the last character gives 0, even for an empty find.
  if (static_cast<size_t>(start) > count) return 0;
  if (find.empty()) return start;
  // The search covers the first `start` characters: a match must end at or before start.
  std::string_view head = s.substr(0, utf8::Offset(s, static_cast<size_t>(start)));
  if (compare == Compare::Binary) {
    size_t p = head.rfind(find);
    return p == npos ? 0 : static_cast<int32_t>(utf8::Count(head.substr(0, p))) + 1;
  }
  if (utf8::IsAscii(head) && utf8::IsAscii(find)) {
    // i starts one past the last position where find still fits in head and counts down, so the
    // rightmost match is found first. When find is longer than head, the loop does not run.
    for (size_t i = head.size() >= find.size() ? head.size() - find.size() + 1 : 0; i-- > 0;)
      if (AsciiEqualNoCase(head.data() + i, find.data(), find.size()))
        return static_cast<int32_t>(i) + 1;
    return 0;
  }
  const FoldedText text(head);
  const std::string folded = FoldCase(find);
  // Stepping back one byte at a time lets overlapping folded hits be tried; p == 0 ends the loop
  // because p - 1 would wrap.
  for (size_t p = text.Text().rfind(folded); p != npos;
       p = p == 0 ? npos : text.Text().rfind(folded, p - 1)) {
    size_t begin = text.CharsBefore(p);
    if (begin != npos && text.CharsBefore(p + folded.size()) != npos)
      return static_cast<int32_t>(begin) + 1;
  }
  return 0;
}

std::string Trim(std::string_view s) {
  // Only the space character is trimmed; tabs stay.
  size_t b = s.find_first_not_of(' ');
  if (b == npos) return {};
  size_t e = s.find_last_not_of(' ');
  return std::string(s.substr(b, e - b + 1));
}

std::string LTrim(std::string_view s) {
  size_t b = s.find_first_not_of(' ');
  return b == npos ? std::string() : std::string(s.substr(b));
}

std::string RTrim(std::string_view s) {
  size_t e = s.find_last_not_of(' ');
  return e == npos ? std::string() : std::string(s.substr(0, e + 1));
}

// Upper and lower case map one character to one character, as VB's do ("ß" stays "ß").
std::string UCase(std::string_view s) {
  if (utf8::IsAscii(s)) {
    std::string out(s);
    for (char& c : out) c = AsciiUpper(c);
    return out;
  }
  return MapChars(s, [](char32_t cp) -> char32_t {
    // ASCII letters are mapped directly; other code points go through ICU's u_toupper, one code
    // point to one.
    if (cp < 0x80) return (cp >= 'a' && cp <= 'z') ? cp - 32 : cp;
    return static_cast<char32_t>(u_toupper(static_cast<UChar32>(cp)));
  });
}

std::string LCase(std::string_view s) {
  if (utf8::IsAscii(s)) {
    std::string out(s);
    for (char& c : out) c = AsciiLower(c);
    return out;
  }
  return MapChars(s, [](char32_t cp) -> char32_t {
    if (cp < 0x80) return (cp >= 'A' && cp <= 'Z') ? cp + 32 : cp;
    return static_cast<char32_t>(u_tolower(static_cast<UChar32>(cp)));
  });
}

std::string Replace(std::string_view s, std::string_view find, std::string_view replaceWith,
                    int32_t start, int32_t count, Compare compare) {
  CheckStart(start);
  if (count < -1) Raise(err::kInvalidProcedureCall);
  // The result begins at start, and the characters before it are dropped: Replace("abc", "b", "x",
  // 2) gives "xc".
  std::string_view tail = s.substr(utf8::Offset(s, static_cast<size_t>(start - 1)));
  // -1 means every match, and npos as the limit lets FindAll run to the end.
  size_t maxCount = count == -1 ? npos : static_cast<size_t>(count);
  auto matches = FindAll(tail, find, compare, maxCount);
  if (matches.empty()) return std::string(tail);
  std::string out;
  out.reserve(tail.size() + matches.size() * replaceWith.size());
  size_t at = 0;
  for (const Match& m : matches) {
    out.append(tail, at, m.offset - at);
    out.append(replaceWith);
    at = m.offset + m.length;
  }
  out.append(tail, at);
  return out;
}

std::vector<std::string> Split(std::string_view s, std::string_view delimiter, int32_t limit,
                               Compare compare) {
  if (limit < -1) Raise(err::kInvalidProcedureCall);
  std::vector<std::string> parts;
  // An empty text or a limit of 0 gives no parts at all, not one empty part.
  if (s.empty() || limit == 0) return parts;
  // limit parts need limit - 1 delimiters: limit 2 on "a,b,c" finds one comma and gives "a" and
  // "b,c".
  size_t maxCount = limit == -1 ? npos : static_cast<size_t>(limit - 1);
  auto matches = FindAll(s, delimiter, compare, maxCount);
  parts.reserve(matches.size() + 1);
  size_t at = 0;
  for (const Match& m : matches) {
    parts.emplace_back(s.substr(at, m.offset - at));
    at = m.offset + m.length;
  }
  parts.emplace_back(s.substr(at));
  return parts;
}

std::string Join(const std::vector<std::string>& parts, std::string_view delimiter) {
  std::string out;
  size_t size = parts.empty() ? 0 : delimiter.size() * (parts.size() - 1);
  for (const auto& p : parts) size += p.size();
  out.reserve(size);
  for (size_t i = 0; i < parts.size(); ++i) {
    if (i) out.append(delimiter);
    out.append(parts[i]);
  }
  return out;
}

int StrComp(std::string_view a, std::string_view b, Compare compare) {
  if (compare == Compare::Text) return CompareNoCase(a, b);
  // Byte order of UTF-8 is code point order.
  int c = a.compare(b);
  return c < 0 ? -1 : (c > 0 ? 1 : 0);
}

std::string Space(int32_t count) {
  if (count < 0) Raise(err::kInvalidProcedureCall);
  return std::string(static_cast<size_t>(count), ' ');
}

std::string String(int32_t count, std::string_view character) {
  if (count < 0 || character.empty()) Raise(err::kInvalidProcedureCall);
  // Only the first character of character is repeated, however many it holds.
  std::string_view first = character.substr(0, utf8::CharLength(character, 0));
  std::string out;
  out.reserve(first.size() * static_cast<size_t>(count));
  for (int32_t i = 0; i < count; ++i) out.append(first);
  return out;
}

std::string Chr(int32_t code) {
  // Surrogate code points and values past U+10FFFF cannot be written as UTF-8 characters, so they
  // raise error 5.
  if (code < 0 || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF))
    Raise(err::kInvalidProcedureCall);
  std::string out;
  utf8::Append(out, static_cast<char32_t>(code));
  return out;
}

int32_t Asc(std::string_view s) {
  if (s.empty()) Raise(err::kInvalidProcedureCall);
  size_t pos = 0;
  return static_cast<int32_t>(utf8::Next(s, pos));
}

std::string StrReverse(std::string_view s) {
  if (utf8::IsAscii(s)) return std::string(s.rbegin(), s.rend());
  std::string out;
  out.reserve(s.size());
  // Characters are collected as byte spans and appended in reverse order, so each multi-byte
  // sequence keeps its own byte order.
  std::vector<std::pair<size_t, size_t>> chars;
  for (size_t pos = 0; pos < s.size();) {
    size_t len = utf8::CharLength(s, pos);
    chars.emplace_back(pos, len);
    pos += len;
  }
  for (auto it = chars.rbegin(); it != chars.rend(); ++it) out.append(s, it->first, it->second);
  return out;
}

std::vector<std::string> Characters(std::string_view s) {
  std::vector<std::string> out;
  out.reserve(s.size());
  for (size_t pos = 0; pos < s.size();) {
    size_t len = utf8::CharLength(s, pos);
    out.emplace_back(s.substr(pos, len));
    pos += len;
  }
  return out;
}

}  // namespace vb
