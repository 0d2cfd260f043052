#include "dialogs/RepUnit.h"

using namespace platform;

TRepBox* RepBox = nullptr;

TRepBox::TRepBox() : Form("RepBox") {
  SetCaption("Реплика дня"_a);
  SetBorderStyle(BorderStyle::Dialog);
  SetClientSize(249, 120);
  SetDesignedPosition(287, 184);
}
