// The real message boxes under a real window manager: the Back/Forward box
// is wide enough for its whole caption in the title bar's own font, and the
// standard error box is modal to the program but not kept above other
// programs' windows.
#include <gtk/gtk.h>

#include <algorithm>
#include <filesystem>
#include <memory>
#include <optional>
#include <regex>
#include <string>
#include <vector>

#include "browser/WebUnit.h"
#include "platform/message_box.h"
#include "platform/message_loop.h"
#include "platform/testing.h"
#include "support/Desktop.h"
#include "support/Program.h"

// Last: Xlib defines names (None) that the layer's headers use.
#include <gdk/gdkx.h>
#include <pango/pangoxft.h>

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

// The configuration file openbox has loaded: the one it names on the root
// window when it was given one, else the first rc.xml on its search path.
std::filesystem::path OpenboxConfigFile() {
  std::string path = x11::RootTextProperty("_OB_CONFIG_FILE");
  if (!path.empty()) return path;
  std::vector<std::filesystem::path> folders;
  const char* home = g_getenv("XDG_CONFIG_HOME");
  if (home && *home)
    folders.emplace_back(home);
  else if (g_getenv("HOME"))
    folders.push_back(std::filesystem::path(g_getenv("HOME")) / ".config");
  const char* dirs = g_getenv("XDG_CONFIG_DIRS");
  std::string list = dirs && *dirs ? dirs : "/etc/xdg";
  for (std::size_t at = 0; at <= list.size();) {
    std::size_t end = std::min(list.find(':', at), list.size());
    if (end > at) folders.emplace_back(list.substr(at, end - at));
    at = end + 1;
  }
  for (const auto& folder : folders)
    if (std::filesystem::exists(folder / "openbox" / "rc.xml")) return folder / "openbox" / "rc.xml";
  return {};
}

// Openbox's font for the active window's title, as its configuration sets it.
PangoFontDescription* OpenboxTitleFont() {
  std::string xml = testing_support::ReadFile(OpenboxConfigFile());
  std::smatch font;
  if (!std::regex_search(xml, font, std::regex(R"(<font place="ActiveWindow">([\s\S]*?)</font>)"))) return nullptr;
  std::string element = font[1];
  auto field = [&](const char* name, const char* otherwise) {
    std::smatch value;
    std::string pattern = std::string("<") + name + R"(>\s*([^<]*?)\s*</)" + name + ">";
    return std::regex_search(element, value, std::regex(pattern)) ? std::string(value[1]) : std::string(otherwise);
  };
  PangoFontDescription* description = pango_font_description_new();
  pango_font_description_set_family(description, field("name", "sans").c_str());
  // Openbox gives the size in points, at the resolution Xft has for the screen.
  pango_font_description_set_size(description, std::stoi(field("size", "8")) * PANGO_SCALE);
  pango_font_description_set_weight(description,
                                    field("weight", "normal") == "bold" ? PANGO_WEIGHT_BOLD : PANGO_WEIGHT_NORMAL);
  pango_font_description_set_style(description,
                                   field("slant", "normal") == "italic" ? PANGO_STYLE_ITALIC : PANGO_STYLE_NORMAL);
  return description;
}

// The caption's width as openbox lays it out: Pango on Xft, in its font.
int TitleTextWidth(const std::string& caption, const PangoFontDescription* font) {
  Display* display = gdk_x11_get_default_xdisplay();
  PangoContext* context = pango_font_map_create_context(pango_xft_get_font_map(display, DefaultScreen(display)));
  PangoLayout* layout = pango_layout_new(context);
  pango_layout_set_font_description(layout, font);
  pango_layout_set_text(layout, caption.c_str(), -1);
  PangoRectangle logical;
  pango_layout_get_pixel_extents(layout, nullptr, &logical);
  g_object_unref(layout);
  g_object_unref(context);
  return logical.width;
}

struct XWindowPart {
  Window id = 0;
  XWindowAttributes attributes{};
};

std::vector<XWindowPart> ViewableChildren(Display* display, Window window) {
  std::vector<XWindowPart> parts;
  Window root, parent, *children = nullptr;
  unsigned int count = 0;
  if (!XQueryTree(display, window, &root, &parent, &children, &count)) return parts;
  for (unsigned int i = 0; i < count; ++i) {
    XWindowPart part{children[i], {}};
    if (XGetWindowAttributes(display, children[i], &part.attributes) && part.attributes.map_state == IsViewable)
      parts.push_back(part);
  }
  if (children) XFree(children);
  return parts;
}

// The width openbox leaves for the title: the label window of the frame's
// title bar, what is left of the bar beside the icon and the buttons.
// The title bar is the frame's part above the client; the label is the
// widest of its parts, the others being squares as high as the bar and the
// handles at its ends.
int TitleLabelWidth(Window client) {
  Display* display = gdk_x11_get_default_xdisplay();
  Window frame = client, root, parent = 0, *children = nullptr;
  unsigned int count = 0;
  while (XQueryTree(display, frame, &root, &parent, &children, &count) && parent != root) {
    if (children) XFree(children);
    children = nullptr;
    frame = parent;
  }
  if (children) XFree(children);
  XWindowAttributes placed;
  XGetWindowAttributes(display, client, &placed);
  XWindowPart bar;
  for (const XWindowPart& part : ViewableChildren(display, frame))
    if (part.id != client && part.attributes.y + part.attributes.height <= placed.y &&
        part.attributes.height > 4 && part.attributes.width > bar.attributes.width)
      bar = part;
  int widest = 0;
  if (bar.id)
    for (const XWindowPart& part : ViewableChildren(display, bar.id))
      widest = std::max(widest, part.attributes.width);
  return widest;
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
    // Whatever fails below, the box goes, so that the modal run ends.
    std::unique_ptr<void, void (*)(void*)> close(&checked, [](void*) {
      if (GtkWindow* open = OpenMessageBox()) gtk_dialog_response(GTK_DIALOG(open), GTK_RESPONSE_OK);
    });
    ASSERT_TRUE(WaitFor([] {
      GtkWindow* box = OpenMessageBox();
      return box && x11::FrameExtents(gdk_x11_window_get_xid(gtk_widget_get_window(GTK_WIDGET(box)))).size() == 4;
    })) << "no framed message box";
    GtkWindow* box = OpenMessageBox();
    EXPECT_STREQ(gtk_window_get_title(box), "Ошибка, блин!");
    // Openbox cuts the title when its text is wider than the label less
    // the two pixels it keeps blank at either side.
    PangoFontDescription* font = OpenboxTitleFont();
    ASSERT_NE(font, nullptr) << "no title font in openbox's configuration";
    int text = TitleTextWidth("Ошибка, блин!", font);
    pango_font_description_free(font);
    int label = TitleLabelWidth(gdk_x11_window_get_xid(gtk_widget_get_window(GTK_WIDGET(box))));
    ASSERT_GT(label, 0) << "no title bar in the frame";
    EXPECT_LE(text, label - 4) << "the title bar cuts the caption: text " << text << " px, label " << label << " px";
    // Modal to the program, not kept above other programs' windows.
    EXPECT_TRUE(gtk_window_get_modal(box) == FALSE);  // the Back/Forward box has no owner
    auto state = x11::NetWmState(gdk_x11_window_get_xid(gtk_widget_get_window(GTK_WIDGET(box))));
    EXPECT_EQ(std::count(state.begin(), state.end(), "_NET_WM_STATE_ABOVE"), 0);
    checked = true;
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
    EXPECT_EQ(gtk_window_get_transient_for(box), WindowOf(*WebMain));
    auto state = x11::NetWmState(gdk_x11_window_get_xid(gtk_widget_get_window(GTK_WIDGET(box))));
    EXPECT_EQ(std::count(state.begin(), state.end(), "_NET_WM_STATE_ABOVE"), 0) << "kept above every program";
    checked = true;
    gtk_dialog_response(GTK_DIALOG(box), GTK_RESPONSE_OK);
  });
  ShowMessageBox({.text = "Тест"_a, .caption = "Vantrel Intranet Trundel"_a, .flags = MB_ICONSTOP});
  EXPECT_TRUE(checked);
}

}  // namespace
