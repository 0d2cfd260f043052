// The real find dialog: a small window over the main window, not modal, as a
// find dialog is, so that the user can scroll and read the page between
// searches.
#pragma once

#include <gtk/gtk.h>

#include <memory>

#include "platform/dialogs/find_dialog.h"
#include "platform/support/gobject_ptr.h"

namespace platform::internal {

class FindWindow {
 public:
  FindWindow(GtkWindow* parent, PageFinder& finder);
  ~FindWindow();
  FindWindow(const FindWindow&) = delete;
  FindWindow& operator=(const FindWindow&) = delete;

  // Shows the dialog, or brings it forward, with the text ready to retype.
  void Present();

 private:
  static void OnResponse(GtkDialog*, int response, gpointer data);
  static void OnTextChanged(GtkEditable*, gpointer data);
  void FindNext();
  void Hide();

  PageFinder& finder_;
  GObjectPtr<GtkWidget> owner_;
  GtkWidget* dialog_ = nullptr;  // owner_'s, destroyed with this object
  GtkWidget* entry_ = nullptr;
  GtkWidget* match_case_ = nullptr;
  GtkWidget* up_ = nullptr;
  GtkWidget* result_ = nullptr;
  // Answers of searches still under way look here whether the dialog lives.
  std::shared_ptr<FindWindow*> alive_ = std::make_shared<FindWindow*>(this);
};

}  // namespace platform::internal
