// A status line with one simple text and a size grip.
#pragma once

#include "platform/control.h"

struct _GtkWidget;

namespace platform {

class StatusBar : public Control {
 public:
  explicit StatusBar(std::string_view name);
  // Replaces the line's text; the same text again changes nothing.
  void SetSimpleText(const AnsiString& text);
  const AnsiString& SimpleText() const noexcept { return text_; }
  // How often the shown text has really changed (a repaint of the line).
  int TextChanges() const noexcept { return changes_; }

 private:
  _GtkWidget* label_;
  AnsiString text_;
  int changes_ = 0;
};

}  // namespace platform
