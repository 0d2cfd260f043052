// The commands that drive the browser control.
#include "browser/WebUnit.h"
#include "platform/errors.h"
#include "platform/dialogs/message_box.h"
#include "Settings.h"

using namespace platform;

namespace {

WideString HomePage() { return Utf8ToWide(settings::HomePageAddress); }

// Back and Forward report their own failures, in a box with no owner so that
// the main window and the browser events go on while it is open.
void ShowWhoops() {
  ShowMessageBox({"Оп-па-чки!"_a, "Ошибка, блин!"_a, MB_OK | MB_ICONSTOP, BoxModality::Ownerless});
}

}  // namespace

void TWebMain::FormShow(Object&) {
  WebBrowser.Navigate(HomePage());
  StartAnimation();
}

void TWebMain::ComboBoxKeyPress(Object& sender, char& key) {
  if (key != '\r') return;
  key = 0;
  if (ComboBox.Text().empty()) return;
  ComboBoxClick(sender);
}

void TWebMain::ComboBoxClick(Object&) {
  // The text as typed: read through the code page, a character outside it
  // would reach the control as "?".
  WideString address = ComboBox.TextAsTyped();
  if (!address.empty()) WebBrowser.Navigate(address);
  StartAnimation();
}

void TWebMain::GoButtonClick(Object& sender) { ComboBoxClick(sender); }

void TWebMain::StopButtonClick(Object&) {
  WebBrowser.Stop();
  SetStatusText("Стоп"_a);
  StopAnimation();
}

void TWebMain::ReloadButtonClick(Object&) {
  StartAnimation();
  WebBrowser.Refresh();
}

void TWebMain::HomeButtonClick(Object&) {
  StartAnimation();
  WebBrowser.Navigate(HomePage());
}

void TWebMain::BackButtonClick(Object&) {
  try {
    StartAnimation();
    WebBrowser.GoBack();
  } catch (...) {
    // Whatever failed in the block, the animation's start included.
    ShowWhoops();
  }
}

void TWebMain::DirButtonClick(Object&) {
  try {
    StartAnimation();
    WebBrowser.GoForward();
  } catch (...) {
    ShowWhoops();
  }
}

void TWebMain::Open1Click(Object&) {
  if (!OpenDialog.Execute(this)) return;
  StartAnimation();
  ComboBox.SetTextAsTyped(OpenDialog.FileName());
  WebBrowser.Navigate(OpenDialog.FileName());
}

void TWebMain::Exit1Click(Object&) { Close(); }
