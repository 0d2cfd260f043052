// The real message boxes under a real window manager: the Back/Forward box
// is wide enough for its whole caption in the title bar's own font, the
// standard error box is modal to the program but not kept above other
// programs' windows, every box's frame offers only to close and move it, and
// closing a box by Escape or by its close box leaves the toolkit no fault to
// report.
#include <gtk/gtk.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <regex>
#include <string>
#include <utility>
#include <vector>

#include "browser/WebUnit.h"
#include "platform/application.h"
#include "platform/dialogs/message_box.h"
#include "platform/testing.h"
#include "platform/testing/message_loop.h"
#include "support/Desktop.h"
#include "support/Modal.h"
#include "support/Program.h"
#include "support/Windows.h"

// Last: Xlib defines names (None) that the layer's headers use.
#include <gdk/gdkx.h>
#include <pango/pangoxft.h>

using namespace platform;
namespace x11 = testing_support::x11;
using testing_support::OpenMessageBox;

namespace {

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
    // The window manager may frame the box before it draws its title bar.
    ASSERT_TRUE(WaitFor([] {
      GtkWindow* box = OpenMessageBox();
      if (!box) return false;
      unsigned long xid = gdk_x11_window_get_xid(gtk_widget_get_window(GTK_WIDGET(box)));
      return x11::FrameExtents(xid).size() == 4 && TitleLabelWidth(xid) > 0;
    })) << "no framed message box with a title bar";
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

// Whether openbox shows the whole of the open box's title: its text in
// openbox's title font fits the frame's label less the two pixels openbox
// keeps blank at either side. Empty when it does, else what was measured.
std::string WholeTitleShortfall() {
  GtkWindow* box = OpenMessageBox();
  if (!box) return "no message box";
  const unsigned long xid = gdk_x11_window_get_xid(gtk_widget_get_window(GTK_WIDGET(box)));
  PangoFontDescription* font = OpenboxTitleFont();
  if (!font) return "no title font in openbox's configuration";
  int text = TitleTextWidth(gtk_window_get_title(box), font);
  pango_font_description_free(font);
  int label = TitleLabelWidth(xid);
  if (label > 0 && text <= label - 4) return {};
  return "the title bar cuts the caption: text " + std::to_string(text) + " px, label " + std::to_string(label) +
         " px";
}

// The captions wider than a box's least width: the program's own (the
// standard error box, a failed start) and one longer than any of them.
TEST_F(MessageBoxFrameTest, LongCaptionsAreShownWholeInTheTitleBar) {
  const std::string captions[] = {
      AnsiToUtf8(App().Title()),
      "Application Error",
      "Vantrel Intranet Trundel: страница не открылась, сервер не отвечает",
  };
  for (const std::string& caption : captions) {
    SCOPED_TRACE(caption);
    std::string shortfall = "the box did not open";
    Post([&] {
      std::unique_ptr<void, void (*)(void*)> close(&shortfall, [](void*) {
        if (GtkWindow* open = OpenMessageBox()) gtk_dialog_response(GTK_DIALOG(open), GTK_RESPONSE_OK);
      });
      // The window manager may frame the box before it draws its title bar,
      // and lays the title out again once the box has its width.
      WaitFor([&] { return (shortfall = WholeTitleShortfall()).empty(); }, std::chrono::seconds(5));
    });
    ShowMessageBox({.text = "Тест"_a, .caption = Utf8ToAnsi(caption), .flags = MB_ICONSTOP});
    EXPECT_EQ(shortfall, "");
  }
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


// The three boxes the program shows: the Back/Forward box (no owner), the
// standard error box (modal to the program) and the start-up failure box
// (no owner, nothing else running). `show` returns once the box is closed.
struct Box {
  const char* name;
  std::function<void()> show;
  bool owned;  // by the main window
};

std::ostream& operator<<(std::ostream& out, const Box& box) { return out << box.name; }

const Box Boxes[] = {
    {"BackForwardBox", [] { WebMain->DirButtonClick(*WebMain); }, false},
    {"StandardErrorBox",
     [] { ShowMessageBox({.text = "Тест"_a, .caption = "Vantrel Intranet Trundel"_a, .flags = MB_ICONSTOP}); },
     true},
    {"StartUpFailureBox",
     [] {
       ShowMessageBox({.text = "Cannot open file Repl.dat"_a,
                       .caption = "Vantrel Intranet Trundel"_a,
                       .flags = MB_ICONSTOP,
                       .modality = BoxModality::Task});
     },
     false},
};

bool Has(const std::vector<std::string>& names, const std::string& name) {
  return std::find(names.begin(), names.end(), name) != names.end();
}

unsigned long Xid(GtkWindow* window) { return gdk_x11_window_get_xid(gtk_widget_get_window(GTK_WIDGET(window))); }

bool Framed(GtkWindow* window) { return window && x11::FrameExtents(Xid(window)).size() == 4; }

GdkRectangle FrameOf(GtkWindow* window) {
  GdkRectangle frame;
  gdk_window_get_frame_extents(gtk_widget_get_window(GTK_WIDGET(window)), &frame);
  return frame;
}

// Records what the toolkit and GLib report as warnings and critical faults
// while it lives.
class ToolkitComplaints {
 public:
  ToolkitComplaints() {
    for (const char* domain : Domains)
      handlers_.emplace_back(
          domain, g_log_set_handler(domain, GLogLevelFlags(G_LOG_LEVEL_WARNING | G_LOG_LEVEL_CRITICAL), Record, this));
  }
  ~ToolkitComplaints() {
    for (const auto& [domain, id] : handlers_) g_log_remove_handler(domain, id);
  }
  ToolkitComplaints(const ToolkitComplaints&) = delete;
  ToolkitComplaints& operator=(const ToolkitComplaints&) = delete;

  const std::vector<std::string>& Messages() const noexcept { return messages_; }

 private:
  static constexpr const char* Domains[] = {"Gtk", "Gdk", "GLib", "GLib-GObject"};
  static void Record(const gchar* domain, GLogLevelFlags, const gchar* message, gpointer self) {
    static_cast<ToolkitComplaints*>(self)->messages_.push_back(std::string(domain ? domain : "") + ": " +
                                                                (message ? message : ""));
  }
  std::vector<std::pair<const char*, guint>> handlers_;
  std::vector<std::string> messages_;
};

class MessageBoxKindsTest : public MessageBoxFrameTest, public ::testing::WithParamInterface<Box> {};

TEST_P(MessageBoxKindsTest, FrameOffersOnlyToCloseAndMoveTheBoxPlacedAsADialog) {
  bool checked = false;
  Post([&] {
    std::unique_ptr<void, void (*)(void*)> close(&checked, [](void*) {
      if (GtkWindow* open = OpenMessageBox()) gtk_dialog_response(GTK_DIALOG(open), GTK_RESPONSE_OK);
    });
    ASSERT_TRUE(WaitFor([] { return OpenMessageBox() && x11::Managed(Xid(OpenMessageBox())); }))
        << "no framed message box";
    auto allowed = x11::AtomList(Xid(OpenMessageBox()), "_NET_WM_ALLOWED_ACTIONS");
    EXPECT_TRUE(Has(allowed, "_NET_WM_ACTION_CLOSE"));
    EXPECT_TRUE(Has(allowed, "_NET_WM_ACTION_MOVE"));
    for (const char* refused : {"_NET_WM_ACTION_MINIMIZE", "_NET_WM_ACTION_MAXIMIZE_HORZ",
                                "_NET_WM_ACTION_MAXIMIZE_VERT", "_NET_WM_ACTION_RESIZE", "_NET_WM_ACTION_FULLSCREEN"})
      EXPECT_FALSE(Has(allowed, refused)) << refused;
    // The frame hints the program set, for the window managers that read
    // them (icewm, fluxbox) rather than the window's type: move and close
    // only, a border and a title bar only.
    auto motif = x11::MotifHints(Xid(OpenMessageBox()));
    ASSERT_EQ(motif.size(), 5u) << "no Motif frame hints";
    EXPECT_EQ(motif[0] & 3, 3u) << "functions and decorations not both given";
    EXPECT_EQ(motif[1], unsigned(GDK_FUNC_MOVE | GDK_FUNC_CLOSE)) << "functions";
    EXPECT_EQ(motif[2], unsigned(GDK_DECOR_BORDER | GDK_DECOR_TITLE)) << "decorations";
    // Placed as a dialog is: in the middle of its owner, or of the screen,
    // the frame's title bar below the middle at most.
    GdkRectangle box = FrameOf(OpenMessageBox()), around;
    if (GetParam().owned)
      around = FrameOf(WindowOf(*WebMain));
    else
      gdk_monitor_get_geometry(gdk_display_get_primary_monitor(gdk_display_get_default()), &around);
    const long title_bar = x11::FrameExtents(Xid(OpenMessageBox()))[2];
    EXPECT_NEAR(box.x + box.width / 2, around.x + around.width / 2, 2);
    EXPECT_GE(box.y + box.height / 2, around.y + around.height / 2 - 2);
    EXPECT_LE(box.y + box.height / 2, around.y + around.height / 2 + title_bar);
    checked = true;
  });
  GetParam().show();
  EXPECT_TRUE(checked);
}

TEST_P(MessageBoxKindsTest, EscapeAndTheCloseBoxCloseTheBoxWithoutToolkitFaults) {
  struct Way {
    const char* name;
    std::function<void(GtkWindow*)> close;
  };
  const Way ways[] = {
      {"Escape",
       [](GtkWindow* box) {
         testing_support::TypeKey(gtk_dialog_get_widget_for_response(GTK_DIALOG(box), GTK_RESPONSE_OK),
                                  GDK_KEY_Escape);
       }},
      {"close box", [](GtkWindow* box) { x11::SendDeleteWindow(Xid(box)); }},
  };
  for (const Way& way : ways) {
    SCOPED_TRACE(way.name);
    ToolkitComplaints complaints;
    bool pressed = false;
    Post([&] {
      ASSERT_TRUE(WaitFor([] { return Framed(OpenMessageBox()); })) << "no framed message box";
      way.close(OpenMessageBox());
      pressed = true;
      // Should the box stay, OK ends the run, so that the test goes on.
      if (!WaitFor([] { return OpenMessageBox() == nullptr; }, std::chrono::seconds(5)))
        if (GtkWindow* open = OpenMessageBox()) gtk_dialog_response(GTK_DIALOG(open), GTK_RESPONSE_OK);
    });
    GetParam().show();
    ProcessMessages();
    EXPECT_TRUE(pressed);
    EXPECT_EQ(OpenMessageBox(), nullptr) << "the box stayed open";
    EXPECT_TRUE(complaints.Messages().empty()) << "the toolkit reported: " << complaints.Messages().front();
  }
}

INSTANTIATE_TEST_SUITE_P(Boxes, MessageBoxKindsTest, ::testing::ValuesIn(Boxes),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
