// The remark-of-the-day dialog, fed by Repl.dat.
#pragma once

#include "platform/flat_button.h"
#include "platform/form.h"
#include "platform/memo.h"
#include "platform/string_list.h"

class TRepBox : public platform::Form {
 public:
  TRepBox();

  // Controls, in tab order. The remark list is never shown.
  platform::GlyphButton BitBtn1{"BitBtn1"};
  platform::StringList ListBox1{"ListBox1"};
  platform::Memo RepMemo{"RepMemo"};

  void FormCreate(platform::Object& sender);
  void BitBtn1Click(platform::Object& sender);
};

extern TRepBox* RepBox;
