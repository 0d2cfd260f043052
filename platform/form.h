// A top-level window of the program, with its client area, an optional menu
// bar, and controls docked to its edges or placed freely.
#pragma once

#include <functional>
#include <string_view>

#include "platform/control.h"
#include "platform/object.h"
#include "platform/text.h"

struct _GtkWidget;
struct _GtkWindow;

namespace platform {

class MainMenu;
enum class ShowCommand;  // platform/application.h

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
  bool StayOnTop() const noexcept { return stay_on_top_; }
  // Turns on the scaling rule: designed at 96 pixels per inch with a text
  // height of 13 pixels, everything is scaled by measured height / 13 when the
  // window's font measures otherwise.
  void EnableScaling();
  double Scale() const noexcept { return client_.Scale(); }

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
  bool Modal() const noexcept { return modal_loop_ != nullptr; }
  void SetModalResult(ModalResult result);
  ModalResult GetModalResult() const noexcept { return modal_result_; }
  // The close operation: the main window ends the program, any other window
  // is hidden (and a modal run ends with Cancel).
  void Close();
  void SetEnabled(bool enabled);
  bool Active() const;

  // Runs the create handler, guarded; the application calls it once.
  void RunCreateHandler();

  std::function<void(Object& sender)> OnCreate;
  std::function<void(Object& sender)> OnShow;

  // The client area's size and the window's place on the screen, in screen
  // pixels.
  Bounds ClientBounds() const;
  Bounds ScreenBounds() const;

  // Layer-internal.
  void ApplyStayOnTop();
  _GtkWindow* Window() const noexcept;
  _GtkWidget* WindowWidget() const noexcept { return window_; }

 private:
  class FreeArea : public Container {
   public:
    FreeArea();
  };
  void ShowCommon(ShowCommand how);
  void SetFrameHints();

  _GtkWidget* window_;
  _GtkWidget* outer_box_;
  _GtkWidget* client_box_;
  _GtkWidget* top_box_;
  _GtkWidget* bottom_box_;
  FreeArea client_;
  bool filled_ = false;
  bool shown_before_ = false;
  bool positioned_ = false;
  bool stay_on_top_ = false;
  BorderStyle border_style_ = BorderStyle::Sizeable;
  int client_width_ = 0;
  int client_height_ = 0;
  int saved_left_ = 0;
  int saved_top_ = 0;
  void* modal_loop_ = nullptr;
  ModalResult modal_result_ = ModalResult::None;
};

// Stay-on-top windows are lowered while another application is active or a
// modal box of the program is open, and raised again afterwards.
void UpdateStayOnTopWindows();

}  // namespace platform
