// Buttons with a glyph left of the caption. A glyph is a 32 x 16 picture of
// two 16 x 16 images, normal then disabled; the colour of its bottom-left
// pixel is transparent.
#pragma once

#include <functional>
#include <memory>

#include "platform/control.h"
#include "platform/pictures.h"

namespace platform {

class GlyphButtonBase : public Control {
 public:
  ~GlyphButtonBase() override;
  void SetCaption(const AnsiString& caption);
  AnsiString Caption() const;
  // Throws EResourceError when the picture is missing or malformed.
  void SetGlyph(const PictureName& glyph);
  // What a mouse click does: runs OnClick, guarded.
  void Click();

  std::function<void(Object& sender)> OnClick;

 protected:
  GlyphButtonBase(std::string_view name, bool takes_focus);

 private:
  struct Parts;
  void ShowGlyphForState();
  std::unique_ptr<Parts> parts_;
};

// A toolbar button: its border shows only while the mouse is over it or it
// is pressed, and it never takes the keyboard focus.
class FlatButton : public GlyphButtonBase {
 public:
  explicit FlatButton(std::string_view name) : GlyphButtonBase(name, false) {}
};

// A push button with a glyph that takes the focus; it may be its window's
// default button (Enter) and may end a modal run with a result.
class GlyphButton : public GlyphButtonBase {
 public:
  explicit GlyphButton(std::string_view name) : GlyphButtonBase(name, true) {}
  void SetDefault(bool is_default);
};

}  // namespace platform
