// The designed texts of the About box and the remark dialog fit their
// designed boxes in the stand-in faces, at the designed resolution and at a
// larger one: each label's text within its designed width (scaled as the
// window is), each button's caption within its button.
#include <gtk/gtk.h>

#include <cstdio>
#include <string>
#include <vector>

#include "dialogs/AboutUnit.h"
#include "dialogs/RepUnit.h"
#include "platform/support/stylesheet.h"
#include "platform/testing.h"
#include "support/Desktop.h"
#include "support/DrawnText.h"
#include "support/Program.h"
#include "support/Windows.h"

using namespace platform;

namespace {

// The width the toolkit draws the widget's text at, in pixels.
int TextWidth(GtkWidget* widget) {
  int widest = 0;
  for (GtkWidget* label : testing_support::WidgetsUnder(widget, testing_support::OfType(GTK_TYPE_LABEL))) {
    int width = 0;
    pango_layout_get_pixel_size(gtk_label_get_layout(GTK_LABEL(label)), &width, nullptr);
    widest = std::max(widest, width);
  }
  return widest;
}

class DesignedTextTest : public testing_support::ProgramTest, public ::testing::WithParamInterface<int> {
 protected:
  void SetUp() override {
    ProgramTest::SetUp();
    if (GetParam() != 96) testing_support::x11::SetResolution(GetParam());
    WriteRemarkFile("Реплика\r\n");
    StartProgram();
  }
};

TEST_P(DesignedTextTest, EachDesignedTextFitsItsDesignedWidth) {
  struct Row {
    const char* name;
    const Control& control;
    int designed_width;
  };
  const std::vector<Row> rows = {
      {"AboutBox.Label1", AboutBox->Label1, 149}, {"AboutBox.Label2", AboutBox->Label2, 59},
      {"AboutBox.Label3", AboutBox->Label3, 149}, {"AboutBox.Label6", AboutBox->Label6, 31},
      {"AboutBox.Label7", AboutBox->Label7, 26},  {"AboutBox.BitBtn1", AboutBox->BitBtn1, 75},
      {"RepBox.BitBtn1", RepBox->BitBtn1, 233},
  };
  double scale = AboutBox->Scale();
  for (const Row& row : rows) {
    int width = TextWidth(WidgetOf(row.control));
    int room = Scaled(row.designed_width, scale);
    std::printf("%d dpi: %-17s text %3d px, designed %3d px at scale %.3f\n", GetParam(), row.name, width, room,
                scale);
    EXPECT_GT(width, 0) << row.name;
    EXPECT_LE(width, room) << row.name;
  }
  // "E-mail:" ends before the address beside it begins.
  int mail = Scaled(AboutBox->Label6.DesignedBounds().left, scale);
  int address = Scaled(AboutBox->Label4.DesignedBounds().left, scale);
  EXPECT_LE(mail + TextWidth(WidgetOf(AboutBox->Label6)), address);
  // The two links keep their own size: their addresses are never shrunk.
  EXPECT_DOUBLE_EQ(testing_support::DrawnFontOf(AboutBox->Label4).pixels, ScaledFontHeight(11));
  EXPECT_DOUBLE_EQ(testing_support::DrawnFontOf(AboutBox->Label5).pixels, ScaledFontHeight(11));
}

INSTANTIATE_TEST_SUITE_P(Resolutions, DesignedTextTest, ::testing::Values(96, 144),
                         [](const auto& info) { return std::to_string(info.param) + "dpi"; });

}  // namespace
