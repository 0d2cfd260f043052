// A picture drawn at its own size at the top-left corner of its box, neither
// stretched nor centred.
#pragma once

#include "platform/control.h"
#include "platform/pictures.h"

namespace platform {

class Image : public Control {
 public:
  explicit Image(std::string_view name);
  // Throws EResourceError when the picture is missing or malformed.
  void SetPicture(const PictureName& picture);
  int PictureWidth() const noexcept { return width_; }
  int PictureHeight() const noexcept { return height_; }

 private:
  LoadedPicturePtr picture_;
  int width_ = 0;
  int height_ = 0;
};

}  // namespace platform
