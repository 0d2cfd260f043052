#include "app/StartUp.h"

#include "app/ErrorBox.h"
#include "browser/WebUnit.h"
#include "dialogs/AboutUnit.h"
#include "dialogs/HelpUnit.h"
#include "dialogs/RepUnit.h"
#include "platform/application.h"
#include "Settings.h"

using namespace platform;

namespace app {

void StartUp() {
  App().Initialize(settings::HomePageAddress);
  App().SetTitle("Vantrel Intranet Trundel"_a);
  InstallStandardErrorBox();
  App().CreateForm(WebMain);   // seeds the random generator
  App().CreateForm(AboutBox);
  App().CreateForm(HelpBox);
  App().CreateForm(RepBox);    // reads the remark list, draws the first remark
}

}  // namespace app
