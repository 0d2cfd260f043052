// The "save as" dialog for files the page engine downloads. It never blocks:
// the question is asked, the program goes on, and the answer comes later.
// What the user picks comes through a seam so that a test can answer instead
// of a person.
#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>

namespace platform {

struct SaveRequest {
  std::string file_name;  // the suggested name, already cleaned (UTF-8)
  std::string folder;     // where the dialog opens (file-system encoding)
};

// The full path chosen, or nothing when the user cancelled.
using SaveAnswer = std::function<void(const std::optional<std::string>& path)>;

// One open question. Dropping it closes the dialog without an answer.
class SaveQuestion {
 public:
  virtual ~SaveQuestion() = default;
};

// Asks in place of the real dialog. The answer must not be given from inside
// Ask; it may come at any time while the question is held.
class SaveDialogSeam {
 public:
  virtual ~SaveDialogSeam() = default;
  virtual std::unique_ptr<SaveQuestion> Ask(const SaveRequest& request, SaveAnswer answer) = 0;
};
// Null restores the real dialog.
void SetSaveDialogSeam(SaveDialogSeam* seam);

}  // namespace platform
