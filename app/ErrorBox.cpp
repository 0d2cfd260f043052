#include "app/ErrorBox.h"

#include <cxxabi.h>

#include <cstdio>
#include <cstdlib>
#include <typeinfo>

#include "app/ErrorText.h"
#include "platform/application.h"
#include "platform/errors.h"
#include "platform/dialogs/message_box.h"

using namespace platform;

namespace app {
namespace {

AnsiString MessageOf(const std::exception& error) {
  if (auto* own = dynamic_cast<const Exception*>(&error)) return own->Message();
  return Utf8ToAnsi(error.what());
}

std::string KindNameOf(const std::exception& error) {
  if (auto* own = dynamic_cast<const Exception*>(&error)) return own->KindName();
  int status = 0;
  char* name = abi::__cxa_demangle(typeid(error).name(), nullptr, nullptr, &status);
  std::string result = status == 0 && name ? name : typeid(error).name();
  // The demangled name is a malloc buffer, so it is freed here, after result has copied it; free
  // accepts the null of a failed call.
  std::free(name);
  return result;
}

}  // namespace

void InstallStandardErrorBox() {
  App().SetExceptionHandler([](const std::exception& error) {
    ShowMessageBox({ErrorBoxText(MessageOf(error)), App().Title(), MB_OK | MB_ICONSTOP, BoxModality::Application});
  });
}

int ReportStartupFailure(std::exception_ptr error) {
  AnsiString text;
  try {
    std::rethrow_exception(error);
  } catch (const std::exception& e) {
    const void* address = nullptr;
    if (auto* own = dynamic_cast<const Exception*>(&e)) address = own->RaiseAddress();
    text = StartupFailureText(KindNameOf(e), Utf8ToAnsi(ModuleFileName()), ModuleOffset(address), MessageOf(e));
  } catch (...) {
    text = StartupFailureText("Exception", Utf8ToAnsi(ModuleFileName()), 0, "");
  }
  // On stderr always, for a start from a terminal or a script; in a box as
  // well once the display is open, for a start from the desktop.
  std::fprintf(stderr, "%s\n", AnsiToUtf8(text).c_str());
  if (App().Initialized()) ShowMessageBox({text, "Application Error", MB_OK | MB_ICONSTOP, BoxModality::Task});
  return 1;
}

}  // namespace app
