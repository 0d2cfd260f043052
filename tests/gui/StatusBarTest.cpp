// The status line: one simple text, replaced by each new text, left alone
// by the same text again, in a sunken panel that draws no line along the
// window's bottom edge.
#include <gtk/gtk.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "browser/WebUnit.h"
#include "platform/support/gobject_ptr.h"
#include "platform/testing.h"
#include "platform/testing/message_loop.h"
#include "platform/text.h"
#include "support/DrawnPixels.h"
#include "support/Program.h"
#include "support/Windows.h"

using namespace platform;
using testing_support::ProgramTest;

namespace {

// The widgets that show text: the toolkit's labels and whatever else
// answers to a "label" property, as the line's own text does.
void CollectTexts(GtkWidget* widget, std::vector<GtkWidget*>& texts) {
  texts = testing_support::WidgetsUnder(widget, [](GtkWidget* w) {
    return g_object_class_find_property(G_OBJECT_GET_CLASS(w), "label") && !GTK_IS_CONTAINER(w);
  });
}

std::string LabelOf(GtkWidget* widget) {
  g_autofree gchar* text = nullptr;
  g_object_get(widget, "label", &text, nullptr);
  return text ? text : "";
}

// What a widget draws on a white ground, as rows of 0xRRGGBB: the ink of a
// text drawn in black is every pixel that is not white.
std::vector<std::uint32_t> DrawnOnWhite(GtkWidget* widget, int width, int height) {
  cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_RGB24, width, height);
  cairo_t* cr = cairo_create(surface);
  cairo_set_source_rgb(cr, 1, 1, 1);
  cairo_paint(cr);
  gtk_widget_draw(widget, cr);
  cairo_destroy(cr);
  cairo_surface_flush(surface);
  std::vector<std::uint32_t> pixels;
  const unsigned char* data = cairo_image_surface_get_data(surface);
  const int stride = cairo_image_surface_get_stride(surface);
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x)
      pixels.push_back(*reinterpret_cast<const std::uint32_t*>(data + y * stride + x * 4) & 0xFFFFFFu);
  cairo_surface_destroy(surface);
  return pixels;
}

// Where the ink lies: its first and last row and column, and how many of its
// pixels differ from another drawing's.
std::string InkOf(const std::vector<std::uint32_t>& pixels, int width) {
  int left = width, right = -1, top = -1, bottom = -1;
  for (std::size_t i = 0; i < pixels.size(); ++i)
    if (pixels[i] != 0xFFFFFF) {
      const int x = int(i % std::size_t(width)), y = int(i / std::size_t(width));
      left = std::min(left, x);
      right = std::max(right, x);
      if (top < 0) top = y;
      bottom = y;
    }
  return "ink from x " + std::to_string(left) + " to " + std::to_string(right) + ", y " + std::to_string(top) +
         " to " + std::to_string(bottom);
}

class StatusBarTest : public ProgramTest {
 protected:
  // A remark list, so that start-up shows no box of its own.
  void SetUp() override {
    ProgramTest::SetUp();
    WriteRemarkFile("Реплика\r\n"_a);
  }

  GtkWidget* Line() {
    std::vector<GtkWidget*> texts;
    CollectTexts(WidgetOf(Main().StatusBar), texts);
    return texts.empty() ? nullptr : texts[0];
  }

  // The one text the line shows on the screen.
  std::string Shown() {
    std::vector<GtkWidget*> texts;
    CollectTexts(WidgetOf(Main().StatusBar), texts);
    EXPECT_EQ(texts.size(), 1u) << "one simple panel, no panel list";
    return texts.empty() ? "" : LabelOf(texts[0]);
  }
};

TEST_F(StatusBarTest, EachNewTextReplacesTheLineAndTheSameTextChangesNothing) {
  StartProgram();
  EXPECT_EQ(Shown(), "") << "empty at the start";
  // Each text the line's text widget is given, as it reports them.
  int changes = 0;
  ASSERT_NE(Line(), nullptr);
  gulong counter = g_signal_connect(Line(), "notify::label", G_CALLBACK(+[](GObject*, GParamSpec*, gpointer count) {
    ++*static_cast<int*>(count);
  }), &changes);

  Main().SetStatusText("Соединение установлено..."_a);
  EXPECT_EQ(changes, 1);
  EXPECT_EQ(Shown(), "Соединение установлено...");
  EXPECT_EQ(Main().StatusBar.SimpleText(), "Соединение установлено..."_a);

  Main().SetStatusText("Соединение установлено..."_a);
  EXPECT_EQ(changes, 1) << "the same text again repainted the line";
  EXPECT_EQ(Shown(), "Соединение установлено...");

  Main().SetStatusText("Выполнено"_a);
  EXPECT_EQ(changes, 2);
  EXPECT_EQ(Shown(), "Выполнено") << "the new text replaces the old, nothing is appended";

  Main().SetStatusText("");
  EXPECT_EQ(changes, 3);
  EXPECT_EQ(Shown(), "");
  g_signal_handler_disconnect(Line(), counter);
}

TEST_F(StatusBarTest, ATextFarLongerThanTheLineLeavesTheWindowAtItsSize) {
  StartProgramAndSettle();
  GtkWidget* line = Line();
  ASSERT_NE(line, nullptr);
  Bounds window = Main().ScreenBounds();
  Bounds client = Main().ClientBounds();
  Bounds bar = Main().StatusBar.ActualBounds();
  ASSERT_EQ(bar.left + bar.width, client.width) << "the line spans the window";

  // Once the line has drawn the new text, a line that asked for the text's
  // whole width has already widened the window: the toolkit lays out before
  // it draws.
  int draws = 0;
  gulong counter = g_signal_connect(line, "draw", G_CALLBACK(+[](GtkWidget*, cairo_t*, gpointer count) {
                                      ++*static_cast<int*>(count);
                                      return FALSE;
                                    }),
                                    &draws);
  std::string address = "http://127.0.0.1/" + std::string(3000 - 17, 'a');
  Main().SetStatusText(Utf8ToAnsi("Соединение с " + address + "..."));
  ::testing::AssertionResult drawn = WaitFor([&] { return draws > 0; }, std::chrono::seconds(10));
  g_signal_handler_disconnect(line, counter);
  ASSERT_TRUE(drawn) << "the line never drew the new text";
  ProcessMessages();

  // The line keeps the whole text; it shows a bounded start of it,
  // which the ellipsis then cuts to the line's width.
  const std::string whole = "Соединение с " + address + "...";
  EXPECT_EQ(StatusText(), whole) << "the line keeps the whole text, only shows less";
  EXPECT_EQ(Shown(), DisplayPrefix(whole));
  EXPECT_EQ(Main().ScreenBounds().width, window.width);
  EXPECT_EQ(Main().ScreenBounds().height, window.height);
  EXPECT_EQ(gdk_window_get_width(gtk_widget_get_window(GTK_WIDGET(WindowOf(Main())))), window.width);
  EXPECT_EQ(Main().ClientBounds().width, client.width);
  Bounds now = Main().StatusBar.ActualBounds();
  EXPECT_TRUE(now == bar) << "the line moved to " << now.left << "," << now.top << " " << now.width << " x "
                          << now.height << " from " << bar.left << "," << bar.top << " " << bar.width << " x "
                          << bar.height;
  EXPECT_LE(gtk_widget_get_allocated_width(line), bar.width);
}

// The line's size is the window's business, never its text's: a new text
// asks the window for no new layout of its own, whatever its length, and
// is still drawn, cut to the line's width. A new font is measured anew.
TEST_F(StatusBarTest, TheLineAsksForOneSizeWhateverItSaysAndANewFontIsMeasuredAnew) {
  StartProgramAndSettle();
  GtkWidget* line = Line();
  ASSERT_NE(line, nullptr);
  GtkWidget* bar = WidgetOf(Main().StatusBar);
  auto requested = [&] {
    int minimum_width = 0, natural_width = 0, minimum_height = 0, natural_height = 0;
    gtk_widget_get_preferred_width(line, &minimum_width, &natural_width);
    gtk_widget_get_preferred_height(line, &minimum_height, &natural_height);
    return std::vector<int>{minimum_width, natural_width, minimum_height, natural_height};
  };
  // Makes a change of style and waits until the line has taken it.
  auto restyle = [&](const std::function<void()>& change) {
    int seen = 0;
    gulong counter = g_signal_connect_swapped(line, "style-updated", G_CALLBACK(+[](int* count) { ++*count; }), &seen);
    change();
    bool came = static_cast<bool>(WaitFor([&] { return seen > 0; }, std::chrono::seconds(10)));
    g_signal_handler_disconnect(line, counter);
    ProcessMessages();
    return came;
  };
  // The dark pixels of the line's text as the X server has them on the
  // screen: a text the line was given but never drew again is not there.
  auto dark_on_screen = [&]() -> long {
    const testing_support::ScreenPixels shot(line);
    return shot.Read() ? shot.Count([](std::uint32_t pixel) { return (pixel >> 16) < 0x60; }) : -1;
  };
  // The line inside its panel is all face colour with no text.
  Main().SetStatusText("");
  ASSERT_TRUE(WaitFor([&] { return dark_on_screen() == 0; })) << "an empty line is not empty on the screen";
  const std::vector<int> empty = requested();

  // Each text comes after an empty line, so that what reaches the screen is
  // the new text and not the one before it. The window lays out nothing
  // again for a new text: the line only draws it.
  int layouts = 0;
  gulong counter =
      g_signal_connect_swapped(bar, "size-allocate", G_CALLBACK(+[](int* count) { ++*count; }), &layouts);
  for (const std::string& text : {std::string("Выполнено"), "Соединение с http://127.0.0.1/" + std::string(1500, 'a'),
                                  std::string("Готово")}) {
    Main().SetStatusText(Utf8ToAnsi(text));
    EXPECT_EQ(requested(), empty) << "the line asked for another size for " << text.size() << " bytes";
    EXPECT_TRUE(WaitFor([&] { return dark_on_screen() > 20; }))
        << "the text of " << text.size() << " bytes never reached the screen";
    Main().SetStatusText("");
    EXPECT_TRUE(WaitFor([&] { return dark_on_screen() == 0; })) << "the old text stays on the screen";
  }
  g_signal_handler_disconnect(bar, counter);
  EXPECT_EQ(layouts, 0) << "the window laid the status line out again for its new texts";

  // One line of the font: as high as the toolkit's own label, styled as the
  // line's text is, asks for.
  GtkWidget* plain = gtk_label_new("Выполнено");
  gtk_widget_show(plain);
  gtk_box_pack_start(GTK_BOX(bar), plain, FALSE, FALSE, 0);
  int plain_minimum = 0, plain_natural = 0;
  gtk_widget_get_preferred_height(plain, &plain_minimum, &plain_natural);
  gtk_widget_destroy(plain);
  EXPECT_EQ(empty[3], plain_natural) << "the line is not one line of its font high";

  // A font twice the size makes a line about twice as high; the old font
  // back makes it as high as before.
  GObjectPtr<GtkCssProvider> bigger = GObjectPtr<GtkCssProvider>::Adopt(gtk_css_provider_new());
  gtk_css_provider_load_from_data(bigger.get(), "label { font-size: 26px; }", -1, nullptr);
  GtkStyleContext* style = gtk_widget_get_style_context(line);
  ASSERT_TRUE(restyle([&] {
    gtk_style_context_add_provider(style, GTK_STYLE_PROVIDER(bigger.get()), GTK_STYLE_PROVIDER_PRIORITY_USER + 10);
  }));
  EXPECT_GT(requested()[3], empty[3] * 3 / 2) << "the new font was not measured";
  ASSERT_TRUE(restyle([&] { gtk_style_context_remove_provider(style, GTK_STYLE_PROVIDER(bigger.get())); }));
  EXPECT_EQ(requested(), empty) << "the old font was not measured again";
}

// A text longer than the line is drawn on one line, cut at the line's end
// with an ellipsis: pixel for pixel as the toolkit's own label draws that
// text in the line's style when told to show one line and cut it so. A line
// break in the text starts no second line.
TEST_F(StatusBarTest, ALongTextIsDrawnOnOneLineCutWithAnEllipsisAsALabelDrawsIt) {
  StartProgramAndSettle();
  GtkWidget* line = Line();
  ASSERT_NE(line, nullptr);
  const int width = gtk_widget_get_allocated_width(line), height = gtk_widget_get_allocated_height(line);
  ASSERT_GT(width, 100);

  // The toolkit's label, in a status line of its own styled as the window's.
  GtkWidget* window = gtk_offscreen_window_new();
  GtkWidget* bar = gtk_box_new(GTK_ORIENTATION_HORIZONTAL, 0);
  gtk_style_context_add_class(gtk_widget_get_style_context(bar), "trundel-status-bar");
  GtkWidget* panel = gtk_frame_new(nullptr);
  GtkWidget* label = gtk_label_new(nullptr);
  gtk_label_set_ellipsize(GTK_LABEL(label), PANGO_ELLIPSIZE_END);
  gtk_label_set_single_line_mode(GTK_LABEL(label), TRUE);
  gtk_label_set_xalign(GTK_LABEL(label), 0);
  gtk_widget_set_size_request(label, width, height);
  gtk_container_add(GTK_CONTAINER(panel), label);
  gtk_container_add(GTK_CONTAINER(bar), panel);
  gtk_container_add(GTK_CONTAINER(window), bar);
  gtk_widget_show_all(window);

  for (const std::string& text : {"Соединение с http://127.0.0.1/" + std::string(1500, 'a') + "...",
                                  "Соединение с http://127.0.0.1/\nвторая строка " + std::string(1500, 'b')}) {
    SCOPED_TRACE(text.substr(0, 40));
    Main().SetStatusText(Utf8ToAnsi(text));
    ProcessMessages();
    // The label lays its new text out before it can be drawn.
    int layouts = 0;
    gulong counter =
        g_signal_connect_swapped(label, "size-allocate", G_CALLBACK(+[](int* count) { ++*count; }), &layouts);
    gtk_label_set_text(GTK_LABEL(label), LabelOf(line).c_str());
    ::testing::AssertionResult laid_out = WaitFor("the label laid out on its window at the line's size", [&] {
      return layouts > 0 && gtk_widget_get_mapped(label) && gtk_widget_get_allocated_width(label) == width &&
             gtk_widget_get_allocated_height(label) == height;
    }, [&] {
      return std::to_string(layouts) + " layouts of the label, " +
             std::to_string(gtk_widget_get_allocated_width(label)) + " x " +
             std::to_string(gtk_widget_get_allocated_height(label));
    });
    g_signal_handler_disconnect(label, counter);
    ASSERT_TRUE(laid_out);
    const std::vector<std::uint32_t> drawn = DrawnOnWhite(line, width, height);
    const std::vector<std::uint32_t> model = DrawnOnWhite(label, width, height);
    long differing = 0;
    for (std::size_t i = 0; i < drawn.size(); ++i) differing += drawn[i] != model[i];
    EXPECT_EQ(differing, 0) << "the line: " << InkOf(drawn, width) << "; the label: " << InkOf(model, width);
  }
  gtk_widget_destroy(window);
}

}  // namespace

// The line as the window draws it: a grey upper edge on the sunken panel,
// its white right edge beside the size grip, and the window's bottom row in
// the face colour along the whole panel, with no line drawn there.
TEST_F(StatusBarTest, PanelDrawsNoLineAlongTheWindowsBottomEdge) {
  StartProgramAndSettle();
  ProcessMessages();
  GtkWidget* window = GTK_WIDGET(WindowOf(Main()));
  testing_support::DrawnPixels drawn(window);
  const Bounds bar = Main().StatusBar.ActualBounds();
  // The line is docked to the bottom: its rows are the window's last ones.
  ASSERT_EQ(bar.width, drawn.Width());
  constexpr std::uint32_t Face = 0xD4D0C8, Grey = 0x808080, White = 0xFFFFFF;
  const int panel_top = drawn.Height() - bar.height + 2;
  const int bottom = drawn.Height() - 1;
  // The panel's right edge: the last white column of its middle row left
  // of the grip, which is 15 pixels wide.
  const int grip_left = bar.width - 15;
  int right_edge = -1;
  for (int x = grip_left - 1; x > 0 && right_edge < 0; --x)
    if (drawn.At(x, panel_top + 4) == White) right_edge = x;
  ASSERT_GT(right_edge, bar.width / 2) << "no white right edge on the panel";
  for (int x = 1; x < right_edge; x += 7) EXPECT_EQ(drawn.At(x, panel_top), Grey) << "upper edge at x " << x;
  for (int y = panel_top + 1; y < bottom; ++y) EXPECT_EQ(drawn.At(right_edge, y), White) << "right edge at y " << y;
  for (int x = 1; x < right_edge; ++x) {
    EXPECT_EQ(drawn.At(x, bottom), Face) << "a line along the window's bottom edge at x " << x;
    if (drawn.At(x, bottom) != Face) break;
  }
}
