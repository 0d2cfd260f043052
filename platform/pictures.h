// The embedded pictures (XPM text under resources/pictures/). Only names
// cross this header; the layer turns them into toolkit images.
#pragma once

#include <string>

namespace platform {

// A picture's resource name, e.g. "go.xpm".
using PictureName = std::string;

// True when the embedded resources hold a picture of that name.
bool PictureExists(const PictureName& name);

}  // namespace platform
