// An animation control: plays frames of a clip at a fixed size, the clip
// centred, on a transparent background.
#pragma once

#include <memory>

#include "platform/control.h"
#include "platform/pictures.h"

namespace platform {

class Animation : public Control {
 public:
  explicit Animation(std::string_view name);
  ~Animation() override;

  // The clip: a horizontal strip of square frames. Opening it is tried at
  // once; a failure shows only when the animation is next started.
  void SetClip(const PictureName& clip);
  bool IsOpen() const noexcept;
  int FrameCount() const noexcept;

  // Plays frames first..last (counted from 1) over and over. Throws
  // EAnimationError "Cannot open AVI" when the clip cannot be opened.
  void Start(int first, int last);
  // Halts the clip and shows its first frame.
  void Stop();
  bool Playing() const noexcept { return playing_; }
  // The frame on display, counted from 1.
  int ShownFrame() const noexcept { return shown_ + 1; }

 private:
  struct Parts;
  bool Open();
  void Tick();

  std::unique_ptr<Parts> parts_;
  PictureName clip_;
  int first_ = 0, last_ = 0, shown_ = 0;
  bool playing_ = false;
};

}  // namespace platform
