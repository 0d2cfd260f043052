// The embedded pictures (PNG under resources/pictures/, drawn by draw.py).
// Only names cross this header; the layer alone sees the toolkit images.
#pragma once

#include <string>

namespace platform {

// A picture's resource name, e.g. "go.png".
using PictureName = std::string;

}  // namespace platform
