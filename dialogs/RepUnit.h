// The remark-of-the-day dialog, fed by Repl.dat.
#pragma once

#include "platform/form.h"

class TRepBox : public platform::Form {
 public:
  TRepBox();
};

extern TRepBox* RepBox;
