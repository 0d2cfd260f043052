/*
 * Builds a menu bar, its items and their sub-menus from GTK widgets, with a list of equally sized
 * pictures to show beside the items. Each MenuItem makes its widget on construction; Add on a bar
 * or on another item hooks that widget into the GTK menu and records only the item's address.
 * Activating an item without sub-items runs OnClick through Click. Pictures travel from SetImages
 * down the tree by ApplyImages. MainMenu keeps the address of the picture list, which must
 * therefore outlive later Add calls.
 */
#include "platform/menu.h"

#include <gtk/gtk.h>

#include "platform/dispatch.h"
#include "platform/errors.h"
#include "platform/support/gobject_ptr.h"
#include "platform/access/menu_access.h"
#include "platform/support/mnemonic.h"
#include "platform/support/pixbufs.h"

namespace platform {
namespace {

// Gives the accessible name its plain text: "&File" becomes "File".
AnsiString WithoutMnemonic(const AnsiString& caption) {
  AnsiString out;
  for (char c : caption)
    if (c != '&') out += c;
  return out;
}

}  // namespace

struct MenuItem::Parts {
  GObjectPtr<GtkWidget> widget;
  // Owned by the item once attached to it.
  GtkWidget* submenu = nullptr;
  // Stays null for a separator, which ApplyImages checks for. The box inside the item's widget
  // holds it.
  GtkWidget* image = nullptr;
};

struct ImageList::Pictures {
  std::vector<GObjectPtr<GdkPixbuf>> pixbufs;
};

struct MainMenu::Parts {
  GObjectPtr<GtkWidget> bar = GObjectPtr<GtkWidget>::Retain(gtk_menu_bar_new());
};

GtkWidget* internal::MenuAccess::Of(const MenuItem& item) noexcept { return item.parts_->widget.get(); }
GtkWidget* internal::MenuAccess::Of(const MainMenu& menu) noexcept { return menu.parts_->bar.get(); }
GdkPixbuf* internal::MenuAccess::PixbufOf(const ImageList& images, int index) noexcept {
  // With three pictures, 0 to 2 are valid; -1 and 3 give null, which ApplyImages takes as no
  // picture to set.
  return index >= 0 && index < images.Count() ? images.pictures_->pixbufs[static_cast<std::size_t>(index)].get()
                                              : nullptr;
}

ImageList::ImageList(std::string_view name, int width, int height)
    : Object(name), width_(width), height_(height), pictures_(std::make_unique<Pictures>()) {}

ImageList::~ImageList() = default;

int ImageList::Count() const noexcept { return static_cast<int>(pictures_->pixbufs.size()); }

void ImageList::Add(const PictureName& picture_name) {
  auto pixbuf = LoadPixbuf(picture_name);
  // Checked before the push, so a picture of the wrong size leaves the list and the indices of the
  // others unchanged.
  if (gdk_pixbuf_get_width(pixbuf.get()) != width_ || gdk_pixbuf_get_height(pixbuf.get()) != height_)
    throw EResourceError("Picture " + picture_name + " is not " + std::to_string(width_) + " x " +
                         std::to_string(height_));
  pictures_->pixbufs.push_back(std::move(pixbuf));
}

MenuItem::MenuItem(std::string_view name, const AnsiString& caption)
    : Object(name), caption_(caption), parts_(std::make_unique<Parts>()) {
  if (IsSeparator()) {
    parts_->widget = GObjectPtr<GtkWidget>::Retain(gtk_separator_menu_item_new());
  } else {
    parts_->widget = GObjectPtr<GtkWidget>::Retain(gtk_menu_item_new());
    GtkWidget* widget = parts_->widget.get();
    GtkWidget* box = gtk_box_new(GTK_ORIENTATION_HORIZONTAL, 6);
    parts_->image = gtk_image_new();
    gtk_widget_set_size_request(parts_->image, 16, 16);
    // Keeps the gtk_widget_show_all below from showing an empty image; ApplyImages lifts this once
    // there is a picture.
    gtk_widget_set_no_show_all(parts_->image, TRUE);
    GtkWidget* label = gtk_accel_label_new("");
    gtk_label_set_text_with_mnemonic(GTK_LABEL(label), Mnemonic(caption_).c_str());
    gtk_label_set_xalign(GTK_LABEL(label), 0.0f);
    // The label shows the keyboard shortcut of the widget it is tied to, so it must be told which
    // item it belongs to.
    gtk_accel_label_set_accel_widget(GTK_ACCEL_LABEL(label), widget);
    gtk_box_pack_start(GTK_BOX(box), parts_->image, FALSE, FALSE, 0);
    gtk_box_pack_start(GTK_BOX(box), label, TRUE, TRUE, 0);
    gtk_container_add(GTK_CONTAINER(widget), box);
    if (AtkObject* accessible = gtk_widget_get_accessible(widget))
      atk_object_set_name(accessible, AnsiToUtf8(WithoutMnemonic(caption_)).c_str());
    g_signal_connect(widget, "activate", G_CALLBACK(+[](GtkMenuItem*, gpointer data) {
      auto* item = static_cast<MenuItem*>(data);
      // GTK also activates an item when its sub-menu opens, which must not count as a click. The
      // test is made at activation, so sub-items added after construction are seen.
      if (item->Items().empty()) item->Click();
    }), this);
  }
  gtk_widget_set_name(parts_->widget.get(), Name().c_str());
  gtk_widget_show_all(parts_->widget.get());
}

// A menu that contains the widget holds its own reference and can keep it alive longer than this
// item; the handler must not be left with a dangling pointer. A separator has no handler, and
// nothing is disconnected.
MenuItem::~MenuItem() { g_signal_handlers_disconnect_by_data(parts_->widget.get(), this); }

void MenuItem::Add(MenuItem& item) {
  // The sub-menu is made with the first sub-item, so an item without any stays a plain one.
  if (!parts_->submenu) {
    parts_->submenu = gtk_menu_new();
    // The pictures take the left column themselves; the toolkit's own column
    // for check marks would leave a blank strip before them.
    gtk_menu_set_reserve_toggle_size(GTK_MENU(parts_->submenu), FALSE);
    gtk_menu_item_set_submenu(GTK_MENU_ITEM(parts_->widget.get()), parts_->submenu);
  }
  gtk_menu_shell_append(GTK_MENU_SHELL(parts_->submenu), WidgetOf(item));
  items_.push_back(&item);
}

void MenuItem::Click() {
  Guarded([&] {
    if (OnClick) OnClick(*this);
  });
}

void MenuItem::ApplyImages(const ImageList& images) {
  if (parts_->image) {
    if (GdkPixbuf* pixbuf = PixbufOf(images, image_index_)) {
      gtk_image_set_from_pixbuf(GTK_IMAGE(parts_->image), pixbuf);
      // Lifted so that a later gtk_widget_show_all on a parent reaches the image as well.
      gtk_widget_set_no_show_all(parts_->image, FALSE);
      gtk_widget_show(parts_->image);
    }
  }
  // Goes on to the sub-items even when this item has no picture of its own.
  for (MenuItem* item : items_) item->ApplyImages(images);
}

MainMenu::MainMenu(std::string_view name) : Object(name), parts_(std::make_unique<Parts>()) {
  gtk_widget_set_name(parts_->bar.get(), Name().c_str());
}

MainMenu::~MainMenu() = default;

void MainMenu::SetImages(const ImageList& images) {
  images_ = &images;
  // Top-level items carry no image; their sub-menus do.
  for (MenuItem* item : items_)
    for (MenuItem* sub : item->Items()) sub->ApplyImages(images);
}

void MainMenu::Add(MenuItem& item) {
  gtk_menu_shell_append(GTK_MENU_SHELL(parts_->bar.get()), WidgetOf(item));
  items_.push_back(&item);
  // For items added after SetImages. The sub-items must already be in place, because MenuItem::Add
  // hands out no pictures.
  if (images_)
    for (MenuItem* sub : item.Items()) sub->ApplyImages(*images_);
}

}  // namespace platform
