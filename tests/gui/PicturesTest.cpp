// Every embedded picture: gdk-pixbuf reads it from the resource bundle at its
// designed size, and its bottom-left corner is transparent once the layer has
// applied the rule that shows it (the glyphs' colour key, or the picture's own
// alpha).
#include <gtk/gtk.h>

#include <set>
#include <string>

#include "platform/application.h"
#include "platform/errors.h"
#include "platform/support/pixbufs.h"
#include "support/Program.h"

using namespace platform;
using testing_support::ProgramTest;

namespace {

enum class Corner { ColourKey, OwnAlpha, Opaque };

struct DesignedPicture {
  const char* name;
  int width, height;
  Corner corner;
};

// Glyphs are their normal and disabled halves side by side; the clip is
// twelve square frames.
constexpr DesignedPicture kPictures[] = {
    {"go.png", 32, 16, Corner::ColourKey},          {"back.png", 32, 16, Corner::ColourKey},
    {"forward.png", 32, 16, Corner::ColourKey},     {"stop.png", 32, 16, Corner::ColourKey},
    {"reload.png", 32, 16, Corner::ColourKey},      {"home.png", 32, 16, Corner::ColourKey},
    {"open.png", 32, 16, Corner::ColourKey},        {"book.png", 32, 16, Corner::ColourKey},
    {"ok.png", 32, 16, Corner::ColourKey},          {"menu-go.png", 16, 16, Corner::OwnAlpha},
    {"menu-stop.png", 16, 16, Corner::OwnAlpha},    {"menu-reload.png", 16, 16, Corner::OwnAlpha},
    {"menu-home.png", 16, 16, Corner::OwnAlpha},    {"menu-book.png", 16, 16, Corner::OwnAlpha},
    {"menu-back.png", 16, 16, Corner::OwnAlpha},    {"menu-forward.png", 16, 16, Corner::OwnAlpha},
    {"menu-handshake.png", 16, 16, Corner::OwnAlpha}, {"menu-about.png", 16, 16, Corner::OwnAlpha},
    {"menu-contents.png", 16, 16, Corner::OwnAlpha}, {"menu-exit.png", 16, 16, Corner::OwnAlpha},
    {"menu-new.png", 16, 16, Corner::OwnAlpha},     {"menu-open.png", 16, 16, Corner::OwnAlpha},
    {"findcomp.png", 480, 40, Corner::OwnAlpha},
    // The application icon is shown whole: its red frame runs to the corner.
    {"icon.png", 32, 32, Corner::Opaque},
};

// The alpha of the bottom-left pixel; 255 for a picture without alpha.
int CornerAlpha(GdkPixbuf* pixbuf) {
  if (!gdk_pixbuf_get_has_alpha(pixbuf)) return 255;
  const guchar* row = gdk_pixbuf_read_pixels(pixbuf) +
                      std::ptrdiff_t(gdk_pixbuf_get_height(pixbuf) - 1) * gdk_pixbuf_get_rowstride(pixbuf);
  return row[3];
}

using PicturesTest = ProgramTest;

TEST_F(PicturesTest, EveryEmbeddedPictureLoadsAtItsDesignedSizeWithItsTransparentCorner) {
  App().Initialize();
  std::set<std::string> embedded;
  g_auto(GStrv) names =
      g_resources_enumerate_children("/trundel/pictures/", G_RESOURCE_LOOKUP_FLAGS_NONE, nullptr);
  ASSERT_NE(names, nullptr);
  for (GStrv name = names; *name; ++name) embedded.insert(*name);
  std::set<std::string> designed;
  for (const DesignedPicture& picture : kPictures) designed.insert(picture.name);
  EXPECT_EQ(embedded, designed) << "the bundle holds other pictures than the designed ones";

  for (const DesignedPicture& picture : kPictures) {
    SCOPED_TRACE(picture.name);
    GObjectPtr<GdkPixbuf> pixbuf;
    ASSERT_NO_THROW(pixbuf = LoadPixbuf(picture.name));
    EXPECT_EQ(gdk_pixbuf_get_width(pixbuf.get()), picture.width);
    EXPECT_EQ(gdk_pixbuf_get_height(pixbuf.get()), picture.height);
    switch (picture.corner) {
      case Corner::ColourKey:
        EXPECT_EQ(CornerAlpha(pixbuf.get()), 255) << "a glyph is drawn opaque, on its key colour";
        EXPECT_EQ(CornerAlpha(WithBottomLeftTransparent(pixbuf.get()).get()), 0);
        break;
      case Corner::OwnAlpha:
        EXPECT_EQ(CornerAlpha(pixbuf.get()), 0);
        break;
      case Corner::Opaque:
        EXPECT_EQ(CornerAlpha(pixbuf.get()), 255);
        break;
    }
  }
  EXPECT_THROW(LoadPixbuf("no-such-picture.png"), EResourceError);
}

}  // namespace
