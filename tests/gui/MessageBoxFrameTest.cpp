// The real message boxes under a real window manager: the Back/Forward box
// is wide enough for its whole caption in the title bar's own font, and the
// standard error box is modal to the program but not kept above other
// programs' windows.
#include <gtk/gtk.h>

#include <algorithm>
#include <optional>
#include <string>

#include "browser/WebUnit.h"
#include "platform/message_box.h"
#include "platform/message_loop.h"
#include "support/Desktop.h"
#include "support/Program.h"

// Last: Xlib defines names (None) that the layer's headers use.
#include <gdk/gdkx.h>

using namespace platform;
namespace x11 = testing_support::x11;

namespace {

GtkWindow* OpenMessageBox() {
  GList* windows = gtk_window_list_toplevels();
  GtkWindow* found = nullptr;
  for (GList* w = windows; w; w = w->next)
    if (GTK_IS_MESSAGE_DIALOG(w->data) && gtk_widget_get_mapped(GTK_WIDGET(w->data))) found = GTK_WINDOW(w->data);
  g_list_free(windows);
  return found;
}

// The caption's width as openbox draws it: its configured title font
// ("sans", 8 points, bold) at the X server's resolution.
int TitleTextWidth(const std::string& caption) {
  Display* display = gdk_x11_get_default_xdisplay();
  double dpi = DisplayHeight(display, 0) * 25.4 / DisplayHeightMM(display, 0);
  PangoFontDescription* font = pango_font_description_from_string("sans bold");
  pango_font_description_set_absolute_size(font, 8 * dpi / 72 * PANGO_SCALE);
  auto* map = pango_cairo_font_map_get_default();
  PangoContext* context = pango_font_map_create_context(map);
  PangoLayout* layout = pango_layout_new(context);
  pango_layout_set_font_description(layout, font);
  pango_layout_set_text(layout, caption.c_str(), -1);
  int width = 0;
  pango_layout_get_pixel_size(layout, &width, nullptr);
  g_object_unref(layout);
  g_object_unref(context);
  pango_font_description_free(font);
  return width;
}

class MessageBoxFrameTest : public testing_support::ProgramTest {
 protected:
  void SetUp() override {
    ProgramTest::SetUp();
    WriteRemarkFile("Реплика\r\n");
    window_manager_.emplace(folder_);
    ASSERT_TRUE(window_manager_->Running());
    StartProgramAndSettle();
    // The real boxes, not the recording ones.
    SetMessageBoxSeam(nullptr);
  }
  std::optional<testing_support::WindowManager> window_manager_;
};

TEST_F(MessageBoxFrameTest, BackForwardBoxShowsItsWholeCaption) {
  bool checked = false;
  Post([&] {
    ASSERT_TRUE(WaitFor([] {
      GtkWindow* box = OpenMessageBox();
      return box && x11::FrameExtents(gdk_x11_window_get_xid(gtk_widget_get_window(GTK_WIDGET(box)))).size() == 4;
    })) << "no framed message box";
    GtkWindow* box = OpenMessageBox();
    EXPECT_STREQ(gtk_window_get_title(box), "Ошибка, блин!");
    auto frame = x11::FrameExtents(gdk_x11_window_get_xid(gtk_widget_get_window(GTK_WIDGET(box))));
    int width = gtk_widget_get_allocated_width(GTK_WIDGET(box)) + int(frame[0] + frame[1]);
    // The title text, the frame's icon and its minimise and close buttons,
    // each about as wide as the title bar is high.
    int needed = TitleTextWidth("Ошибка, блин!") + 3 * int(frame[2]);
    EXPECT_GE(width, needed) << "title text " << TitleTextWidth("Ошибка, блин!") << ", title bar " << frame[2];
    // Modal to the program, not kept above other programs' windows.
    EXPECT_TRUE(gtk_window_get_modal(box) == FALSE);  // the Back/Forward box has no owner
    auto state = x11::NetWmState(gdk_x11_window_get_xid(gtk_widget_get_window(GTK_WIDGET(box))));
    EXPECT_EQ(std::count(state.begin(), state.end(), "_NET_WM_STATE_ABOVE"), 0);
    checked = true;
    gtk_dialog_response(GTK_DIALOG(box), GTK_RESPONSE_OK);
  });
  // Nothing to go forward to: the browser control fails and the box shows.
  WebMain->DirButtonClick(*WebMain);
  EXPECT_TRUE(checked);
}

TEST_F(MessageBoxFrameTest, StandardErrorBoxIsModalToTheProgramOnly) {
  bool checked = false;
  Post([&] {
    ASSERT_TRUE(WaitFor([] { return OpenMessageBox() != nullptr; })) << "no message box";
    GtkWindow* box = OpenMessageBox();
    RunFor(std::chrono::milliseconds(200));
    EXPECT_TRUE(gtk_window_get_modal(box));
    EXPECT_EQ(gtk_window_get_transient_for(box), WebMain->Window());
    auto state = x11::NetWmState(gdk_x11_window_get_xid(gtk_widget_get_window(GTK_WIDGET(box))));
    EXPECT_EQ(std::count(state.begin(), state.end(), "_NET_WM_STATE_ABOVE"), 0) << "kept above every program";
    checked = true;
    gtk_dialog_response(GTK_DIALOG(box), GTK_RESPONSE_OK);
  });
  ShowMessageBox({.text = "Тест"_a, .caption = "Vantrel Intranet Trundel"_a, .flags = MB_ICONSTOP});
  EXPECT_TRUE(checked);
}

}  // namespace
