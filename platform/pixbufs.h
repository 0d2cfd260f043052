// Layer-internal: embedded pictures as toolkit images.
#pragma once

#include <gdk-pixbuf/gdk-pixbuf.h>

#include "platform/gobject_ptr.h"
#include "platform/pictures.h"
#include "platform/xpm.h"

namespace platform {

// Reads and parses an embedded picture; throws EResourceError.
Picture LoadPicture(const PictureName& name);
GObjectPtr<GdkPixbuf> ToPixbuf(const Picture& picture);

}  // namespace platform
