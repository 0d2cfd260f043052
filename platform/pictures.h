// The embedded pictures (PNG under resources/pictures/, drawn by draw.py).
// Only names and opaque owners cross this header; the layer alone sees the
// toolkit image inside.
#pragma once

#include <memory>
#include <string>

namespace platform {

// A picture's resource name, e.g. "go.png".
using PictureName = std::string;

// A loaded picture, held by a control that shows it.
struct LoadedPicture;
struct LoadedPictureRelease {
  void operator()(LoadedPicture* picture) const noexcept;
};
using LoadedPicturePtr = std::unique_ptr<LoadedPicture, LoadedPictureRelease>;

}  // namespace platform
