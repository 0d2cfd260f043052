// The About box: product, version, copyright line and the maker's links.
#pragma once

#include "platform/form.h"

class TAboutBox : public platform::Form {
 public:
  TAboutBox();
};

extern TAboutBox* AboutBox;
