// The About box: product, version, copyright line and the maker's links.
#pragma once

#include "platform/bevel.h"
#include "platform/flat_button.h"
#include "platform/form.h"
#include "platform/image.h"
#include "platform/label.h"

class TAboutBox : public platform::Form {
 public:
  TAboutBox();

  // Controls, in the order in which they are created and painted.
  platform::Bevel Bevel1{"Bevel1"};
  platform::Label Label1{"Label1"};
  platform::Label Label2{"Label2"};
  platform::Label Label3{"Label3"};
  platform::Image Image1{"Image1"};
  platform::Label Label4{"Label4"};
  platform::Label Label5{"Label5"};
  platform::Label Label6{"Label6"};
  platform::Label Label7{"Label7"};
  platform::GlyphButton BitBtn1{"BitBtn1"};

  void Label4Click(platform::Object& sender);
  void Label5Click(platform::Object& sender);
};

extern TAboutBox* AboutBox;
