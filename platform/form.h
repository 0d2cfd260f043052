// A top-level window of the program, with its client area, an optional menu
// bar, and controls docked to its edges or placed freely.
#pragma once

#include <functional>
#include <memory>
#include <string_view>

#include "platform/control.h"
#include "platform/object.h"
#include "platform/text.h"

namespace platform {

class MainMenu;
enum class ShowCommand;  // platform/application.h

namespace internal {
struct FormAccess;
}  // namespace internal

enum class BorderStyle {
  Sizeable,  // ordinary resizable window with minimise and maximise boxes
  Dialog,    // fixed dialog frame, close box only
  Single,    // fixed single border, minimise and close boxes
};

enum class ModalResult { None = 0, Ok = 1, Cancel = 2 };

class Form : public Object {
 public:
  explicit Form(std::string_view name);
  ~Form() override;

  void SetCaption(const AnsiString& caption);
  AnsiString Caption() const;
  void SetBorderStyle(BorderStyle style);
  void SetClientSize(int width, int height);
  // The designed place on the screen; without one the window is centred when
  // first shown.
  void SetDesignedPosition(int left, int top);
  void SetStayOnTop(bool stay_on_top);
  // Turns on the scaling rule: designed at 96 pixels per inch with a text
  // height of 13 pixels, everything is scaled by measured height / 13 when the
  // window's font measures otherwise.
  void EnableScaling();
  double Scale() const noexcept;

  void SetMenu(MainMenu& menu);

  // Layout: a control docked to the top or bottom edge at a designed height,
  // one control filling what is left, or free controls at designed boxes.
  void DockTop(Control& control, int height);
  void DockBottom(Control& control, int height);
  void Fill(Control& control);
  void Put(Control& control, const Bounds& bounds);

  // Runs OnShow (guarded) before the window becomes visible.
  void Show();
  void ShowMaximized();
  void ShowMinimized();
  void Hide();
  bool Visible() const;
  void BringToFront();
  // Shows the window modally to the whole program and returns its result
  // once it closes.
  ModalResult ShowModal();
  bool Modal() const noexcept;
  void SetModalResult(ModalResult result);
  // The close operation: the main window ends the program, any other window
  // is hidden (and a modal run ends with Cancel).
  void Close();
  bool Active() const;

  // Runs the create handler, guarded; the application calls it once.
  void RunCreateHandler();

  std::function<void(Object& sender)> OnCreate;
  std::function<void(Object& sender)> OnShow;

  // The client area's size and the window's place on the screen, in screen
  // pixels.
  Bounds ClientBounds() const;
  Bounds ScreenBounds() const;

 private:
  // The toolkit's window; the layer reaches it through platform/access/form_window_access.h.
  friend struct internal::FormAccess;
  struct Parts;
  void ShowCommon(ShowCommand how);
  void SetFrameHints();
  void ApplyStayOnTop();

  std::unique_ptr<Parts> parts_;
};

}  // namespace platform
