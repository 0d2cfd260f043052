// The stay-on-top help window with its built-in text.
#pragma once

#include "platform/form.h"

class THelpBox : public platform::Form {
 public:
  THelpBox();
};

extern THelpBox* HelpBox;
