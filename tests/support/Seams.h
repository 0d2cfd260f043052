// Stand-ins for the modal boxes, the file-open dialog and the desktop shell:
// they record what would be shown or opened and answer at once.
#pragma once

#include <functional>
#include <optional>
#include <vector>

#include "platform/message_box.h"
#include "platform/open_dialog.h"
#include "platform/shell.h"

namespace testing_support {

class RecordingMessageBoxes : public platform::MessageBoxSeam {
 public:
  RecordingMessageBoxes() { platform::SetMessageBoxSeam(this); }
  ~RecordingMessageBoxes() override { platform::SetMessageBoxSeam(nullptr); }
  int Show(const platform::MessageBoxRequest& request) override {
    shown.push_back(request);
    if (on_show) on_show(request);
    return platform::ID_OK;
  }
  std::vector<platform::MessageBoxRequest> shown;
  // Runs while the box would be up, e.g. to look at the program meanwhile.
  std::function<void(const platform::MessageBoxRequest&)> on_show;
};

class RecordingShell : public platform::ShellSeam {
 public:
  RecordingShell() { platform::SetShellSeam(this); }
  ~RecordingShell() override { platform::SetShellSeam(nullptr); }
  void Execute(const platform::ShellRequest& request) override { requests.push_back(request); }
  std::vector<platform::ShellRequest> requests;
};

class ScriptedOpenDialog : public platform::OpenDialogSeam {
 public:
  ScriptedOpenDialog() { platform::SetOpenDialogSeam(this); }
  ~ScriptedOpenDialog() override { platform::SetOpenDialogSeam(nullptr); }
  std::optional<platform::WideString> Choose(const platform::OpenDialog& dialog) override {
    ++shown;
    last_filter = dialog.Filter();
    last_filter_index = dialog.FilterIndex();
    return answer;
  }
  std::optional<platform::WideString> answer;  // nothing = the user cancels
  int shown = 0;
  platform::AnsiString last_filter;
  int last_filter_index = 0;
};

}  // namespace testing_support
