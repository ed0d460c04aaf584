#include "platform/registry/regedit_text.h"

#include <gtest/gtest.h>
#include <rapidcheck.h>
#include <rapidcheck/gtest.h>

#include <string>
#include <vector>

#include "platform/registry/keys.h"

namespace reg::detail {
namespace {

// Every key with its path from the root, and its values in order: what a reader of the hive can
// ask, walked without the text form.
std::vector<std::string> Dump(const Hive& hive) {
  std::vector<std::string> lines;
  struct Visit {
    const Key* key;
    std::string path;
  };
  for (const Key& root : hive.roots) {
    std::vector<Visit> pending{{&root, root.name}};
    while (!pending.empty()) {
      Visit visit = pending.back();
      pending.pop_back();
      lines.push_back("key " + visit.path);
      for (const Value& v : visit.key->values) {
        std::string line = "  value [" + v.name + "] " + std::to_string(v.type) + ":";
        line.append(v.data.begin(), v.data.end());
        lines.push_back(line);
      }
      for (const auto& [folded, sub] : visit.key->subKeys)
        pending.push_back({sub.get(), visit.path + "\\" + sub->name});
    }
  }
  return lines;
}

// Pieces of names that the text form must carry: its own delimiters, escapes, letters that fold
// in odd ways, and bytes that are no UTF-8 at all.
const std::vector<std::string> kNamePieces = {
    "a",        "Z",  " ", "ß", "ẞ", "SS", "İ",    "ı",    "Ключ", "]",
    "[",        "\"", "=", "@", ";", "-",  "\x7f", "\xff", "\xc3", "\xed\xa0\x80",
    "\xc2\xa0", "é",  "𝄞"};
// A value name or text may also hold what a key name may not.
const std::vector<std::string> kTextPieces = {"\\",   "\r\n",  "\t", std::string(1, '\0'),
                                              "\x01", "\\\r\n"};

rc::Gen<std::string> KeyName() {
  return rc::gen::map(
      rc::gen::resize(4, rc::gen::nonEmpty(rc::gen::container<std::vector<std::string>>(
                             rc::gen::elementOf(kNamePieces)))),
      [](const std::vector<std::string>& pieces) {
        std::string name;
        for (const auto& p : pieces) name += p;
        return name;
      });
}

rc::Gen<std::string> AnyText() {
  std::vector<std::string> pieces = kNamePieces;
  pieces.insert(pieces.end(), kTextPieces.begin(), kTextPieces.end());
  return rc::gen::map(
      rc::gen::resize(6, rc::gen::container<std::vector<std::string>>(rc::gen::elementOf(pieces))),
      [](const std::vector<std::string>& parts) {
        std::string text;
        for (const auto& p : parts) text += p;
        return text;
      });
}

struct Write {
  int root;
  std::vector<std::string> path;
  size_t depth = 0;  // when not 0, the path is this many keys "d" instead
  std::string name;
  std::uint32_t type;
  std::vector<std::uint8_t> data;
};

rc::Gen<Write> AnyWrite() {
  return rc::gen::exec([] {
    Write w;
    w.root = *rc::gen::inRange(0, kRootCount);
    // Now and then as deep as the registry goes, below the generated path.
    if (*rc::gen::weightedElement<bool>({{1, true}, {99, false}}))
      w.depth = *rc::gen::inRange(kMaxKeyDepth - 2, kMaxKeyDepth + 1);
    w.path = *rc::gen::resize(4, rc::gen::container<std::vector<std::string>>(KeyName()));
    w.name = *AnyText();
    w.type = *rc::gen::weightedOneOf<std::uint32_t>(
        {{6, rc::gen::elementOf(std::vector<std::uint32_t>{0, 1, 2, 3, 4, 7, 11})},
         {1, rc::gen::arbitrary<std::uint32_t>()}});
    if (w.type == 1 && *rc::gen::arbitrary<bool>()) {
      std::string text = *AnyText();
      w.data.assign(text.begin(), text.end());
      w.data.push_back(0);
    } else if (w.type == 4 && *rc::gen::arbitrary<bool>()) {
      w.data =
          *rc::gen::container<std::vector<std::uint8_t>>(4, rc::gen::arbitrary<std::uint8_t>());
    } else {
      w.data = *rc::gen::resize(24, rc::gen::arbitrary<std::vector<std::uint8_t>>());
    }
    return w;
  });
}

Hive Build(const std::vector<Write>& writes) {
  Hive hive;
  for (const Write& w : writes) {
    Key* key = &hive.roots[w.root];
    if (w.depth != 0) {
      for (size_t level = 0; level < w.depth; ++level) key = key->AddSubKey("d");
    } else {
      for (const std::string& name : w.path) key = key->AddSubKey(name);
    }
    key->SetValue(w.name, w.type, w.data);
  }
  return hive;
}

RC_GTEST_PROP(HiveText, AnyKeysAndValuesReadBackAsWritten, ()) {
  const auto writes = *rc::gen::resize(12, rc::gen::container<std::vector<Write>>(AnyWrite()));
  const Hive hive = Build(writes);
  const std::string text = Serialize(hive);
  Hive back;
  std::string problem;
  RC_ASSERT(Parse(text, &back, &problem));
  RC_ASSERT(problem.empty());
  RC_ASSERT(Dump(back) == Dump(hive));
}

RC_GTEST_PROP(HiveText, AFileCutInsideALineIsRefused, ()) {
  const auto writes = *rc::gen::resize(6, rc::gen::container<std::vector<Write>>(AnyWrite()));
  const std::string text = Serialize(Build(writes));
  const size_t cut = *rc::gen::inRange<size_t>(1, text.size());
  const std::string_view kept = std::string_view(text).substr(0, cut);
  const std::string_view lastLine = kept.substr(kept.rfind('\n') + 1);
  RC_PRE(lastLine.find_first_not_of("\r") != std::string_view::npos);
  Hive back;
  std::string problem;
  RC_ASSERT_FALSE(Parse(kept, &back, &problem));
  RC_ASSERT(Dump(back) == Dump(Hive()));
}

}  // namespace
}  // namespace reg::detail
