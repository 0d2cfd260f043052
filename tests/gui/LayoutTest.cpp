// The main window's geometry at the designed resolution and at larger ones:
// the font follows the resolution, every control sits at its designed box
// scaled by measured text height / 13, the page area lies between the
// toolbar and the status line, what a resize changes, and that the flat
// buttons never take the focus.
#include <gtk/gtk.h>

#include <cmath>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "browser/WebUnit.h"
#include "platform/application.h"
#include "platform/support/stylesheet.h"
#include "platform/testing.h"
#include "platform/testing/message_loop.h"
#include "support/Desktop.h"
#include "support/Program.h"
#include "support/Windows.h"

using namespace platform;
using testing_support::ProgramTest;

namespace platform {
// How a box reads in a failure message (found by argument lookup).
static std::ostream& operator<<(std::ostream& out, const Bounds& b) {
  return out << "(" << b.left << ", " << b.top << "; " << b.width << " x " << b.height << ")";
}
}  // namespace platform

namespace {

Bounds ScaledBox(const Bounds& b, double scale) {
  return {Scaled(b.left, scale), Scaled(b.top, scale), Scaled(b.width, scale), Scaled(b.height, scale)};
}

// A screen resolution, and what the window font and the scaling rule make
// of it: the font scaled by the ratio of the resolutions (in whole pixels),
// the stand-in face's text height at that size, and the client area scaled
// by that height / 13.
struct Resolution {
  int dpi;
  int font_pixels;
  int text_height;
  int client_width, client_height;
};

std::ostream& operator<<(std::ostream& out, const Resolution& r) { return out << r.dpi << " dpi"; }

const Resolution Resolutions[] = {
    {96, 11, 13, 611, 395},   // designed: nothing is scaled
    {120, 14, 16, 752, 486},  // 125 per cent text
    {144, 17, 20, 940, 608},  // 150 per cent text
};

struct Placed {
  const Control& control;
  Bounds designed;  // within the client area
};

class LayoutTest : public ProgramTest, public ::testing::WithParamInterface<Resolution> {
 protected:
  void SetUp() override {
    ProgramTest::SetUp();
    if (GetParam().dpi != 96) testing_support::x11::SetResolution(GetParam().dpi);
    WriteRemarkFile("Реплика\r\n"_a);
    StartProgramAndSettle();
    scale_ = Main().Scale();
    RecordProperty("measured_text_height", MeasuredTextHeight());
    RecordProperty("scale", std::to_string(scale_));
  }

  // The controls on Panel1 (which sits at the client area's top left, so
  // their boxes within it are also their boxes in the client area).
  std::vector<Placed> Toolbar() const {
    TWebMain& m = Main();
    return {
        {m.Animate1, {0, 0, 41, 41}},        {m.ComboBox, {48, 0, 457, 21}},    {m.GoButton, {504, 0, 81, 22}},
        {m.BackButton, {48, 24, 65, 22}},    {m.DirButton, {120, 24, 65, 22}},  {m.StopButton, {192, 24, 81, 22}},
        {m.ReloadButton, {280, 24, 81, 22}}, {m.HomeButton, {368, 24, 81, 22}}, {m.OpenButton, {456, 24, 81, 22}},
    };
  }

  std::vector<const FlatButton*> FlatButtons() const {
    TWebMain& m = Main();
    return {&m.GoButton, &m.BackButton, &m.DirButton, &m.StopButton, &m.ReloadButton, &m.HomeButton, &m.OpenButton};
  }

  void ExpectToolbarAtItsDesignedBoxes() {
    for (const Placed& row : Toolbar()) {
      EXPECT_EQ(row.control.DesignedBounds(), row.designed) << row.control.Name();
      EXPECT_EQ(row.control.ActualBounds(), ScaledBox(row.designed, scale_)) << row.control.Name();
    }
  }

  // Resizes the client area and waits until the toolkit has allocated it.
  void ResizeClientTo(int width, int height) {
    Bounds outer = Main().ScreenBounds();
    Bounds client = Main().ClientBounds();
    int menu = outer.height - client.height;
    gtk_window_resize(WindowOf(Main()), width, height + menu);
    ASSERT_TRUE(WaitFor(
        [&] {
          Bounds now = Main().ClientBounds();
          return now.width == width && now.height == height &&
                 Main().StatusBar.ActualBounds().top == height - Scaled(19, scale_);
        },
        std::chrono::seconds(5)))
        << "the client area did not become " << width << " x " << height << ", it is " << Main().ClientBounds();
    RunFor(std::chrono::milliseconds(50));
  }

  void ExpectPageAreaFillsTheRest(int width, int height) {
    int panel = Scaled(49, scale_), status = Scaled(19, scale_);
    EXPECT_EQ(Main().Panel1.ActualBounds(), (Bounds{0, 0, width, panel}));
    EXPECT_EQ(Main().WebBrowser.ActualBounds(), (Bounds{0, panel, width, height - panel - status}));
    EXPECT_EQ(Main().StatusBar.ActualBounds(), (Bounds{0, height - status, width, status}));
  }

  double scale_ = 1.0;
};

// The font size of a widget's text as the toolkit draws it, in pixels.
double FontPixels(GtkWidget* widget) {
  PangoFontDescription* font = nullptr;
  gtk_style_context_get(gtk_widget_get_style_context(widget), gtk_widget_get_state_flags(widget), "font", &font,
                        nullptr);
  double pixels = font ? pango_font_description_get_size(font) / double(PANGO_SCALE) : 0;
  // The toolkit keeps a stylesheet's pixels as points at the resolution.
  if (font && !pango_font_description_get_size_is_absolute(font)) pixels = pixels * ScreenResolution() / 72.0;
  if (font) pango_font_description_free(font);
  return pixels;
}

// The first widget that shows text styled as a label: a label, or the
// status line's own text.
GtkWidget* FirstLabelIn(GtkWidget* widget) {
  return testing_support::FirstWidgetUnder(widget, [](GtkWidget* w) {
    return GTK_IS_LABEL(w) || g_strcmp0(gtk_widget_class_get_css_name(GTK_WIDGET_GET_CLASS(w)), "label") == 0;
  });
}

TEST_P(LayoutTest, FontFollowsTheResolutionAndTheWindowScalesByItsTextHeight) {
  const Resolution& r = GetParam();
  EXPECT_DOUBLE_EQ(ScreenResolution(), r.dpi);
  // Captions of the toolbar and the menu bar, the address box and the
  // status line: all in the window font at the screen's resolution.
  GtkWidget* menu_bar = gtk_widget_get_parent(gtk_widget_get_parent(WidgetOf(Main().Panel1)));
  std::vector<std::pair<std::string, GtkWidget*>> texts = {
      {"GoButton's caption", FirstLabelIn(WidgetOf(Main().GoButton))},
      {"OpenButton's caption", FirstLabelIn(WidgetOf(Main().OpenButton))},
      {"address box", EntryOf(Main().ComboBox)},
      {"status line", FirstLabelIn(WidgetOf(Main().StatusBar))},
      {"menu bar", FirstLabelIn(menu_bar)},
  };
  for (auto& [name, widget] : texts) {
    ASSERT_NE(widget, nullptr) << name;
    EXPECT_NEAR(FontPixels(widget), r.font_pixels, 0.01) << name;
  }
  EXPECT_EQ(MeasuredTextHeight(), r.text_height);
  EXPECT_DOUBLE_EQ(scale_, r.text_height / 13.0);
  EXPECT_EQ(Main().ClientBounds(), (Bounds{0, 0, r.client_width, r.client_height}));
  // Three boxes worked out by hand from the designed ones.
  auto scaled = [&](int length) { return int(std::lround(length * r.text_height / 13.0)); };
  EXPECT_EQ(Main().ComboBox.ActualBounds(), (Bounds{scaled(48), 0, scaled(457), scaled(21)}));
  EXPECT_EQ(Main().OpenButton.ActualBounds(), (Bounds{scaled(456), scaled(24), scaled(81), scaled(22)}));
  EXPECT_EQ(Main().StatusBar.ActualBounds(),
            (Bounds{0, r.client_height - scaled(19), r.client_width, scaled(19)}));
  // The text fits the boxes it was designed for: the address box's text and
  // the status line's text within their heights.
  for (GtkWidget* widget : {EntryOf(Main().ComboBox), FirstLabelIn(WidgetOf(Main().StatusBar))}) {
    int minimum = 0, natural = 0;
    gtk_widget_get_preferred_height(widget, &minimum, &natural);
    EXPECT_LE(minimum, gtk_widget_get_allocated_height(widget)) << gtk_widget_get_name(widget);
  }
}

TEST_P(LayoutTest, EveryToolbarControlSitsAtItsDesignedBox) {
  EXPECT_DOUBLE_EQ(scale_, GetParam().text_height / 13.0);
  ExpectToolbarAtItsDesignedBoxes();
  // The Go button overlaps the address box's right edge by one pixel.
  Bounds combo = Main().ComboBox.ActualBounds(), go = Main().GoButton.ActualBounds();
  EXPECT_EQ(combo.left + combo.width - go.left, Scaled(1, scale_));
}

TEST_P(LayoutTest, EachFlatButtonShowsItsWholeGlyphAndCaptionInsideItsBox) {
  for (const FlatButton* button : FlatButtons()) {
    GtkWidget* widget = WidgetOf(*button);
    GtkAllocation box;
    gtk_widget_get_allocation(widget, &box);
    GtkWidget* content = gtk_bin_get_child(GTK_BIN(widget));
    GList* parts = gtk_container_get_children(GTK_CONTAINER(content));
    ASSERT_EQ(g_list_length(parts), 2u) << button->Name();
    GtkWidget* glyph = GTK_WIDGET(parts->data);
    GtkWidget* caption = GTK_WIDGET(parts->next->data);
    g_list_free(parts);
    GtkAllocation image, label;
    gtk_widget_get_allocation(glyph, &image);
    gtk_widget_get_allocation(caption, &label);
    int label_minimum = 0, label_natural = 0;
    gtk_widget_get_preferred_width(caption, &label_minimum, &label_natural);
    EXPECT_TRUE(gtk_widget_get_visible(glyph)) << button->Name();
    // The glyph keeps its own 16 x 16 at every resolution; with a taller
    // caption beside it, its box grows in height only.
    int glyph_minimum = 0, glyph_natural = 0;
    gtk_widget_get_preferred_height(glyph, &glyph_minimum, &glyph_natural);
    EXPECT_EQ(image.width, 16) << button->Name();
    EXPECT_EQ(glyph_natural, 16) << button->Name();
    EXPECT_EQ(image.height, std::max(16, label.height)) << button->Name();
    EXPECT_GE(label.width, label_natural) << button->Name() << ": the caption is cut";
    EXPECT_EQ(label.x - (image.x + image.width), 4) << button->Name() << ": glyph and caption 4 pixels apart";
    // Glyph and caption together, centred in the box.
    int left_gap = image.x - box.x, right_gap = box.x + box.width - (label.x + label.width);
    EXPECT_LE(std::abs(left_gap - right_gap), 1) << button->Name();
    EXPECT_GE(left_gap, 1) << button->Name();
    EXPECT_GE(image.y, box.y) << button->Name();
    EXPECT_LE(image.y + image.height, box.y + box.height) << button->Name();
    EXPECT_LE(label.y + label.height, box.y + box.height) << button->Name();
  }
}

TEST_P(LayoutTest, PageAreaFillsBetweenToolbarAndStatusLine) {
  int width = Scaled(611, scale_), height = Scaled(395, scale_);
  EXPECT_EQ(Main().ClientBounds(), (Bounds{0, 0, width, height}));
  ExpectPageAreaFillsTheRest(width, height);
  // Scaled apart, the three heights may round to one pixel more or less
  // than the scaled page area.
  EXPECT_NEAR(Scaled(327, scale_), Main().WebBrowser.ActualBounds().height, scale_ == 1.0 ? 0 : 1);
}

TEST_P(LayoutTest, ResizeMovesOnlyThePanelWidthThePageAreaAndTheStatusLine) {
  for (auto [designed_width, designed_height] : {std::pair{900, 640}, std::pair{700, 200}, std::pair{611, 395}}) {
    int width = Scaled(designed_width, scale_), height = Scaled(designed_height, scale_);
    SCOPED_TRACE(std::to_string(width) + " x " + std::to_string(height));
    ResizeClientTo(width, height);
    ExpectToolbarAtItsDesignedBoxes();
    EXPECT_EQ(Main().ComboBox.ActualBounds().width, Scaled(457, scale_));
    ExpectPageAreaFillsTheRest(width, height);
  }
}

TEST_P(LayoutTest, FlatButtonsNeverTakeTheFocus) {
  std::map<std::string, int> clicks;
  for (const FlatButton* button : FlatButtons())
    const_cast<FlatButton*>(button)->OnClick = [&clicks, button](Object&) { ++clicks[button->Name()]; };
  GtkWidget* entry = EntryOf(Main().ComboBox);
  gtk_widget_grab_focus(entry);
  ASSERT_EQ(gtk_window_get_focus(WindowOf(Main())), entry);

  // Real clicks, through the X server: each runs its handler, none moves
  // the focus away from the address box.
  for (const FlatButton* button : FlatButtons()) {
    testing_support::ClickWithPointer(*button);
    EXPECT_EQ(clicks[button->Name()], 1) << button->Name() << " did not get the click";
    EXPECT_EQ(gtk_window_get_focus(WindowOf(Main())), entry) << button->Name() << " took the focus";
  }

  // Nor does Tab ever stop on one.
  std::set<GtkWidget*> focused;
  for (int i = 0; i < 30; ++i) {
    if (!gtk_widget_child_focus(GTK_WIDGET(WindowOf(Main())), GTK_DIR_TAB_FORWARD)) continue;
    focused.insert(gtk_window_get_focus(WindowOf(Main())));
  }
  for (const FlatButton* button : FlatButtons()) EXPECT_EQ(focused.count(WidgetOf(*button)), 0u) << button->Name();
  EXPECT_EQ(focused.count(entry), 1u) << "Tab never reached the address box";
}

INSTANTIATE_TEST_SUITE_P(Resolutions, LayoutTest, ::testing::ValuesIn(Resolutions),
                         [](const auto& info) { return std::to_string(info.param.dpi) + "dpi"; });

}  // namespace
