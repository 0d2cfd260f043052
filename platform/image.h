// A picture drawn at its own size at the top-left corner of its box, neither
// stretched nor centred.
#pragma once

#include <memory>

#include "platform/control.h"
#include "platform/pictures.h"

namespace platform {

class Image : public Control {
 public:
  explicit Image(std::string_view name);
  ~Image() override;
  // Throws EResourceError when the picture is missing or malformed.
  void SetPicture(const PictureName& picture);

 private:
  struct Parts;
  std::unique_ptr<Parts> parts_;
};

}  // namespace platform
