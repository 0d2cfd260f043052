// Stand-ins for the modal boxes, the file-open dialog and the desktop shell:
// they record what would be shown or opened and answer at once.
#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/dialogs/find_dialog.h"
#include "platform/dialogs/message_box.h"
#include "platform/dialogs/open_dialog.h"
#include "platform/dialogs/print_dialog.h"
#include "platform/dialogs/save_dialog.h"
#include "platform/shell.h"
#include "platform/dialogs/sign_in_dialog.h"

namespace testing_support {

class RecordingMessageBoxes : public platform::MessageBoxSeam {
 public:
  RecordingMessageBoxes() { platform::SetMessageBoxSeam(this); }
  ~RecordingMessageBoxes() override { platform::SetMessageBoxSeam(nullptr); }
  int Show(const platform::MessageBoxRequest& request) override {
    shown.push_back(request);
    if (on_show) on_show(request);
    return answer;
  }
  std::vector<platform::MessageBoxRequest> shown;
  // The button pressed: a box with Cancel may be given ID_CANCEL.
  int answer = platform::ID_OK;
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

// Holds each question of a non-blocking dialog open until the test answers
// it, as a user who takes their time.
template <typename Seam, typename Request, typename Question, typename Value, void (*Install)(Seam*)>
class ScriptedQuestions : public Seam {
 public:
  using Reply = std::function<void(const std::optional<Value>&)>;
  ScriptedQuestions() { Install(this); }
  ~ScriptedQuestions() override { Install(nullptr); }
  std::unique_ptr<Question> Ask(const Request& request, Reply answer) override {
    asked.push_back(request);
    pending_ = std::move(answer);
    return std::make_unique<Held>(*this);
  }
  // Whether a question waits for its answer.
  bool Open() const noexcept { return static_cast<bool>(pending_); }
  // The answer; nothing stands for cancel.
  void Answer(const std::optional<Value>& value) {
    Reply answer = std::move(pending_);
    pending_ = nullptr;
    if (answer) answer(value);
  }
  std::vector<Request> asked;
  int withdrawn = 0;  // questions closed by the program unanswered

 private:
  struct Held : Question {
    explicit Held(ScriptedQuestions& owner) : owner_(owner) {}
    ~Held() override {
      if (owner_.pending_) ++owner_.withdrawn;
      owner_.pending_ = nullptr;
    }
    ScriptedQuestions& owner_;
  };
  Reply pending_;
};

// The save dialog; the answer is the full path chosen.
using ScriptedSaveDialog = ScriptedQuestions<platform::SaveDialogSeam, platform::SaveRequest, platform::SaveQuestion,
                                             std::string, platform::SetSaveDialogSeam>;
// The sign-in dialog; the answer is the name and password.
using ScriptedSignInDialog =
    ScriptedQuestions<platform::SignInDialogSeam, platform::SignInRequest, platform::SignInQuestion,
                      platform::SignInCredentials, platform::SetSignInDialogSeam>;

// Counts the print dialogs that would have opened.
class CountingPrintDialog : public platform::PrintDialogSeam {
 public:
  CountingPrintDialog() { platform::SetPrintDialogSeam(this); }
  ~CountingPrintDialog() override { platform::SetPrintDialogSeam(nullptr); }
  void Print() override { ++shown; }
  int shown = 0;
};

// Stands for the find dialog: keeps the page's finder so that the test can
// search as the dialog would.
class ScriptedFindDialog : public platform::FindDialogSeam {
 public:
  ScriptedFindDialog() { platform::SetFindDialogSeam(this); }
  ~ScriptedFindDialog() override { platform::SetFindDialogSeam(nullptr); }
  void Open(platform::PageFinder& page) override {
    ++shown;
    finder = &page;
  }
  int shown = 0;
  platform::PageFinder* finder = nullptr;
};

}  // namespace testing_support
