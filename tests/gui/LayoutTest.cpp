// The main window's geometry at the designed resolution: every control at
// its designed box, the page area between the toolbar and the status line,
// what a resize changes, and that the flat buttons never take the focus.
#include <gtk/gtk.h>

#include <map>
#include <set>
#include <string>
#include <vector>

#include "browser/WebUnit.h"
#include "platform/application.h"
#include "platform/message_loop.h"
#include "platform/stylesheet.h"
#include "support/Desktop.h"
#include "support/Program.h"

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

struct Placed {
  const Control& control;
  Bounds designed;  // within the client area
};

class LayoutTest : public ProgramTest {
 protected:
  void SetUp() override {
    ProgramTest::SetUp();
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
    gtk_window_resize(Main().Window(), width, height + menu);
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

TEST_F(LayoutTest, EveryToolbarControlSitsAtItsDesignedBox) {
  // At 96 dpi the window font measures 13 pixels, so nothing is scaled.
  EXPECT_EQ(MeasuredTextHeight(), 13) << "the scaling rule applies; the boxes below are scaled by " << scale_;
  EXPECT_DOUBLE_EQ(scale_, MeasuredTextHeight() == 13 ? 1.0 : MeasuredTextHeight() / 13.0);
  ExpectToolbarAtItsDesignedBoxes();
  // The Go button overlaps the address box's right edge by one pixel.
  Bounds combo = Main().ComboBox.ActualBounds(), go = Main().GoButton.ActualBounds();
  EXPECT_EQ(combo.left + combo.width - go.left, Scaled(1, scale_));
}

TEST_F(LayoutTest, EachFlatButtonShowsItsWholeGlyphAndCaptionInsideItsBox) {
  for (const FlatButton* button : FlatButtons()) {
    GtkWidget* widget = button->Widget();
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
    EXPECT_EQ(image.width, 16) << button->Name();
    EXPECT_EQ(image.height, 16) << button->Name();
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

TEST_F(LayoutTest, PageAreaFillsBetweenToolbarAndStatusLine) {
  int width = Scaled(611, scale_), height = Scaled(395, scale_);
  EXPECT_EQ(Main().ClientBounds(), (Bounds{0, 0, width, height}));
  ExpectPageAreaFillsTheRest(width, height);
  EXPECT_EQ(Scaled(327, scale_), Main().WebBrowser.ActualBounds().height);
}

TEST_F(LayoutTest, ResizeMovesOnlyThePanelWidthThePageAreaAndTheStatusLine) {
  for (auto [width, height] : {std::pair{900, 640}, std::pair{700, 200}, std::pair{611, 395}}) {
    SCOPED_TRACE(std::to_string(width) + " x " + std::to_string(height));
    ResizeClientTo(width, height);
    ExpectToolbarAtItsDesignedBoxes();
    EXPECT_EQ(Main().ComboBox.ActualBounds().width, Scaled(457, scale_));
    ExpectPageAreaFillsTheRest(width, height);
  }
}

TEST_F(LayoutTest, FlatButtonsNeverTakeTheFocus) {
  std::map<std::string, int> clicks;
  for (const FlatButton* button : FlatButtons())
    const_cast<FlatButton*>(button)->OnClick = [&clicks, button](Object&) { ++clicks[button->Name()]; };
  GtkWidget* entry = Main().ComboBox.Entry();
  gtk_widget_grab_focus(entry);
  ASSERT_EQ(gtk_window_get_focus(Main().Window()), entry);

  // Real clicks, through the X server: each runs its handler, none moves
  // the focus away from the address box.
  for (const FlatButton* button : FlatButtons()) {
    testing_support::ClickWithPointer(*button);
    EXPECT_EQ(clicks[button->Name()], 1) << button->Name() << " did not get the click";
    EXPECT_EQ(gtk_window_get_focus(Main().Window()), entry) << button->Name() << " took the focus";
  }

  // Nor does Tab ever stop on one.
  std::set<GtkWidget*> focused;
  for (int i = 0; i < 30; ++i) {
    if (!gtk_widget_child_focus(GTK_WIDGET(Main().Window()), GTK_DIR_TAB_FORWARD)) continue;
    focused.insert(gtk_window_get_focus(Main().Window()));
  }
  for (const FlatButton* button : FlatButtons()) EXPECT_EQ(focused.count(button->Widget()), 0u) << button->Name();
  EXPECT_EQ(focused.count(entry), 1u) << "Tab never reached the address box";
}

}  // namespace
