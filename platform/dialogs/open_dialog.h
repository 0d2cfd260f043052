// The file-open dialog. What the user picks comes through a seam so that a
// test can answer the dialog instead of a person.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "platform/object.h"
#include "platform/text.h"

namespace platform {

class Form;

struct FileFilter {
  AnsiString description;            // "HTML файлы (*.htm;*.html)"
  std::vector<std::string> patterns;  // "*.htm", "*.html"
};

// Splits "Desc|*.a;*.b|Desc2|*.*" into its filters.
std::vector<FileFilter> ParseFilter(const AnsiString& filter);

class OpenDialog : public Object {
 public:
  explicit OpenDialog(std::string_view name) : Object(name) {}

  void SetFilter(const AnsiString& filter) { filter_ = filter; }
  const AnsiString& Filter() const noexcept { return filter_; }
  // Counted from 1: the choice selected when the dialog opens.
  void SetFilterIndex(int index) { filter_index_ = index; }
  int FilterIndex() const noexcept { return filter_index_; }
  void SetResizable(bool resizable) { resizable_ = resizable; }
  bool Resizable() const noexcept { return resizable_; }

  // Shows the dialog modally; true with FileName() set when the user chose a
  // file, false when they cancelled.
  bool Execute(Form* owner);
  // The chosen file's full path, every character as the file system names
  // it: no code page stands between the user's choice and the page loaded.
  const WideString& FileName() const noexcept { return file_name_; }

 private:
  AnsiString filter_;
  int filter_index_ = 1;
  bool resizable_ = false;
  WideString file_name_;
};

// Answers open dialogs in place of the real one.
class OpenDialogSeam {
 public:
  virtual ~OpenDialogSeam() = default;
  // The full path chosen, or nothing for cancel.
  virtual std::optional<WideString> Choose(const OpenDialog& dialog) = 0;
};
// Null restores the real dialog.
void SetOpenDialogSeam(OpenDialogSeam* seam);

}  // namespace platform
