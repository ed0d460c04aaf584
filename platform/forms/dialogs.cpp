/*
 * Emulates the common file and font dialogs without showing anything. Each call takes the person's
 * next answer from User and checks it against the record's flags as the system dialog would. It
 * then writes the choice back into the caller's record and records a transcript entry. When the
 * flags ask for a hook, it runs first against a short-lived window that it may move, and that
 * window's final place is kept for LastCommonDialogRect. FileDialog serves both GetOpenFileName
 * and GetSaveFileName; ChooseFont parses its own answer format into the LogFont.
 */
#include "platform/forms/dialogs.h"

#include <cmath>
#include <filesystem>
#include <vector>

#include <fmt/format.h>

#include "platform/forms/msgbox.h"
#include "platform/forms/user.h"
#include "platform/vb/numbers.h"
#include "platform/vb/strings.h"
#include "platform/win/window.h"

namespace forms {

namespace {

// Written only by RunHook, so it keeps the place of the last dialog that had a hook, however many
// dialogs without one ran since.
win::RECT gLastDialogRect;

// Cuts a NUL-padded buffer at its first NUL; with no NUL, find gives npos and the whole string
// comes back.
std::string BeforeNul(const std::string& buffer) {
  return buffer.substr(0, buffer.find('\0'));
}

// Both separators count, so C:\a/b.mdb gives b.mdb; a bare name comes back as it is.
std::string NameOf(const std::string& path) {
  const size_t slash = path.find_last_of("/\\");
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

// Empty for a bare name, which the folder check in FileDialog then skips.
std::string FolderOf(const std::string& path) {
  const size_t slash = path.find_last_of("/\\");
  return slash == std::string::npos ? std::string() : path.substr(0, slash);
}

// The dialog's own window lives while the hook sees it; a hook that centres it moves it, and the
// place it ended up is kept for whoever wants to know.
void RunHook(const DialogHook& hook, const std::string& caption, int width, int height,
             bool explorerStyle) {
  win::CreateParams frame;
  frame.className = "#32770";
  frame.caption = caption;
  frame.style = win::WS_POPUP | win::WS_CAPTION | win::WS_SYSMENU | win::WS_VISIBLE;
  frame.rect = win::RECT{0, 0, width, height};
  const win::HWND dialog = win::CreateWindowEx(frame);
  // The hook receives the frame itself, unless explorerStyle adds a child of the same size: then
  // the hook gets that child and reaches the frame through its parent.
  win::HWND hookWindow = dialog;
  if (explorerStyle) {
    win::CreateParams child;
    child.className = "#32770";
    child.style = win::WS_CHILD | win::WS_VISIBLE;
    child.parent = dialog;
    child.rect = win::RECT{0, 0, width, height};
    hookWindow = win::CreateWindowEx(child);
  }
  // If the hook throws, the frame is destroyed before the exception goes on, so no window outlives
  // the call.
  try {
    hook(hookWindow, win::WM_INITDIALOG, 0, 0);
  } catch (...) {
    win::DestroyWindow(dialog);
    throw;
  }
  // Read after the hook, so a hook that moved or centred the frame leaves its new place here.
  win::GetWindowRect(dialog, &gLastDialogRect);
  win::DestroyWindow(dialog);
}

// Fills with NULs up to length; a longer text is returned whole, so callers check the size first.
std::string PadTo(std::string text, int32_t length) {
  if (static_cast<int32_t>(text.size()) < length)
    text.append(static_cast<size_t>(length) - text.size(), '\0');
  return text;
}

bool FileDialog(OpenFileName& ofn, bool save) {
  const char* kind = save ? "save file dialog" : "open file dialog";
  // An empty title falls back to the system dialog's caption for the kind, e.g. "Save As".
  const std::string title = ofn.title.empty() ? (save ? "Save As" : "Open") : ofn.title;
  if ((ofn.flags & OFN_ENABLEHOOK) != 0 && ofn.hook) {
    RunHook(ofn.hook, title, 563, 419, (ofn.flags & OFN_EXPLORER) != 0);
  }
  const std::string what = fmt::format("{} \"{}\"", kind, title);
  const std::string reply =
      User::Get().TakeAnswer(what, "a path (or use \"file PATH\"), OK or Cancel");

  TranscriptEntry entry;
  entry.kind = TranscriptEntry::Kind::FileDialog;
  entry.text = kind;
  entry.title = title;
  if (reply == "Cancel") {
    entry.answer = "Cancel";
    User::Get().Record(std::move(entry));
    return false;
  }
  // "OK" confirms the name the caller proposed in the file buffer; any other answer is the typed
  // path itself.
  const std::string chosen = reply == "OK" ? BeforeNul(ofn.file) : reply;
  if (chosen.empty()) User::Get().RejectAnswer(fmt::format("{} has no file name to confirm", what));

  // Several files are answered as "folder|name|name".
  std::vector<std::string> parts = vb::Split(chosen, "|");
  const bool multi = (ofn.flags & OFN_ALLOWMULTISELECT) != 0;
  if (parts.size() > 1 && !multi) {
    User::Get().RejectAnswer(fmt::format("{} takes one file, not \"{}\"", what, chosen));
  }
  std::vector<std::string> paths;
  // A single name gets defExt only when its last component has no dot, so "proposed" with "mdb"
  // becomes "proposed.mdb" and a dot in a folder does not count; parts[0] is updated because the
  // buffer below is built from parts.
  if (parts.size() == 1) {
    std::string path = parts[0];
    if (!ofn.defExt.empty() && NameOf(path).find('.') == std::string::npos) {
      path += "." + ofn.defExt;
    }
    parts[0] = path;
    paths.push_back(path);
  } else {
    // parts[0] is the folder and the rest are names in it, so "dir|a.mdb|b.mdb" checks dir/a.mdb
    // and dir/b.mdb.
    for (size_t i = 1; i < parts.size(); ++i) {
      paths.push_back((std::filesystem::path(parts[0]) / parts[i]).string());
    }
  }
  for (const std::string& path : paths) {
    std::error_code ec;
    if ((ofn.flags & OFN_FILEMUSTEXIST) != 0 && !std::filesystem::is_regular_file(path, ec)) {
      User::Get().RejectAnswer(fmt::format(
          "{}: the file \"{}\" does not exist, the dialog would not take it", what, path));
    }
    const std::string folder = FolderOf(path);
    // Errors land in ec instead of throwing, so a failing query counts as absent.
    if ((ofn.flags & OFN_PATHMUSTEXIST) != 0 && !folder.empty() &&
        !std::filesystem::is_directory(folder, ec)) {
      User::Get().RejectAnswer(fmt::format(
          "{}: the folder \"{}\" does not exist, the dialog would not take it", what, folder));
    }
  }

  // A file that is there already is replaced only when the person says so; otherwise the dialog
  // stays open for another choice.
  std::error_code ec;
  // Asked only on save, with the flag, for one existing file; "No" records the refused choice and
  // runs FileDialog again on the next answer, while "Yes" goes on to return this file.
  if (save && (ofn.flags & OFN_OVERWRITEPROMPT) != 0 && paths.size() == 1 &&
      std::filesystem::exists(paths.front(), ec) &&
      MsgBox(NameOf(paths.front()) + " already exists.\r\nDo you want to replace it?",
             vbYesNo + vbExclamation, "Confirm Save As") == vbNo) {
    entry.answer = chosen + " (not replaced)";
    User::Get().Record(std::move(entry));
    return FileDialog(ofn, save);
  }

  // Every part ends with NUL and several parts get a second one, e.g. "dir\0a.mdb\0b.mdb\0\0"; a
  // single file is "path\0" with the padding supplying the rest.
  std::string buffer;
  for (const std::string& part : parts) {
    buffer += part;
    buffer += '\0';
  }
  if (parts.size() > 1) buffer += '\0';
  // Checked before ofn.file is written, so a choice that does not fit leaves the buffer as the
  // caller gave it.
  if (static_cast<int32_t>(buffer.size()) > ofn.maxFile) {
    // The system's dialog fails the same way when the buffer is too small for the choice.
    entry.answer = fmt::format("{} (does not fit the buffer of {})", chosen, ofn.maxFile);
    User::Get().Record(std::move(entry));
    return false;
  }
  ofn.file = PadTo(buffer, ofn.maxFile);
  // For several files paths.front() joins the folder and the first name, so the title is that
  // first name; a name with no room for its NUL leaves fileTitle as it was.
  if (ofn.maxFileTitle > 0) {
    const std::string name = NameOf(paths.front());
    if (static_cast<int32_t>(name.size()) < ofn.maxFileTitle) {
      ofn.fileTitle = PadTo(name, ofn.maxFileTitle);
    }
  }
  entry.answer = chosen;
  User::Get().Record(std::move(entry));
  return true;
}

}  // namespace

win::RECT LastCommonDialogRect() {
  return gLastDialogRect;
}

bool GetOpenFileName(OpenFileName& ofn) {
  return FileDialog(ofn, false);
}
bool GetSaveFileName(OpenFileName& ofn) {
  return FileDialog(ofn, true);
}

bool ChooseFont(ChooseFontRecord& cf) {
  // Without a LogFont there is nothing to propose or fill, so the call fails before any hook runs
  // or any answer is taken.
  if (cf.logFont == nullptr) return false;
  const std::string title = "Font";
  if ((cf.flags & CF_ENABLEHOOK) != 0 && cf.hook) RunHook(cf.hook, title, 430, 330, false);
  const std::string what = "font dialog";
  const std::string reply =
      User::Get().TakeAnswer(what, "a font (\"Arial, 10, Bold\"), OK or Cancel");

  TranscriptEntry entry;
  entry.kind = TranscriptEntry::Kind::FontDialog;
  entry.title = title;
  LogFont& lf = *cf.logFont;
  if (reply == "Cancel") {
    entry.answer = "Cancel";
    User::Get().Record(std::move(entry));
    return false;
  }
  if (reply != "OK") {
    const std::vector<std::string> parts = vb::Split(reply, ",");
    // The first comma-separated piece is the face name; the others, in any order, are a size or
    // style words matched without regard to case.
    std::string name = vb::Trim(parts[0]);
    if (name.empty())
      User::Get().RejectAnswer(fmt::format("{}: the answer \"{}\" names no font", what, reply));
    bool bold = false, italic = false, underline = false, strike = false;
    // Starts from the record's pointSize in tenths, or 8 points when it is unset.
    double size = cf.pointSize > 0 ? cf.pointSize / 10.0 : 8.0;
    for (size_t i = 1; i < parts.size(); ++i) {
      const std::string word = vb::Trim(parts[i]);
      if (vb::EqualsNoCase(word, "Bold")) {
        bold = true;
      } else if (vb::EqualsNoCase(word, "Italic")) {
        italic = true;
      } else if (vb::EqualsNoCase(word, "Underline")) {
        underline = true;
      } else if (vb::EqualsNoCase(word, "Strikethrough")) {
        strike = true;
      } else if (vb::IsNumeric(word) && vb::Val(word) > 0) {
        size = vb::Val(word);
      } else {
        User::Get().RejectAnswer(fmt::format(
            "{}: \"{}\" in the answer \"{}\" is not a size or a style", what, word, reply));
      }
    }
    // 10.5 points gives 105 tenths, which goes back into pointSize.
    const int32_t tenths = static_cast<int32_t>(std::lround(size * 10));
    // sizeMin and sizeMax are whole points, hence the factor of ten; a bound of zero or less is
    // ignored.
    if ((cf.flags & CF_LIMITSIZE) != 0 && ((cf.sizeMin > 0 && tenths < cf.sizeMin * 10) ||
                                           (cf.sizeMax > 0 && tenths > cf.sizeMax * 10))) {
      User::Get().RejectAnswer(
          fmt::format("{}: the size {} is outside {} to {}", what, size, cf.sizeMin, cf.sizeMax));
    }
    if (name.size() > 31) name.resize(31);
    lf.faceName = name;
    // Points become pixels through twips, 20 per point: at 15 twips per pixel, 10.5 points is 210
    // twips or 14 pixels, stored negative as a character height.
    lf.height = -static_cast<int32_t>(std::lround(size * 20.0 / win::TwipsPerPixelY()));
    lf.weight = bold ? 700 : 400;
    lf.italic = italic ? 255 : 0;
    lf.underline = underline ? 255 : 0;
    lf.strikeOut = strike ? 255 : 0;
    cf.pointSize = tenths;
  } else if (cf.pointSize == 0 && lf.height != 0) {
    cf.pointSize =
        static_cast<int32_t>(std::lround(std::abs(lf.height) * win::TwipsPerPixelY() / 20.0 * 10));
  }
  // fontType and the transcript follow the LogFont as it now stands, so they hold for OK as well
  // as for a typed font; weight 700 or more counts as bold.
  cf.fontType = (lf.weight >= 700 ? BOLD_FONTTYPE : REGULAR_FONTTYPE) |
                (lf.italic != 0 ? ITALIC_FONTTYPE : 0) | SCREEN_FONTTYPE;
  entry.answer = fmt::format("{}, {}{}{}", lf.faceName, cf.pointSize / 10.0,
                             lf.weight >= 700 ? ", Bold" : "", lf.italic != 0 ? ", Italic" : "");
  User::Get().Record(std::move(entry));
  return true;
}

}  // namespace forms
