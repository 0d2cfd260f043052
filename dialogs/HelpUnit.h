// The stay-on-top help window with its built-in text.
#pragma once

#include "platform/form.h"
#include "platform/memo.h"

class THelpBox : public platform::Form {
 public:
  THelpBox();

  platform::Memo HelpMemo{"HelpMemo"};
};

extern THelpBox* HelpBox;
