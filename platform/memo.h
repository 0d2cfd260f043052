// A multi-line text box. Its lines are the text's own lines, between line
// ends; wrapping at the box's width only changes how they are drawn.
#pragma once

#include <cstddef>
#include <vector>

#include "platform/control.h"

namespace platform {

enum class MemoBorder { None, Single };  // Single: the sunken edge
// The system colours a text box's background can take.
enum class MemoColour { Window, InfoBackground, Menu };

class Memo : public Control {
 public:
  explicit Memo(std::string_view name);

  void SetBorder(MemoBorder border);
  void SetColour(MemoColour colour);
  // A read-only box can be selected from and copied, not changed.
  void SetReadOnly(bool read_only);
  bool ReadOnly() const;
  void SetWordWrap(bool word_wrap);
  bool WordWrap() const;
  // The box never shows scroll bars; its text still scrolls with the caret.

  // The lines of the text. A final line end adds no empty line, so an empty
  // box has no lines.
  std::vector<AnsiString> Lines() const;
  void SetLines(const std::vector<AnsiString>& lines);
  // Replaces the text of one line; index LineCount() appends a line.
  // Throws EListError for an index past that.
  void SetLine(std::size_t index, const AnsiString& text);
  void Clear();
  // The whole text, its lines separated by CR LF.
  AnsiString Text() const;
  void SetText(const AnsiString& text);
  AnsiString SelectedText() const;

  // The text box inside the frame takes the focus.
  bool HasFocus() const;
  void SetFocus();

 private:
  MemoBorder border_ = MemoBorder::None;
  MemoColour colour_ = MemoColour::Window;
};

}  // namespace platform
