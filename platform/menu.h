// The main menu, its items and the image list they draw their pictures from.
#pragma once

#include <functional>
#include <memory>
#include <vector>

#include "platform/object.h"
#include "platform/pictures.h"
#include "platform/text.h"

namespace platform {

class MainMenu;
namespace internal {
struct MenuAccess;
}  // namespace internal

// Pictures of one size, each with transparent parts of its own.
class ImageList : public Object {
 public:
  ImageList(std::string_view name, int width, int height);
  ~ImageList() override;
  // Throws EResourceError for a missing or malformed picture, or one of
  // another size.
  void Add(const PictureName& picture);
  int Count() const noexcept;

 private:
  // The pictures; the layer reaches them through platform/access/menu_access.h.
  friend struct internal::MenuAccess;
  struct Pictures;
  int width_, height_;
  std::unique_ptr<Pictures> pictures_;
};

class MenuItem : public Object {
 public:
  // A caption of "-" makes a separator line; "&" marks the accelerator.
  MenuItem(std::string_view name, const AnsiString& caption);
  ~MenuItem() override;
  // The item's picture in the menu's image list; -1, the default, for none.
  // Shown once the menu has its images (MainMenu::SetImages).
  void SetImageIndex(int index) noexcept { image_index_ = index; }

  bool IsSeparator() const noexcept { return caption_ == "-"; }
  const std::vector<MenuItem*>& Items() const noexcept { return items_; }
  void Add(MenuItem& item);
  // What choosing the item does: runs OnClick, guarded.
  void Click();

  std::function<void(Object& sender)> OnClick;

 private:
  // The toolkit's menu item; the layer reaches it through
  // platform/access/menu_access.h.
  friend struct internal::MenuAccess;
  friend class MainMenu;
  struct Parts;
  // Shows the item's picture from `images`, and those of its sub-items.
  void ApplyImages(const ImageList& images);

  AnsiString caption_;
  int image_index_ = -1;
  std::vector<MenuItem*> items_;
  std::unique_ptr<Parts> parts_;
};

class MainMenu : public Object {
 public:
  explicit MainMenu(std::string_view name);
  ~MainMenu() override;
  void SetImages(const ImageList& images);
  void Add(MenuItem& item);
  const std::vector<MenuItem*>& Items() const noexcept { return items_; }

 private:
  // The toolkit's menu bar; the layer reaches it through
  // platform/access/menu_access.h.
  friend struct internal::MenuAccess;
  struct Parts;
  std::unique_ptr<Parts> parts_;
  const ImageList* images_ = nullptr;
  std::vector<MenuItem*> items_;
};

}  // namespace platform
