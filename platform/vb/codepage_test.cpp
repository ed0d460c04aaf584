#include "platform/vb/codepage.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <string>

#include <unistd.h>

#include "platform/vb/strings.h"
#include "platform/vb/text.h"
#include "testing/scratch_folder.h"
#include "testing/seeds.h"

namespace vb {
namespace {

std::string AllBytes() {
  std::string bytes;
  for (int b = 0; b < 256; ++b) bytes.push_back(static_cast<char>(b));
  return bytes;
}

TEST(CodePage, EveryByteRoundTrips) {
  for (CodePage cp : {CodePage::Windows1252, CodePage::Windows1251}) {
    std::string bytes = AllBytes();
    std::string text = AnsiToUtf8(bytes, cp);
    EXPECT_EQ(Len(text), 256);
    EXPECT_EQ(Utf8ToAnsi(text, cp), bytes) << static_cast<int>(cp);
  }
}

TEST(CodePage, CharactersAsWindowsMapsThem) {
  struct Case {
    CodePage cp;
    unsigned char byte;
    const char* utf8;
  };
  const Case cases[] = {
      {CodePage::Windows1252, 0x80, "€"},      {CodePage::Windows1252, 0x81, "\u0081"},
      {CodePage::Windows1252, 0x8D, "\u008D"}, {CodePage::Windows1252, 0x8F, "\u008F"},
      {CodePage::Windows1252, 0x90, "\u0090"}, {CodePage::Windows1252, 0x9D, "\u009D"},
      {CodePage::Windows1252, 0x9F, "Ÿ"},      {CodePage::Windows1252, 0xE9, "é"},
      {CodePage::Windows1251, 0xC0, "А"},      {CodePage::Windows1251, 0xFF, "я"},
      {CodePage::Windows1251, 0xA8, "Ё"},      {CodePage::Windows1251, 0x88, "€"},
      {CodePage::Windows1251, 0x98, "\u0098"},
  };
  for (const Case& c : cases) {
    std::string byte(1, static_cast<char>(c.byte));
    EXPECT_EQ(AnsiToUtf8(byte, c.cp), c.utf8) << int(c.byte);
    EXPECT_EQ(Utf8ToAnsi(c.utf8, c.cp), byte) << int(c.byte);
  }
}

TEST(CodePage, UnmappableCharactersBecomeQuestionMarks) {
  EXPECT_EQ(Utf8ToAnsi("Жук é", CodePage::Windows1252), "??? \xE9");
  EXPECT_EQ(Utf8ToAnsi("é 😀", CodePage::Windows1251), "? ?");
  EXPECT_EQ(Utf8ToAnsi("a\xFF"
                       "b",
                       CodePage::Windows1252),
            "a?b");  // not UTF-8 at all
}

// Whole texts are converted where they stand, a run of ASCII at a time; each must come out as
// its characters converted one by one, whatever the runs' lengths and wherever the other
// characters fall against the words the runs are read in.
TEST(CodePage, WholeTextsConvertAsTheirCharactersDo) {
  std::mt19937 random(testkit::Seed(30));
  auto pick = [&](size_t n) { return static_cast<size_t>(random() % n); };
  for (CodePage cp : {CodePage::Windows1252, CodePage::Windows1251, static_cast<CodePage>(1253),
                      static_cast<CodePage>(1250)}) {
    for (int round = 0; round < 300; ++round) {
      std::string bytes;
      const size_t pieces = pick(12);
      for (size_t p = 0; p < pieces; ++p) {
        bytes.append(pick(3) == 0 ? pick(40) : pick(4), 'a' + static_cast<char>(pick(26)));
        for (size_t k = pick(4); k > 0; --k) bytes.push_back(static_cast<char>(0x80 + pick(128)));
      }
      std::string oneByOne;
      for (char b : bytes) oneByOne += AnsiToUtf8(std::string_view(&b, 1), cp);
      const std::string text = AnsiToUtf8(std::string(bytes), cp);
      ASSERT_EQ(text, oneByOne) << static_cast<int>(cp) << " round " << round;
      EXPECT_EQ(AnsiToUtf8(std::string_view(bytes), cp), text);
      // Every byte of a single-byte page comes back, in place and from a view.
      EXPECT_EQ(Utf8ToAnsi(std::string(text), cp), bytes);
      EXPECT_EQ(Utf8ToAnsi(std::string_view(text), cp), bytes);
    }
  }
  // Characters a page lacks, bytes that are no UTF-8, and a multi-byte page.
  const std::vector<std::string> characters = {"a", "é", "€",    "Ж",    "日", "本",
                                               "ｱ", "😀", "\xFF", "\xC3", " ",  "語"};
  for (CodePage cp : {CodePage::Windows1252, CodePage::Windows1251, static_cast<CodePage>(932)}) {
    for (int round = 0; round < 300; ++round) {
      std::string text, oneByOne;
      for (size_t k = pick(30); k > 0; --k) {
        std::string piece = characters[pick(characters.size())];
        if (pick(4) == 0) piece.append(pick(20), 'x');
        text += piece;
      }
      for (size_t at = 0; at < text.size();) {
        const size_t from = at;
        utf8::Next(text, at);
        oneByOne += Utf8ToAnsi(std::string_view(text).substr(from, at - from), cp);
      }
      ASSERT_EQ(Utf8ToAnsi(std::string(text), cp), oneByOne) << static_cast<int>(cp) << " " << text;
      EXPECT_EQ(Utf8ToAnsi(std::string_view(text), cp), oneByOne);
    }
  }
}

TEST(CodePage, DefaultIsWindows1252AndSettable) {
  EXPECT_EQ(DefaultCodePage(), CodePage::Windows1252);
  EXPECT_EQ(AnsiToUtf8("\xE9"), "é");
  SetDefaultCodePage(CodePage::Windows1251);
  EXPECT_EQ(AnsiToUtf8("\xE9"), "й");
  SetDefaultCodePage(CodePage::Windows1252);
}

TEST(CodePage, Windows1251SourceFileReadAndWrittenBackByteExact) {
  // A module in Windows-1251 with CR LF line breaks, Cyrillic comments and strings.
  const std::string original =
      "Attribute VB_Name = \"\xCC\xEE\xE4\xF3\xEB\xFC\"\r\n"
      "' \xCF\xF0\xE8\xE2\xE5\xF2, \xEC\xE8\xF0!\r\n"
      "Const s = \"\xB8\xE6\xE8\xEA \x96 \x85\"\r\n";
  const testkit::ScratchFolder dir("bv_codepage");
  const std::filesystem::path path = dir.Path() / "Module1.bas";
  auto readAll = [](const std::filesystem::path& p) {
    std::ifstream in(p, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
  };
  std::ofstream(path, std::ios::binary) << original;

  std::string text = AnsiToUtf8(readAll(path), CodePage::Windows1251);
  EXPECT_NE(text.find("' Привет, мир!"), std::string::npos);
  EXPECT_NE(text.find("ёжик – …"), std::string::npos);
  EXPECT_EQ(Len(Split(text, vbCrLf)[1]), 14);

  std::ofstream(path, std::ios::binary | std::ios::trunc)
      << Utf8ToAnsi(text, CodePage::Windows1251);
  EXPECT_EQ(readAll(path), original);
}

}  // namespace
}  // namespace vb
