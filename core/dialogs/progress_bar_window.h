#pragma once
// ProgressBarWindow: the window long runs show while they go through the components of a
// project (bar 1) and the members of each component (bar 2). It knows nothing of the work: the
// run sets its texts, counts and positions, lets pending window messages run, and reads the stop
// flag after each unit of work.

#include <cstdint>
#include <string>

#include "platform/forms/controls.h"
#include "platform/forms/form.h"

namespace brevanto {

class ProgressBarWindow : public forms::Form {
 public:
  ProgressBarWindow();

  forms::C1Elastic C1ElasticAll{this, "C1ElasticAll"};
  forms::Label lblMessage1{&C1ElasticAll, "lblMessage1"};
  forms::C1Elastic C1ElaProgressBar1{&C1ElasticAll, "C1ElaProgressBar1"};
  forms::Label lblMessage2{&C1ElasticAll, "lblMessage2"};
  forms::C1Elastic C1ElaProgressBar2{&C1ElasticAll, "C1ElaProgressBar2"};
  forms::ButtonPlus btmCancel{&C1ElasticAll, "btmCancel"};

  void Message1(const std::string& text);
  void Message2(const std::string& text);
  // The units that make 100 % of a bar; setting one does not redraw the bar.
  int32_t PRBCount1();
  void PRBCount1(int32_t count);
  int32_t PRBCount2();
  void PRBCount2(int32_t count);
  // The units done; setting one redraws its bar with the percentage as caption.
  int32_t PRBsi1();
  void PRBsi1(int32_t position);
  int32_t PRBsi2();
  void PRBsi2(int32_t position);
  // True once the user pressed Cancel or closed the window, until the window is loaded again.
  bool ProgressBarStop();
  void ProgressBarStop(bool stop);

 private:
  void Form_Load();
  void Form_QueryUnload(int16_t& Cancel, int16_t UnloadMode);
  void btmCancel_Click();
  void SetPosition(const char* property, forms::C1Elastic& bar, int32_t& position,
                   int32_t newPosition, int32_t count);

  bool mStop = false;
  std::string mMessage1;
  std::string mMessage2;
  int32_t mCount1 = 0;
  int32_t mCount2 = 0;
  int32_t mPosition1 = 0;
  int32_t mPosition2 = 0;
};

}  // namespace brevanto
