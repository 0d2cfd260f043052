// A line of text that sizes itself to its text, in a font of its own. A label
// can act as a link: a hand-pointer cursor, a click, and a hint that pops up
// once the pointer rests on it.
#pragma once

#include <chrono>
#include <functional>
#include <memory>

#include "platform/control.h"

namespace platform {

struct Colour {
  unsigned char red = 0, green = 0, blue = 0;
  friend bool operator==(const Colour&, const Colour&) = default;
};
inline constexpr Colour WindowTextColour{0, 0, 0};
inline constexpr Colour PureBlue{0, 0, 255};

// A font as the layout designs it. The designed face resolves to one the
// machine has: "MS Sans Serif" and "Times New Roman" to the layer's sans and
// serif faces, any other name to itself.
struct Font {
  AnsiString name = "MS Sans Serif";
  int height = 11;  // character height in pixels
  bool bold = false;
  bool italic = false;
  bool underline = false;
  Colour colour = WindowTextColour;
  friend bool operator==(const Font&, const Font&) = default;
};

enum class Cursor { Default, HandPoint };

// How long the pointer must rest on a label before its hint shows, and how
// long the hint stays.
inline constexpr std::chrono::milliseconds HintPause{500};
inline constexpr std::chrono::milliseconds HintHidePause{2500};

class Label : public Control {
 public:
  explicit Label(std::string_view name);
  ~Label() override;

  void SetCaption(const AnsiString& caption);
  AnsiString Caption() const;
  void SetFont(const Font& font);
  // For a designed text: the caption is kept within the designed width by
  // setting the stand-in face a little smaller where it runs wider.
  void SetFitsDesignedWidth(bool fits);

  void SetCursor(Cursor cursor);

  // The hint shows only when ShowHint is on.
  void SetHint(const AnsiString& hint);
  void SetShowHint(bool show_hint);

  // What a mouse click does: runs OnClick, guarded.
  void Click();
  std::function<void(Object& sender)> OnClick;

 private:
  struct Parts;
  void PointerEntered(int x_root, int y_root);
  void PointerMoved(int x_root, int y_root);
  void PointerLeft();
  void PointerPressed();
  void PointerReleased(bool inside);
  void ApplyFont();
  double FittedSize() const;
  bool HintShown() const;
  void StartRestTimer();
  void ShowHintNow();
  void HideHint();
  void StopTimers();

  std::unique_ptr<Parts> parts_;
  Font font_;
  bool fit_designed_width_ = false;
  Cursor cursor_ = Cursor::Default;
  AnsiString hint_;
  bool show_hint_ = false;
  bool pressed_ = false;
  int pointer_x_ = 0;
  int pointer_y_ = 0;
};

}  // namespace platform
