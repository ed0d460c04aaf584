#include "core/dialogs/progress_bar_window.h"

#include <algorithm>
#include <cmath>

#include "core/errors/traced.h"
#include "platform/vb/numbers.h"
#include "platform/win/window.h"

namespace brevanto {

namespace {
constexpr const char* kObject = "ProgressBarWindow";
}  // namespace

ProgressBarWindow::ProgressBarWindow() : Form(kObject) {
  SetBorderStyle(forms::vbFixedSingle);
  SetScaleWidth(5385);
  SetScaleHeight(2160);
  // Centred on the screen it opens over.
  win::RECT screen;
  if (win::GetWindowRect(win::GetDesktopWindow(), &screen)) {
    const forms::Twips screenWidth = (screen.right - screen.left) * win::TwipsPerPixelX();
    const forms::Twips screenHeight = (screen.bottom - screen.top) * win::TwipsPerPixelY();
    Move((screenWidth - Width()) / 2, (screenHeight - Height()) / 2);
  }

  C1ElasticAll.Move(0, 0, 5385, 2160);
  lblMessage1.Move(1245, 90, 4050, 240);
  lblMessage1.SetCaption("Message1");
  C1ElaProgressBar1.Move(1245, 390, 4050, 360);
  C1ElaProgressBar1.SetCaption("Modules:");
  C1ElaProgressBar1.SetFont(forms::StdFont("MS Sans Serif", 8.25));
  lblMessage2.Move(1245, 810, 4050, 240);
  lblMessage2.SetCaption("Message2");
  C1ElaProgressBar2.Move(1245, 1110, 4050, 360);
  C1ElaProgressBar2.SetCaption("Procedures:");
  C1ElaProgressBar2.SetFont(forms::StdFont("MS Sans Serif", 8.25));
  btmCancel.Move(2130, 1710, 1185, 360);
  btmCancel.SetCaption("Cancel");

  On(Load, &ProgressBarWindow::Form_Load);
  On(QueryUnload, &ProgressBarWindow::Form_QueryUnload);
  On(btmCancel.Click, &ProgressBarWindow::btmCancel_Click);
}

// The window's controls keep their values while it is unloaded and nothing here loads it again:
// a run that goes on setting texts and positions after the user closed the window neither fails
// nor brings it back, and the stop flag stays set.

void ProgressBarWindow::Message1(const std::string& text) {
  TracedProc(kObject, "Message1")
      .Run({[&] { mMessage1 = text; }, [&] { lblMessage1.SetCaption(mMessage1); }});
}

void ProgressBarWindow::Message2(const std::string& text) {
  TracedProc(kObject, "Message2")
      .Run({[&] { mMessage2 = text; }, [&] { lblMessage2.SetCaption(mMessage2); }});
}

int32_t ProgressBarWindow::PRBCount1() {
  int32_t value = 0;
  TracedProc(kObject, "PRBCount1").Run([&] { value = mCount1; });
  return value;
}

void ProgressBarWindow::PRBCount1(int32_t count) {
  TracedProc(kObject, "PRBCount1").Run([&] { mCount1 = count; });
}

int32_t ProgressBarWindow::PRBCount2() {
  int32_t value = 0;
  TracedProc(kObject, "PRBCount2").Run([&] { value = mCount2; });
  return value;
}

void ProgressBarWindow::PRBCount2(int32_t count) {
  TracedProc(kObject, "PRBCount2").Run([&] { mCount2 = count; });
}

int32_t ProgressBarWindow::PRBsi1() {
  int32_t value = 0;
  TracedProc(kObject, "PRBsi1").Run([&] { value = mPosition1; });
  return value;
}

void ProgressBarWindow::PRBsi1(int32_t position) {
  SetPosition("PRBsi1", C1ElaProgressBar1, mPosition1, position, mCount1);
}

int32_t ProgressBarWindow::PRBsi2() {
  int32_t value = 0;
  TracedProc(kObject, "PRBsi2").Run([&] { value = mPosition2; });
  return value;
}

void ProgressBarWindow::PRBsi2(int32_t position) {
  SetPosition("PRBsi2", C1ElaProgressBar2, mPosition2, position, mCount2);
}

void ProgressBarWindow::SetPosition(const char* property, forms::C1Elastic& bar, int32_t& position,
                                    int32_t newPosition, int32_t count) {
  double percent = 0;
  TracedProc(kObject, property)
      .Run({
          [&] { position = newPosition; },
          [&] {
            percent = count >= 1 ? std::floor(static_cast<double>(position) / count * 100.0) : 0.0;
          },
          [&] {
            // A percentage beyond the 16-bit range is an overflow. The bar itself cannot fill
            // past its ends; its caption tells the percentage as it is.
            const int16_t fill = vb::CInt(percent);
            bar.SetFloodPercent(std::clamp<int16_t>(fill, 0, 100));
          },
          [&] { bar.SetCaption(std::to_string(static_cast<long long>(percent)) + "%"); },
      });
}

bool ProgressBarWindow::ProgressBarStop() {
  bool value = false;
  TracedProc(kObject, "ProgressBarStop").Run([&] { value = mStop; });
  return value;
}

void ProgressBarWindow::ProgressBarStop(bool stop) {
  TracedProc(kObject, "ProgressBarStop").Run([&] { mStop = stop; });
}

void ProgressBarWindow::Form_Load() {
  TracedProc(kObject, "Form_Load").Run([&] { mStop = false; });
}

void ProgressBarWindow::btmCancel_Click() {
  TracedProc(kObject, "btmCancel_Click").Run([&] { mStop = true; });
}

void ProgressBarWindow::Form_QueryUnload(int16_t& /*Cancel*/, int16_t /*UnloadMode*/) {
  // Any way the window goes away stops the run; nothing here may keep it open.
  ResumeNext([&] { mStop = true; });
}

}  // namespace brevanto
