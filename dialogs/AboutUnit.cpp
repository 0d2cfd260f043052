#include "dialogs/AboutUnit.h"

#include "browser/ShellOpen.h"
#include "Settings.h"

using namespace platform;

TAboutBox* AboutBox = nullptr;

TAboutBox::TAboutBox() : Form("AboutBox") {
  SetCaption("О программе..."_a);
  SetBorderStyle(BorderStyle::Dialog);
  SetClientSize(260, 184);
  SetDesignedPosition(280, 139);
  // The main window's scaling rule holds here too: with a larger font the
  // designed boxes would not hold their texts.
  EnableScaling();

  Put(Bevel1, {64, 16, 185, 129});

  Put(Label1, {72, 24, 149, 19});
  Label1.SetCaption("VT Intranet Trundel"_a);
  Label1.SetFont({.name = "Times New Roman", .height = 16, .bold = true, .italic = true, .colour = PureBlue});
  Put(Label2, {72, 48, 59, 13});
  Label2.SetCaption("Version 1.00"_a);
  Put(Label3, {72, 72, 149, 13});
  Label3.SetCaption(Utf8ToAnsi(settings::LegalCopyright));

  Put(Image1, {8, 48, 41, 41});
  Image1.SetPicture("icon.png");
  Image1.SetAccessibleName("Значок программы"_a);

  // The two links: blue, underlined, a hand pointer and a hint of their own.
  auto link = [this](Label& label, const Bounds& bounds, const AnsiString& target, const AnsiString& hint) {
    Put(label, bounds);
    label.SetCaption(target);
    label.SetFont({.name = "MS Sans Serif", .height = 11, .underline = true, .colour = PureBlue});
    label.SetCursor(Cursor::HandPoint);
    label.SetHint(hint);
    label.SetShowHint(true);
  };
  link(Label4, {104, 96, 72, 13}, Utf8ToAnsi(settings::FeedbackEmailAddress),
       "Присылайте замечания и предложения..."_a);
  link(Label5, {104, 120, 98, 13}, Utf8ToAnsi(settings::HomePageAddress),
       "Здесь можно получить свежие версии программ..."_a);

  Put(Label6, {72, 96, 31, 13});
  Label6.SetCaption("E-mail:"_a);
  Put(Label7, {72, 120, 26, 13});
  Label7.SetCaption("Web:"_a);
  // The texts of the design keep to their designed widths; the two links
  // hold addresses of any length and size themselves to them.
  for (Label* label : {&Label1, &Label2, &Label3, &Label6, &Label7}) label->SetFitsDesignedWidth(true);

  Put(BitBtn1, {96, 154, 75, 25});
  BitBtn1.SetCaption("OK"_a);
  BitBtn1.SetGlyph("ok.png");
  BitBtn1.SetDefault(true);
  BitBtn1.SetFocus();
  // The OK kind of button: a press ends the modal showing with OK.
  BitBtn1.OnClick = [this](Object&) { SetModalResult(ModalResult::Ok); };

  Label4.OnClick = [this](Object& sender) { Label4Click(sender); };
  Label5.OnClick = [this](Object& sender) { Label5Click(sender); };
}

void TAboutBox::Label4Click(Object&) { ShellOpen("mailto:"_a + Label4.Caption()); }

void TAboutBox::Label5Click(Object&) { ShellOpen(Label5.Caption()); }
