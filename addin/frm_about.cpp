#include "addin/frm_about.h"

#include <fmt/format.h>

#include "core/errors/globals.h"
#include "core/errors/traced.h"
#include "platform/system/services.h"
#include "platform/vb/error.h"

namespace brevanto {

namespace {

constexpr int32_t kCantCreateObject = 429;

forms::StdFont Tahoma(double size) {
  return forms::StdFont("Tahoma", size);
}

}  // namespace

frmAbout::frmAbout() : forms::Form("frmAbout") {
  SetCaption("About");
  SetBorderStyle(forms::vbSizableToolWindow);
  SetScaleWidth(5610);
  SetScaleHeight(2775);

  lblMarlith.Move(240, 300, 3375, 615);
  auto font = Tahoma(26.25);
  font.SetItalic(true);
  lblMarlith.SetFont(font);
  lblMarlith.SetForeColor(forms::RGB(255, 255, 0));

  lblVersion.Move(3840, 660, 1605, 240);
  lblVersion.SetFont(Tahoma(8.25));
  lblVersion.SetForeColor(forms::vbWhite);
  lblVersion.SetCaption("version:");

  lblURL.Move(120, 1800, 2535, 375);
  font = Tahoma(8.25);
  font.SetBold(true);
  font.SetUnderline(true);
  lblURL.SetFont(font);
  lblURL.SetForeColor(forms::vbWhite);
  lblURL.SetCaption(kHomePageText);
  lblURL.SetMousePointer(99);

  lblNotice.Move(120, 2280, 5535, 495);
  lblNotice.SetFont(Tahoma(6.75));
  lblNotice.SetForeColor(forms::RGB(224, 224, 224));
  lblNotice.SetCaption(kNotice);
  lblNotice.SetWordWrap(true);

  On(Load, &frmAbout::Form_Load);
  On(Click, &frmAbout::Form_Click);
  On(LostFocus, &frmAbout::Form_LostFocus);
  On(lblURL.Click, &frmAbout::lblURL_Click);
}

void frmAbout::Form_Load() {
  TracedProc proc("frmAbout", "Form_Load");
  proc.Run({
      [&] { lblMarlith.SetCaption(kAppTitle); },
      [&] {
        lblVersion.SetCaption(
            fmt::format("{} {}.{}.{}", lblVersion.Caption(), kAppMajor, kAppMinor, kAppRevision));
      },
  });
}

void frmAbout::Form_Click() {
  TracedProc proc("frmAbout", "Form_Click");
  proc.Run([&] { forms::Unload(*this); });
}

void frmAbout::Form_LostFocus() {
  TracedProc proc("frmAbout", "Form_LostFocus");
  proc.Run([&] { forms::Unload(*this); });
}

// The page opens in the desktop's browser, in a window of its own; the about box stays open.
void frmAbout::lblURL_Click() {
  TracedProc proc("frmAbout", "lblURL_Click");
  proc.Run([&] {
    if (sys::ShellExecute("open", kHomePage, "", "") <= 32) {
      vb::Raise(
          kCantCreateObject,
          fmt::format("ActiveX component can't create object: no browser opens {}", kHomePage));
    }
  });
}

}  // namespace brevanto
