#include "dialogs/HelpUnit.h"

using namespace platform;

THelpBox* HelpBox = nullptr;

THelpBox::THelpBox() : Form("HelpBox") {
  SetCaption("Справка"_a);
  SetBorderStyle(BorderStyle::Single);
  SetClientSize(227, 279);
  SetDesignedPosition(275, 132);
  SetStayOnTop(true);
}
