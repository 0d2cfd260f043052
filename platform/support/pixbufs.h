// Layer-internal: embedded pictures as toolkit images.
#pragma once

#include <gdk-pixbuf/gdk-pixbuf.h>

#include "platform/support/gobject_ptr.h"
#include "platform/pictures.h"

namespace platform {

// Decodes an embedded picture; throws EResourceError when it is missing or
// cannot be read.
GObjectPtr<GdkPixbuf> LoadPixbuf(const PictureName& name);
// A copy in which every pixel of the bottom-left pixel's colour is fully
// transparent: the transparency rule of the button glyphs.
GObjectPtr<GdkPixbuf> WithBottomLeftTransparent(GdkPixbuf* picture);
// The rectangle of a picture, sharing its pixels; throws EResourceError for
// one that does not lie inside it.
GObjectPtr<GdkPixbuf> PartOf(GdkPixbuf* picture, int x, int y, int width, int height);

}  // namespace platform
