#pragma once
// frmAbout: the add-in's name and version over its picture, and a link to the maker's home
// page. It closes as soon as it is clicked or loses the focus.

#include <string>

#include "platform/forms/controls.h"
#include "platform/forms/form.h"

namespace brevanto {

// The maker's home page and the notice of the about box.
inline constexpr const char* kHomePage = "https://dorsvik.example/brevanto/";
inline constexpr const char* kHomePageText = "dorsvik.example/brevanto";
inline constexpr const char* kNotice =
    "Copyright (c) Dorsvik. All rights reserved.\r\n"
    "Brevanto is provided as is, without warranty of any kind.";

class frmAbout : public forms::Form {
 public:
  frmAbout();

  forms::Label lblMarlith{this, "lblMarlith"};
  forms::Label lblVersion{this, "lblVersion"};
  forms::Label lblURL{this, "lblURL"};
  forms::Label lblNotice{this, "lblNotice"};

  // The event procedures, for the window layer and for checks.
  void Form_Load();
  void Form_Click();
  void Form_LostFocus();
  void lblURL_Click();
};

}  // namespace brevanto
