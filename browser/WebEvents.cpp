// What the browser control reports while a page loads.
#include "browser/WebUnit.h"

using namespace platform;

void TWebMain::WebBrowserBeforeNavigate(Object&, const WideString& URL) {
  // Joined in UTF-16, then converted through the code page as a whole. The
  // address as the user can read it: a Cyrillic path is shown in letters,
  // not in escapes.
  WideString text = u"Соединение с " + AddressAsShown(URL) + u"...";
  SetStatusText(WideToAnsi(text));
}

void TWebMain::WebBrowserDownloadBegin(Object&) {
  SetStatusText("Соединение установлено..."_a);
  // An address entry holds the address as shown, and only that: choosing it
  // hands that text to Navigate, and the engine's encoding of it is the
  // address it had named, for the shown form decodes nothing that the code
  // page lacks or that the engine would write back otherwise.
  AnsiString name = WideToAnsi(WebBrowser.LocationName());
  ComboBox.Insert(0, name);
}

void TWebMain::WebBrowserDownloadComplete(Object&) {
  SetStatusText("Выполнено"_a);
  StopAnimation();
}
