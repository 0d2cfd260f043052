// A status line with one simple text and a size grip.
#pragma once

#include <memory>

#include "platform/control.h"

namespace platform {

class StatusBar : public Control {
 public:
  explicit StatusBar(std::string_view name);
  ~StatusBar() override;
  // Replaces the line's text; the same text again changes nothing.
  void SetSimpleText(const AnsiString& text);
  const AnsiString& SimpleText() const noexcept { return text_; }

 private:
  struct Parts;
  std::unique_ptr<Parts> parts_;
  AnsiString text_;
};

}  // namespace platform
