#include "dialogs/AboutUnit.h"

using namespace platform;

TAboutBox* AboutBox = nullptr;

TAboutBox::TAboutBox() : Form("AboutBox") {
  SetCaption("О программе..."_a);
  SetBorderStyle(BorderStyle::Dialog);
  SetClientSize(260, 184);
  SetDesignedPosition(280, 139);
}
