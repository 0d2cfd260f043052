// The About box: its layout and fonts, its two links through the shell, the
// links' hints, and the ways it closes.
#include <gtk/gtk.h>

#include <functional>
#include <string>

#include "Settings.h"
#include "browser/WebUnit.h"
#include "dialogs/AboutUnit.h"
#include "platform/application.h"
#include "platform/support/stylesheet.h"
#include "platform/testing.h"
#include "platform/testing/message_loop.h"
#include "support/Desktop.h"
#include "support/DrawnPixels.h"
#include "support/DrawnText.h"
#include "support/Modal.h"
#include "support/Program.h"
#include "support/Windows.h"

using namespace platform;
using namespace std::chrono_literals;
using testing_support::DrawnFont;
using testing_support::DrawnFontOf;
using testing_support::ProgramTest;
using testing_support::Xdotool;

namespace {

class AboutBoxTest : public ProgramTest {
 protected:
  void SetUp() override {
    ProgramTest::SetUp();
    WriteRemarkFile("A remark\r\n");
    StartProgram();
  }

  // Runs `inside` while the About box is up, opened from the Help menu.
  void WhileShown(const std::function<void()>& inside) {
    EXPECT_TRUE(testing_support::WhileModal(*AboutBox, [] { WebMain->About1.Click(); }, [&] {
      ASSERT_TRUE(WaitFor([] { return AboutBox->Active(); })) << "the About box did not get the focus";
      inside();
    }));
  }
};

// The pointer's place at an offset inside a control, on the screen.
std::pair<int, int> ScreenPoint(const Control& control, int dx, int dy) {
  GtkWidget* widget = WidgetOf(control);
  GtkWidget* top = gtk_widget_get_toplevel(widget);
  int left = 0, top_edge = 0, x = 0, y = 0;
  gtk_widget_translate_coordinates(widget, top, dx, dy, &x, &y);
  gdk_window_get_origin(gtk_widget_get_window(top), &left, &top_edge);
  return {left + x, top_edge + y};
}

void MovePointerTo(const Control& control, int dx, int dy) {
  auto [x, y] = ScreenPoint(control, dx, dy);
  Xdotool({"mousemove", std::to_string(x), std::to_string(y)});
}

// A label's hint window, found among the toolkit's top-level windows by the
// name the label gives it; null while the label has shown no hint.
GtkWidget* HintWindowOf(const Label& label) {
  using namespace testing_support;
  return GTK_WIDGET(Toplevel({.shown = Shown::Any, .name = label.Name() + "Hint"}, Pick::Oldest));
}

bool HintShown(const Label& label) {
  GtkWidget* window = HintWindowOf(label);
  return window && gtk_widget_get_visible(window);
}

// The input window of a label's box, which takes the pointer's events and
// carries the cursor shown over the label.
GdkWindow* InputWindowOf(const Label& label) {
  GtkWidget* box = WidgetOf(label);
  for (GList* w = gdk_window_peek_children(gtk_widget_get_window(box)); w; w = w->next) {
    gpointer owner = nullptr;
    gdk_window_get_user_data(GDK_WINDOW(w->data), &owner);
    if (owner == box) return GDK_WINDOW(w->data);
  }
  return nullptr;
}

TEST_F(AboutBoxTest, WindowAndControlsAsDesigned) {
  WhileShown([] {
    RunFor(100ms);
    EXPECT_EQ(AboutBox->Caption(), "О программе..."_a);
    EXPECT_EQ(AboutBox->ClientBounds(), (Bounds{0, 0, 260, 184}));
    EXPECT_EQ(AboutBox->ScreenBounds().left, 280);
    EXPECT_EQ(AboutBox->ScreenBounds().top, 139);
    EXPECT_FALSE(gtk_window_get_resizable(WindowOf(*AboutBox)));

    EXPECT_EQ(AboutBox->Bevel1.ActualBounds(), (Bounds{64, 16, 185, 129}));
    EXPECT_EQ(AboutBox->Image1.ActualBounds(), (Bounds{8, 48, 41, 41}));
    EXPECT_EQ(AboutBox->BitBtn1.ActualBounds(), (Bounds{96, 154, 75, 25}));
    EXPECT_EQ(AboutBox->BitBtn1.Caption(), "OK"_a);
    EXPECT_EQ(gtk_window_get_default_widget(WindowOf(*AboutBox)), WidgetOf(AboutBox->BitBtn1));
    EXPECT_TRUE(AboutBox->BitBtn1.HasFocus()) << "the OK button is the one control that takes the focus";

    // The fonts as the toolkit draws them: the face Pango found for the
    // designed one, at the designed height (a designed text may be set up
    // to a tenth smaller to keep to its width), bold, italic, underlined and
    // coloured as designed.
    struct Drawn {
      const char* family;
      int height;
      bool bold, italic, underline;
      unsigned colour;
    };
    const Drawn window_font{"Liberation Sans", 11, false, false, false, 0x000000};
    const Drawn link{"Liberation Sans", 11, false, false, true, 0x0000FF};
    struct Row {
      const Label& label;
      AnsiString text;
      Drawn font;
      AnsiString hint;  // empty: none shown
    };
    const Row rows[] = {
        {AboutBox->Label1, "VT Intranet Trundel"_a, {"Liberation Serif", 16, true, true, false, 0x0000FF}, ""},
        {AboutBox->Label2, "Version 1.00"_a, window_font, ""},
        {AboutBox->Label3, settings::LegalCopyright, window_font, ""},
        {AboutBox->Label4, settings::FeedbackEmailAddress, link, "Присылайте замечания и предложения..."_a},
        {AboutBox->Label5, settings::HomePageAddress, link, "Здесь можно получить свежие версии программ..."_a},
        {AboutBox->Label6, "E-mail:"_a, window_font, ""},
        {AboutBox->Label7, "Web:"_a, window_font, ""},
    };
    for (const Row& row : rows) {
      SCOPED_TRACE(row.label.Name());
      EXPECT_EQ(row.label.Caption(), row.text);
      const DrawnFont drawn = DrawnFontOf(row.label);
      EXPECT_EQ(drawn.family, row.font.family);
      EXPECT_LE(drawn.pixels, ScaledFontHeight(row.font.height));
      EXPECT_GE(drawn.pixels, 0.9 * ScaledFontHeight(row.font.height));
      EXPECT_EQ(drawn.bold, row.font.bold);
      EXPECT_EQ(drawn.italic, row.font.italic);
      EXPECT_EQ(drawn.underline, row.font.underline);
      EXPECT_EQ(drawn.colour, row.font.colour);
      // At its designed place, as large as its text: nothing of it is cut.
      Bounds designed = row.label.DesignedBounds(), actual = row.label.ActualBounds();
      EXPECT_EQ(actual.left, designed.left);
      EXPECT_EQ(actual.top, designed.top);
      int text_width = 0, text_height = 0;
      GtkWidget* text = gtk_bin_get_child(GTK_BIN(WidgetOf(row.label)));
      pango_layout_get_pixel_size(gtk_label_get_layout(GTK_LABEL(text)), &text_width, &text_height);
      EXPECT_GE(actual.width, text_width);
      EXPECT_GE(actual.height, text_height);
      EXPECT_LE(actual.left + actual.width, 260) << "runs out of the window";
      EXPECT_NEAR(actual.height, designed.height, 1) << "the text height differs from the design";
    }

    // With the pointer on it, a link shows the hand pointer and, once the
    // pointer rests, its own hint; the other labels keep the window's
    // cursor and show none.
    GdkDisplay* display = gtk_widget_get_display(GTK_WIDGET(WindowOf(*AboutBox)));
    g_autoptr(GdkCursor) hand = gdk_cursor_new_from_name(display, "pointer");
    for (const Row& row : rows) {
      SCOPED_TRACE(row.label.Name());
      MovePointerTo(row.label, 2, 2);
      GdkWindow* input = InputWindowOf(row.label);
      ASSERT_NE(input, nullptr);
      if (row.hint.empty()) {
        RunFor(HintPause + 500ms);
        EXPECT_EQ(gdk_window_get_cursor(input), nullptr);
        EXPECT_FALSE(HintShown(row.label));
        continue;
      }
      ASSERT_TRUE(WaitFor([&] { return HintShown(row.label); }, 3s));
      EXPECT_EQ(gdk_window_get_cursor(input), hand);
      GtkWidget* text = gtk_bin_get_child(GTK_BIN(HintWindowOf(row.label)));
      EXPECT_EQ(Utf8ToAnsi(gtk_label_get_text(GTK_LABEL(text))), row.hint);
    }
  });
}

TEST_F(AboutBoxTest, IconIsDrawnAtItsOwnSizeAtTheTopLeftOfItsBox) {
  WhileShown([] {
    RunFor(200ms);
    GdkWindow* window = gtk_widget_get_window(GTK_WIDGET(WindowOf(*AboutBox)));
    const testing_support::ScreenPixels shot(window, {0, 0, 260, 184});
    ASSERT_TRUE(shot.Read());
    // The icon's one-pixel red frame runs along its own 32 x 32 square, and
    // the rest of the 41 x 41 box is the window's colour, from the first
    // pixel past the square on.
    EXPECT_EQ(shot.At(8, 48), 0xFF0000u);
    EXPECT_EQ(shot.At(8 + 31, 48 + 31), 0xFF0000u);
    EXPECT_EQ(shot.At(8 + 31, 48), 0xFF0000u);
    EXPECT_EQ(shot.At(8, 48 + 31), 0xFF0000u);
    EXPECT_EQ(shot.At(8 + 32, 48), 0xD4D0C8u);
    EXPECT_EQ(shot.At(8, 48 + 32), 0xD4D0C8u);
    EXPECT_EQ(shot.At(8 + 36, 48 + 36), 0xD4D0C8u);
    EXPECT_EQ(shot.At(8 + 40, 48), 0xD4D0C8u);
  });
}

TEST_F(AboutBoxTest, LinksOpenThroughTheShellEachTimeTheyAreClicked) {
  WhileShown([&] {
    for (int round = 0; round < 2; ++round) {
      testing_support::ClickWithPointer(AboutBox->Label4);
      testing_support::ClickWithPointer(AboutBox->Label5);
    }
    EXPECT_TRUE(AboutBox->Visible()) << "clicking a link closed the dialog";
    // A press on the link that is released elsewhere is no click.
    MovePointerTo(AboutBox->Label4, 3, 3);
    Xdotool({"mousedown", "1"});
    MovePointerTo(AboutBox->Label6, 3, 3);
    Xdotool({"mouseup", "1"});
    RunFor(300ms);
  });
  const AnsiString mail = "mailto:"_a + AboutBox->Label4.Caption();
  const AnsiString web = AboutBox->Label5.Caption();
  EXPECT_EQ(mail, "mailto:"_a + settings::FeedbackEmailAddress);
  ASSERT_EQ(shell_.requests.size(), 4u);
  const AnsiString expected[] = {mail, web, mail, web};
  for (std::size_t i = 0; i < 4; ++i) {
    const ShellRequest& request = shell_.requests[i];
    SCOPED_TRACE(i);
    EXPECT_EQ(request.file, expected[i]);
    EXPECT_EQ(request.owner, WebMain) << "the main window owns the request, not the About box";
    EXPECT_EQ(request.operation, "open");
    EXPECT_EQ(request.parameters, "");
    EXPECT_EQ(request.directory, "");
    EXPECT_EQ(request.show_command, SW_SHOW);
  }
}

TEST_F(AboutBoxTest, LinkHintShowsAfterARestAndGoesAfterItsTimeOrOnLeaving) {
  WhileShown([] {
    Label& mail = AboutBox->Label4;
    MovePointerTo(mail, 4, 4);
    RunFor(250ms);
    EXPECT_FALSE(HintShown(mail)) << "the hint came before the pointer rested";
    ASSERT_TRUE(WaitFor([&] { return HintShown(mail); }, 3s));
    GtkWidget* text = gtk_bin_get_child(GTK_BIN(HintWindowOf(mail)));
    EXPECT_EQ(Utf8ToAnsi(gtk_label_get_text(GTK_LABEL(text))), "Присылайте замечания и предложения..."_a);
    GtkStyleContext* style = gtk_widget_get_style_context(HintWindowOf(mail));
    GdkRGBA background;
    G_GNUC_BEGIN_IGNORE_DEPRECATIONS
    gtk_style_context_get_background_color(style, GTK_STATE_FLAG_NORMAL, &background);
    G_GNUC_END_IGNORE_DEPRECATIONS
    EXPECT_EQ(int(background.red * 255 + 0.5) << 16 | int(background.green * 255 + 0.5) << 8 |
                  int(background.blue * 255 + 0.5),
              0xFFFFE1) << "the hint is not in the tooltip colour";
    int hint_x = 0, hint_y = 0;
    gtk_window_get_position(GTK_WINDOW(HintWindowOf(mail)), &hint_x, &hint_y);
    auto [pointer_x, pointer_y] = ScreenPoint(mail, 4, 4);
    EXPECT_NEAR(hint_x, pointer_x, 2);
    EXPECT_GT(hint_y, pointer_y) << "the hint is not next to the pointer";
    RunFor(1500ms);
    EXPECT_TRUE(HintShown(mail)) << "the hint went before its time";
    EXPECT_TRUE(WaitFor([&] { return !HintShown(mail); }, 3s)) << "the hint stayed past its time";

    // Leaving the label takes the hint away at once.
    Label& web = AboutBox->Label5;
    MovePointerTo(web, 4, 4);
    ASSERT_TRUE(WaitFor([&] { return HintShown(web); }, 3s));
    MovePointerTo(AboutBox->BitBtn1, 4, 4);
    EXPECT_TRUE(WaitFor([&] { return !HintShown(web); }, 300ms));

    // A label without a hint of its own shows none.
    MovePointerTo(AboutBox->Label1, 4, 4);
    RunFor(1000ms);
    EXPECT_FALSE(HintShown(AboutBox->Label1));
    EXPECT_EQ(HintWindowOf(AboutBox->Label1), nullptr);
  });
}

struct CloseCase {
  const char* name;
  std::function<void()> act;
  ModalResult result;
};

void PrintTo(const CloseCase& c, std::ostream* out) { *out << c.name; }

const CloseCase kCloses[] = {
    {"Enter", [] { Xdotool({"key", "Return"}); }, ModalResult::Ok},
    {"KeypadEnter", [] { Xdotool({"key", "KP_Enter"}); }, ModalResult::Ok},
    {"OkButton", [] { testing_support::ClickWithPointer(AboutBox->BitBtn1); }, ModalResult::Ok},
    {"CloseBox", [] { gtk_window_close(WindowOf(*AboutBox)); }, ModalResult::Cancel},
};

class AboutCloseTest : public AboutBoxTest, public testing::WithParamInterface<CloseCase> {};

TEST_P(AboutCloseTest, EndsTheModalRunWithItsResult) {
  ModalResult result = ModalResult::None;
  bool ran = testing_support::WhileModal(*AboutBox, [&] { result = AboutBox->ShowModal(); }, [] {
    ASSERT_TRUE(WaitFor([] { return AboutBox->Active(); }));
    GetParam().act();
    EXPECT_TRUE(WaitFor([] { return !AboutBox->Visible(); }, 3s)) << "the dialog did not close";
  });
  EXPECT_TRUE(ran);
  EXPECT_EQ(result, GetParam().result);
  EXPECT_FALSE(App().Terminated());
  EXPECT_TRUE(shell_.requests.empty());
}

INSTANTIATE_TEST_SUITE_P(Ways, AboutCloseTest, testing::ValuesIn(kCloses),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(AboutBoxTest, EscAndModifiedEnterDoNothing) {
  WhileShown([] {
    for (const char* key : {"Escape", "shift+Return", "ctrl+Return"}) {
      Xdotool({"key", key});
      RunFor(300ms);
      EXPECT_TRUE(AboutBox->Visible()) << key << " closed the dialog";
    }
  });
}

}  // namespace
