// naive_indent FOLDER: the simplest tool that re-indents a VB6 project, the yardstick of the road
// benchmark. In one pass over each code file of the folder (.bas .cls .frm .ctl .pag .dob .dsr)
// it reads the file whole, indents each line by the first keyword of the line and writes the
// file back in place. It knows nothing of continued lines, strings, comments or hidden headers:
// what it does per byte is the least a re-indenter can do.

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <string>
#include <string_view>

namespace {

namespace fs = std::filesystem;

bool StartsWithWord(std::string_view line, std::string_view word) {
  if (line.size() < word.size()) return false;
  for (size_t i = 0; i < word.size(); ++i)
    if ((line[i] >= 'a' && line[i] <= 'z' ? line[i] - 'a' + 'A' : line[i]) != word[i]) return false;
  return line.size() == word.size() || line[word.size()] == ' ' || line[word.size()] == '(';
}

bool EndsWithThen(std::string_view line) {
  while (!line.empty() && line.back() == ' ') line.remove_suffix(1);
  if (line.size() < 4) return false;
  std::string_view tail = line.substr(line.size() - 4);
  return (tail[0] | 0x20) == 't' && (tail[1] | 0x20) == 'h' && (tail[2] | 0x20) == 'e' &&
         (tail[3] | 0x20) == 'n';
}

// How the line moves the indentation: `before` applies to the line itself, `after` to the
// lines that follow it. A procedure's declaration starts at the margin whatever came before
// (a declaration repeated under #If and #Else has one End for both), so that an unclosed block
// never pushes the rest of a long module further right.
void Levels(std::string_view line, int& before, int& after, bool& margin) {
  before = after = 0;
  margin = false;
  for (std::string_view scope : {"PUBLIC ", "PRIVATE ", "FRIEND ", "STATIC "})
    if (StartsWithWord(line, scope.substr(0, scope.size() - 1))) line.remove_prefix(scope.size());
  if (StartsWithWord(line, "END") || StartsWithWord(line, "NEXT") || StartsWithWord(line, "LOOP") ||
      StartsWithWord(line, "WEND")) {
    before = -1;
  } else if (StartsWithWord(line, "ELSE") || StartsWithWord(line, "ELSEIF") ||
             StartsWithWord(line, "CASE")) {
    before = -1;
    after = 1;
  } else if (StartsWithWord(line, "IF")) {
    after = EndsWithThen(line) ? 1 : 0;
  } else if (StartsWithWord(line, "SUB") || StartsWithWord(line, "FUNCTION") ||
             StartsWithWord(line, "PROPERTY")) {
    margin = true;
    after = line.find(": End ") == std::string_view::npos ? 1 : 0;
  } else if (StartsWithWord(line, "FOR") || StartsWithWord(line, "DO") ||
             StartsWithWord(line, "WHILE") || StartsWithWord(line, "WITH") ||
             StartsWithWord(line, "SELECT") || StartsWithWord(line, "TYPE") ||
             StartsWithWord(line, "ENUM") || StartsWithWord(line, "BEGIN")) {
    // A block opened and closed on one line ("... : End Function") leaves the level as it was.
    after = line.find(": End ") == std::string_view::npos ? 1 : 0;
  }
}

bool IsCodeFile(const fs::path& path) {
  std::string ext = path.extension().string();
  for (char& c : ext) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  for (const char* known : {".bas", ".cls", ".frm", ".ctl", ".pag", ".dob", ".dsr"})
    if (ext == known) return true;
  return false;
}

// `text` and `out` are the caller's, kept from one file to the next.
bool Reindent(const fs::path& path, std::string& text, std::string& out) {
  {
    std::ifstream in(path, std::ios::binary | std::ios::ate);
    if (!in) return false;
    text.resize(static_cast<size_t>(in.tellg()));
    in.seekg(0);
    if (!in.read(text.data(), static_cast<std::streamsize>(text.size()))) return false;
  }
  out.clear();
  out.reserve(text.size() + text.size() / 4);
  int level = 0;
  size_t at = 0;
  while (at < text.size()) {
    size_t end = text.find('\n', at);
    const size_t next = end == std::string::npos ? text.size() : end + 1;
    if (end == std::string::npos) end = text.size();
    size_t stop = end;
    if (stop > at && text[stop - 1] == '\r') --stop;
    size_t start = at;
    while (start < stop && (text[start] == ' ' || text[start] == '\t')) ++start;
    const std::string_view line(text.data() + start, stop - start);
    int before = 0, after = 0;
    bool margin = false;
    Levels(line, before, after, margin);
    level = margin ? 0 : std::max(0, level + before);
    if (!line.empty()) out.append(static_cast<size_t>(level) * 4, ' ');
    out.append(line);
    out.append(text, stop, next - stop);  // the line's own break
    level = std::max(0, level + after);
    at = next;
  }
  std::ofstream file(path, std::ios::binary | std::ios::trunc);
  file << out;
  return static_cast<bool>(file.flush());
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::cerr << "usage: naive_indent FOLDER\n";
    return 2;
  }
  std::error_code ec;
  size_t files = 0;
  std::string text, out;
  for (const auto& entry : fs::directory_iterator(argv[1], ec)) {
    if (!entry.is_regular_file() || !IsCodeFile(entry.path())) continue;
    if (!Reindent(entry.path(), text, out)) {
      std::cerr << "naive_indent: cannot re-indent " << entry.path() << "\n";
      return 1;
    }
    ++files;
  }
  if (ec) {
    std::cerr << "naive_indent: cannot list " << argv[1] << ": " << ec.message() << "\n";
    return 1;
  }
  std::printf("%zu files\n", files);
  return 0;
}
