// The storage of a module's lines (CodeModule::LineBuffer and the CodeText a file is read into):
// one block of text and one array of records, each with a gap at the last edit.
#include <algorithm>
#include <cstring>

#include "platform/system/memory.h"
#include "platform/vb/code_reader.h"
#include "platform/vb/error.h"
#include "platform/vbide/code_module.h"

namespace vbide {

namespace {

constexpr std::string_view kSource = "CodeModule";

// Calls visit(line) for each line of a text split at CR LF, a lone CR or a lone LF: a final line
// break adds no line, and an empty text is one empty line.
template <typename Visit>
void ForEachLineOf(std::string_view text, Visit&& visit) {
  if (text.empty()) {
    visit(text);
    return;
  }
  vb::code::FileLines lines(text);
  std::string_view line, eol;
  while (lines.Next(line, eol)) visit(line);
}

// The count of `c` in `text`, found with memchr: several times faster than a loop over bytes.
size_t CountOf(std::string_view text, char c) {
  size_t n = 0;
  for (const char *at = text.data(), *end = at + text.size();; ++at, ++n) {
    at = static_cast<const char*>(std::memchr(at, c, static_cast<size_t>(end - at)));
    if (at == nullptr) return n;
  }
}

// A module's text block counts in 32 bits; a module of 4 GB is beyond what a program can hold.
uint32_t Offset(size_t n) {
  if (n > UINT32_MAX) vb::Raise(vb::err::kOutOfMemory, {}, std::string(kSource));
  return static_cast<uint32_t>(n);
}

}  // namespace

void CodeModule::LineRecord::TooLong() {
  vb::Raise(vb::err::kOutOfMemory, {}, std::string(kSource));
}

CodeModule::CodeText CodeModule::CodeText::ReadInPlace(std::string file, size_t from,
                                                       bool (*isHidden)(std::string_view line)) {
  CodeText code;
  code.text = std::move(file);
  char* block = code.text.data();
  const std::string_view rest = std::string_view(code.text).substr(from);
  code.lines.reserve(CountOf(rest, '\n') + 1);
  vb::code::FileLines lines(rest);
  // Every line's text goes at or before where it was read: a line gives up its break, an
  // attribute line (longer than a block's number) its whole text.
  size_t end = 0;
  std::string_view line, eol;
  while (lines.Next(line, eol)) {
    if (code.lines.empty() || !isHidden(line)) {
      std::memmove(block + end, line.data(), line.size());
      code.lines.emplace_back(Offset(end), line.size(), BreakOf(eol));
      end += line.size();
      continue;
    }
    // The line is taken into its block before the block's number goes over its first bytes.
    if (uint32_t slot; code.Hide(line, eol, slot)) {
      std::memcpy(block + end, &slot, kSlotSize);
      end += kSlotSize;
    }
  }
  code.text.resize(end);
  // A file of a large header (a form's controls) gives back the room the header took.
  if (code.text.capacity() > end + end / 4 + 4096) code.text.shrink_to_fit();
  return code;
}

void CodeModule::CodeText::Add(std::string_view line, Break eol) {
  lines.emplace_back(Offset(text.size()), line.size(), eol);
  text += line;
}

void CodeModule::CodeText::AddHidden(std::string_view line, std::string_view eol) {
  // The owner is the last line: its block's number goes right after its text.
  if (uint32_t slot; Hide(line, eol, slot))
    text.append(reinterpret_cast<const char*>(&slot), kSlotSize);
}

bool CodeModule::CodeText::Hide(std::string_view line, std::string_view eol, uint32_t& slot) {
  auto& owner = lines.back();
  const bool opens = !owner.Hidden();
  if (opens) {
    slot = Offset(hidden.size());
    hidden.push_back(std::make_shared<Attributes>());
    owner.SetHidden(true);
  }
  hidden.back()->text.append(line).append(eol);
  return opens;
}

uint32_t CodeModule::LineBuffer::SlotOf(size_t i) const {
  uint32_t slot;
  std::memcpy(&slot, mText.data() + Begin(i) + Record(i).Length(), kSlotSize);
  return slot;
}

CodeModule::Attributes* CodeModule::LineBuffer::HiddenOf(size_t i) const {
  return Record(i).Hidden() ? mHidden[SlotOf(i)].get() : nullptr;
}

size_t CodeModule::LineBuffer::TextBytesBound() const {
  // The block holds every line's text (and slot numbers besides); blocks taken away are null.
  size_t bytes = mText.size() - (mTextGapEnd - mTextGapStart);
  for (const auto& block : mHidden)
    if (block) bytes += block->text.size();
  return bytes;
}

std::shared_ptr<CodeModule::Attributes> CodeModule::LineBuffer::TakeHidden(size_t i) {
  if (!Record(i).Hidden()) return nullptr;
  // The slot's bytes stay where they are, as bytes of no line.
  mRecs[i < mGapStart ? i : i + Gap()].SetHidden(false);
  return std::move(mHidden[SlotOf(i)]);
}

void CodeModule::LineBuffer::SetHidden(size_t i, std::shared_ptr<Attributes> block) {
  if (!block) return;
  if (Record(i).Hidden()) {
    mHidden[SlotOf(i)] = std::move(block);
    return;
  }
  // The line's text ends where the gap begins, unless the bytes of a slot it had before follow
  // it: that slot is the line's again. Otherwise a new slot goes into the gap.
  MoveGap(i + 1);
  if (mRecs[i].begin + mRecs[i].Length() != mTextGapStart) {
    mHidden[SlotOf(i)] = std::move(block);
  } else {
    Reserve(0, kSlotSize);
    const uint32_t slot = Offset(mHidden.size());
    mHidden.push_back(std::move(block));
    std::memcpy(mText.data() + mTextGapStart, &slot, kSlotSize);
    mTextGapStart += kSlotSize;
  }
  mRecs[i].SetHidden(true);
}

void CodeModule::LineBuffer::Assign(CodeText code) {
  mText = std::move(code.text);
  mRecs = std::move(code.lines);
  mHidden = std::move(code.hidden);
  mTextGapStart = mTextGapEnd = mText.size();
  mGapStart = mGapEnd = mRecs.size();
  mReadBytes = mText.size();
  mReadLines = mRecs.size();
}

void CodeModule::LineBuffer::MoveGap(size_t position) {
  const size_t end = mText.size();
  if (position < mGapStart) {
    // Lines [position, gap) go behind the gap, their text to the back of the block.
    const size_t from = mRecs[position].begin;
    const size_t n = mTextGapStart - from;
    const size_t newGapEnd = mTextGapEnd - n;
    std::memmove(mText.data() + newGapEnd, mText.data() + from, n);
    const size_t shift = newGapEnd - from;
    for (size_t k = mGapStart; k-- > position;) {
      LineRecord r = mRecs[k];
      r.begin = static_cast<uint32_t>(end - (r.begin + shift));
      mRecs[k + Gap()] = r;
    }
    mTextGapStart = from;
    mTextGapEnd = newGapEnd;
    mGapEnd -= mGapStart - position;
    mGapStart = position;
  } else if (position > mGapStart) {
    // Lines [gap, position) come before it, their text to the front.
    const size_t stop = position < size() ? end - mRecs[position + Gap()].begin : end;
    const size_t n = stop - mTextGapEnd;
    std::memmove(mText.data() + mTextGapStart, mText.data() + mTextGapEnd, n);
    const size_t shift = mTextGapEnd - mTextGapStart;
    for (size_t k = mGapStart; k < position; ++k) {
      LineRecord r = mRecs[k + Gap()];
      r.begin = static_cast<uint32_t>(end - r.begin - shift);
      mRecs[k] = r;
    }
    mTextGapStart += n;
    mTextGapEnd += n;
    mGapEnd += position - mGapStart;
    mGapStart = position;
  }
}

namespace {

// The buffer with a gap of `gap` at `at`, in new memory: what stands before and after it is
// copied once, the gap is only cleared.
template <typename Buffer>
Buffer Regrown(const Buffer& old, size_t at, size_t oldGap, size_t gap) {
  Buffer grown;
  grown.reserve(old.size() - oldGap + gap);
  sys::PrefaultForWriting(grown.data(), grown.capacity() * sizeof(*grown.data()));
  const auto front = old.begin() + static_cast<std::ptrdiff_t>(at);
  grown.insert(grown.end(), old.begin(), front);
  grown.resize(at + gap);
  grown.insert(grown.end(), front + static_cast<std::ptrdiff_t>(oldGap), old.end());
  return grown;
}

// Widens the gap [at, at + gap) of `buffer` to at least `wanted` inside the block it already has,
// if that is large enough: the gap takes all the block's spare room and what stands after it
// moves to the block's end. Returns the new gap, or 0 when the block is too small. A module's
// text is read into a block with room to spare (for the decoded letters), its records into one
// that grew as they came, and a rewrite that makes it a little longer (a formatted module, by a
// few bytes) then needs no block of its own.
template <typename Buffer>
size_t WidenedInPlace(Buffer& buffer, size_t at, size_t gap, size_t wanted) {
  const size_t held = buffer.size() - gap;
  if (buffer.capacity() - held < wanted) return 0;
  const size_t after = buffer.size() - at - gap;
  const size_t oldSize = buffer.size();
  buffer.resize(buffer.capacity());
  std::memmove(buffer.data() + buffer.size() - after, buffer.data() + oldSize - after,
               after * sizeof(*buffer.data()));
  return buffer.size() - held;
}

// The room a gap grows by beyond what is asked for, of a buffer that holds `held` (bytes or
// lines) with `before` of them before the gap and `after` behind it, `grown` more than it held
// when it was read. An engine that adds lines to every procedure from the top down grows what
// lies behind the gap about as it grew what lay before it: the gap takes that much, so that
// such a run moves the module once or twice instead of at every eighth of growth. At least an
// eighth of what the buffer holds, so that scattered edits seldom move it; at most as much
// again, so that a large paste near the top does not make room for a module twice over.
// A module of less than a megabyte grows by eighths all the same: its copies cost less than
// the room such a guess leaves unused at the end.
size_t GrowthRoom(size_t held, size_t before, size_t after, size_t grown) {
  size_t room = held / 8;
  if (grown > 0 && before > grown) {
    const double expected = static_cast<double>(after) * static_cast<double>(grown) /
                            static_cast<double>(before - grown);
    room =
        std::max(room, static_cast<size_t>(std::min(expected * 1.0625, static_cast<double>(held))));
  }
  return room;
}

}  // namespace

void CodeModule::LineBuffer::Reserve(size_t lines, size_t bytes) {
  constexpr size_t kPacedBytes = 1 << 20;
  const size_t textGap = mTextGapEnd - mTextGapStart;
  const bool paced = mText.size() - textGap >= kPacedBytes;
  if (textGap < bytes) {
    size_t gap = WidenedInPlace(mText, mTextGapStart, textGap, bytes);
    if (gap == 0) {
      const size_t held = mText.size() - textGap;
      gap = bytes + 256 +
            GrowthRoom(held, mTextGapStart, mText.size() - mTextGapEnd,
                       paced && held > mReadBytes ? held - mReadBytes : 0);
      mText = Regrown(mText, mTextGapStart, textGap, gap);
    }
    mTextGapEnd = mTextGapStart + gap;
  }
  Offset(mText.size());
  if (Gap() < lines) {
    size_t gap = WidenedInPlace(mRecs, mGapStart, Gap(), lines);
    if (gap == 0) {
      gap = lines + 64 +
            GrowthRoom(size(), mGapStart, size() - mGapStart,
                       paced && size() > mReadLines ? size() - mReadLines : 0);
      mRecs = Regrown(mRecs, mGapStart, Gap(), gap);
    }
    mGapEnd = mGapStart + gap;
  }
}

size_t CodeModule::LineBuffer::Insert(size_t position, std::string_view text, Break eol) {
  MoveGap(position);
  // The lines' text is at most the text; only a gap too small for that has the lines' bytes
  // counted, so that it grows by no more than they need: every CR and every LF is a break's and
  // no line's. Records get room as lines come.
  if (mTextGapEnd - mTextGapStart < text.size())
    Reserve(0, text.size() - CountOf(text, '\r') - CountOf(text, '\n'));
  size_t count = 0;
  ForEachLineOf(text, [&](std::string_view piece) {
    if (Gap() == 0) Reserve(1, 0);
    if (!piece.empty()) std::memcpy(mText.data() + mTextGapStart, piece.data(), piece.size());
    mRecs[mGapStart++] = LineRecord(static_cast<uint32_t>(mTextGapStart), piece.size(), eol);
    mTextGapStart += piece.size();
    ++count;
  });
  return count;
}

void CodeModule::LineBuffer::Erase(size_t position, size_t count) {
  MoveGap(position);
  const size_t end = position + count;
  mTextGapEnd = end < size() ? mText.size() - mRecs[end + Gap()].begin : mText.size();
  mGapEnd += count;
}

CodeModule::CodeText CodeModule::LineBuffer::Copy() const {
  CodeText out;
  out.text.reserve(mText.size() - (mTextGapEnd - mTextGapStart));
  out.lines.reserve(size());
  for (size_t i = 0; i < size(); ++i) {
    const View line = (*this)[i];
    out.Add(line.text, line.eol);
    if (const Attributes* block = HiddenOf(i)) out.AddHidden(block->text, {});
  }
  return out;
}

}  // namespace vbide
