// A control: one widget of a window's layout, placed at its designed box.
#pragma once

#include <memory>
#include <string_view>

#include "platform/object.h"
#include "platform/text.h"

namespace platform {

namespace internal {
struct NewWidget;
struct WidgetAccess;
}  // namespace internal

struct Bounds {
  int left = 0;
  int top = 0;
  int width = 0;
  int height = 0;
  friend bool operator==(const Bounds&, const Bounds&) = default;
};

class Control : public Object {
 public:
  ~Control() override;

  // The designed box, in the window's designed pixels.
  const Bounds& DesignedBounds() const noexcept { return bounds_; }
  // Where the toolkit really put the control, relative to its window's client
  // area, in screen pixels.
  Bounds ActualBounds() const;

  bool Visible() const;
  bool HasFocus() const;
  void SetFocus();

  void SetDesignedBounds(const Bounds& bounds) { bounds_ = bounds; }

  // The name a screen reader announces: what a person sees on the control
  // or would call it. The control's own name stays the code's.
  virtual void SetAccessibleName(const AnsiString& name);

 protected:
  // Takes ownership of a new widget and names it after the control.
  Control(std::string_view name, internal::NewWidget widget);

 private:
  // The toolkit's widget; the layer reaches it through platform/access/widget_access.h.
  friend struct internal::WidgetAccess;
  struct Native;
  std::unique_ptr<Native> native_;
  Bounds bounds_;
};

// A control that holds others at designed positions (a form's free area, a
// panel). Positions and sizes are scaled by the window's scale factor.
class Container : public Control {
 public:
  void Put(Control& child, const Bounds& bounds);
  double Scale() const noexcept { return scale_; }
  void SetScale(double scale) noexcept { scale_ = scale; }

 protected:
  Container(std::string_view name, internal::NewWidget fixed);

 private:
  double scale_ = 1.0;
};

// A designed length in screen pixels at the given scale.
int Scaled(int length, double scale);

}  // namespace platform
