#include "platform/menu.h"

#include <gtk/gtk.h>

#include "platform/dispatch.h"
#include "platform/mnemonic.h"
#include "platform/errors.h"
#include "platform/internal/pixbufs.h"

namespace platform {
namespace {

AnsiString WithoutMnemonic(const AnsiString& caption) {
  AnsiString out;
  for (char c : caption)
    if (c != '&') out += c;
  return out;
}

}  // namespace

ImageList::ImageList(std::string_view name, int width, int height) : Object(name), width_(width), height_(height) {}

void ImageList::Add(const PictureName& picture_name) {
  auto pixbuf = LoadPixbuf(picture_name);
  if (gdk_pixbuf_get_width(pixbuf.get()) != width_ || gdk_pixbuf_get_height(pixbuf.get()) != height_)
    throw EResourceError("Picture " + picture_name + " is not " + std::to_string(width_) + " x " +
                         std::to_string(height_));
  images_.push_back(Keep(std::move(pixbuf)));
}

void* ImageList::Image(int index) const {
  return index >= 0 && index < Count() ? PixbufOf(images_[static_cast<std::size_t>(index)]) : nullptr;
}

MenuItem::MenuItem(std::string_view name, const AnsiString& caption) : Object(name), caption_(caption) {
  if (IsSeparator()) {
    widget_ = GTK_WIDGET(g_object_ref_sink(gtk_separator_menu_item_new()));
  } else {
    widget_ = GTK_WIDGET(g_object_ref_sink(gtk_menu_item_new()));
    GtkWidget* box = gtk_box_new(GTK_ORIENTATION_HORIZONTAL, 6);
    image_ = gtk_image_new();
    gtk_widget_set_size_request(image_, 16, 16);
    gtk_widget_set_no_show_all(image_, TRUE);
    GtkWidget* label = gtk_accel_label_new("");
    gtk_label_set_text_with_mnemonic(GTK_LABEL(label), Mnemonic(caption_).c_str());
    gtk_label_set_xalign(GTK_LABEL(label), 0.0f);
    gtk_accel_label_set_accel_widget(GTK_ACCEL_LABEL(label), widget_);
    gtk_box_pack_start(GTK_BOX(box), image_, FALSE, FALSE, 0);
    gtk_box_pack_start(GTK_BOX(box), label, TRUE, TRUE, 0);
    gtk_container_add(GTK_CONTAINER(widget_), box);
    if (AtkObject* accessible = gtk_widget_get_accessible(widget_))
      atk_object_set_name(accessible, AnsiToUtf8(WithoutMnemonic(caption_)).c_str());
    g_signal_connect(widget_, "activate", G_CALLBACK(+[](GtkMenuItem*, gpointer data) {
      auto* item = static_cast<MenuItem*>(data);
      if (item->Items().empty()) item->Click();
    }), this);
  }
  gtk_widget_set_name(widget_, Name().c_str());
  gtk_widget_show_all(widget_);
}

MenuItem::~MenuItem() {
  g_signal_handlers_disconnect_by_data(widget_, this);
  g_object_unref(widget_);
}

void MenuItem::Add(MenuItem& item) {
  if (!submenu_) {
    submenu_ = gtk_menu_new();
    // The pictures take the left column themselves; the toolkit's own column
    // for check marks would leave a blank strip before them.
    gtk_menu_set_reserve_toggle_size(GTK_MENU(submenu_), FALSE);
    gtk_menu_item_set_submenu(GTK_MENU_ITEM(widget_), submenu_);
  }
  gtk_menu_shell_append(GTK_MENU_SHELL(submenu_), item.Widget());
  items_.push_back(&item);
}

void MenuItem::Click() {
  Guarded([&] {
    if (OnClick) OnClick(*this);
  });
}

void MenuItem::ApplyImages(const ImageList* images) {
  if (image_) {
    void* pixbuf = images ? images->Image(image_index_) : nullptr;
    if (pixbuf) {
      gtk_image_set_from_pixbuf(GTK_IMAGE(image_), static_cast<GdkPixbuf*>(pixbuf));
      gtk_widget_set_no_show_all(image_, FALSE);
      gtk_widget_show(image_);
    }
  }
  for (MenuItem* item : items_) item->ApplyImages(images);
}

bool MenuItem::HasImageShown() const {
  return image_ && gtk_widget_get_visible(image_) &&
         gtk_image_get_storage_type(GTK_IMAGE(image_)) == GTK_IMAGE_PIXBUF;
}

MainMenu::MainMenu(std::string_view name)
    : Object(name), bar_(GTK_WIDGET(g_object_ref_sink(gtk_menu_bar_new()))) {
  gtk_widget_set_name(bar_, Name().c_str());
}

MainMenu::~MainMenu() { g_object_unref(bar_); }

void MainMenu::SetImages(const ImageList& images) {
  images_ = &images;
  // Top-level items carry no image; their sub-menus do.
  for (MenuItem* item : items_)
    for (MenuItem* sub : item->Items()) sub->ApplyImages(images_);
}

void MainMenu::Add(MenuItem& item) {
  gtk_menu_shell_append(GTK_MENU_SHELL(bar_), item.Widget());
  items_.push_back(&item);
  if (images_)
    for (MenuItem* sub : item.Items()) sub->ApplyImages(images_);
}

}  // namespace platform
