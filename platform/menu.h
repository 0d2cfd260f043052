// The main menu, its items and the image list they draw their pictures from.
#pragma once

#include <functional>
#include <vector>

#include "platform/object.h"
#include "platform/pictures.h"
#include "platform/text.h"

struct _GtkWidget;

namespace platform {

// Pictures of one size, each with transparent parts of its own.
class ImageList : public Object {
 public:
  ImageList(std::string_view name, int width, int height);
  // Throws EResourceError for a missing or malformed picture, or one of
  // another size.
  void Add(const PictureName& picture);
  int Count() const noexcept { return static_cast<int>(images_.size()); }
  int Width() const noexcept { return width_; }
  int Height() const noexcept { return height_; }
  // Layer-internal: the GdkPixbuf of an image.
  void* Image(int index) const;

 private:
  int width_, height_;
  std::vector<LoadedPicturePtr> images_;
};

class MenuItem : public Object {
 public:
  // A caption of "-" makes a separator line; "&" marks the accelerator.
  MenuItem(std::string_view name, const AnsiString& caption);
  ~MenuItem() override;
  // The item's picture in the menu's image list; -1, the default, for none.
  // Shown once the menu has its images (MainMenu::SetImages).
  void SetImageIndex(int index) noexcept { image_index_ = index; }

  const AnsiString& Caption() const noexcept { return caption_; }
  bool IsSeparator() const noexcept { return caption_ == "-"; }
  const std::vector<MenuItem*>& Items() const noexcept { return items_; }
  void Add(MenuItem& item);
  // What choosing the item does: runs OnClick, guarded.
  void Click();

  std::function<void(Object& sender)> OnClick;

  // Layer-internal.
  _GtkWidget* Widget() const noexcept { return widget_; }
  void ApplyImages(const ImageList* images);
  bool HasImageShown() const;

 private:
  AnsiString caption_;
  int image_index_ = -1;
  std::vector<MenuItem*> items_;
  _GtkWidget* widget_;
  _GtkWidget* submenu_ = nullptr;
  _GtkWidget* image_ = nullptr;
};

class MainMenu : public Object {
 public:
  explicit MainMenu(std::string_view name);
  ~MainMenu() override;
  void SetImages(const ImageList& images);
  void Add(MenuItem& item);
  const std::vector<MenuItem*>& Items() const noexcept { return items_; }

  // Layer-internal.
  _GtkWidget* Widget() const noexcept { return bar_; }

 private:
  _GtkWidget* bar_;
  const ImageList* images_ = nullptr;
  std::vector<MenuItem*> items_;
};

}  // namespace platform
