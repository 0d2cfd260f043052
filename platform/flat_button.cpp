#include "platform/flat_button.h"

#include <gtk/gtk.h>

#include "platform/dispatch.h"
#include "platform/mnemonic.h"
#include "platform/internal/pixbufs.h"
#include "platform/internal/widget.h"

namespace platform {

GlyphButtonBase::GlyphButtonBase(std::string_view name, bool takes_focus)
    : Control(name, gtk_button_new()),
      image_(gtk_image_new()),
      label_(gtk_label_new(nullptr)) {
  GtkWidget* button = WidgetOf(*this);
  GtkWidget* box = gtk_box_new(GTK_ORIENTATION_HORIZONTAL, 4);
  gtk_widget_set_halign(box, GTK_ALIGN_CENTER);
  gtk_widget_set_valign(box, GTK_ALIGN_CENTER);
  gtk_box_pack_start(GTK_BOX(box), image_, FALSE, FALSE, 0);
  gtk_box_pack_start(GTK_BOX(box), label_, FALSE, FALSE, 0);
  gtk_container_add(GTK_CONTAINER(button), box);
  gtk_widget_show_all(box);
  gtk_widget_set_no_show_all(image_, TRUE);
  auto* style = gtk_widget_get_style_context(button);
  if (takes_focus) {
    gtk_style_context_add_class(style, "trundel-glyph-button");
  } else {
    // Flat: the border shows only while hovered or pressed (the relief), and
    // neither clicks nor Tab give it the focus.
    gtk_button_set_relief(GTK_BUTTON(button), GTK_RELIEF_NONE);
    gtk_widget_set_can_focus(button, FALSE);
    gtk_widget_set_focus_on_click(button, FALSE);
    gtk_style_context_add_class(style, "trundel-flat-button");
  }
  g_signal_connect(button, "clicked", G_CALLBACK(+[](GtkButton*, gpointer data) {
    static_cast<GlyphButtonBase*>(data)->Click();
  }), this);
  g_signal_connect(button, "state-flags-changed", G_CALLBACK(+[](GtkWidget*, GtkStateFlags, gpointer data) {
    static_cast<GlyphButtonBase*>(data)->ShowGlyphForState();
  }), this);
}

GlyphButtonBase::~GlyphButtonBase() = default;

void GlyphButtonBase::SetCaption(const AnsiString& caption) {
  gtk_label_set_text_with_mnemonic(GTK_LABEL(label_), Mnemonic(caption).c_str());
  gtk_label_set_mnemonic_widget(GTK_LABEL(label_), WidgetOf(*this));
}

AnsiString GlyphButtonBase::Caption() const {
  return Utf8ToAnsi(gtk_label_get_text(GTK_LABEL(label_)));
}

void GlyphButtonBase::SetGlyph(const PictureName& glyph) {
  // The normal glyph is the left half, its disabled relief the right.
  auto picture = WithBottomLeftTransparent(LoadPixbuf(glyph).get());
  const int width = gdk_pixbuf_get_width(picture.get()), height = gdk_pixbuf_get_height(picture.get());
  const int half = width / 2;
  auto normal = Keep(PartOf(picture.get(), 0, 0, half, height));
  auto disabled = Keep(PartOf(picture.get(), half, 0, width - half, height));
  normal_ = std::move(normal);
  disabled_ = std::move(disabled);
  gtk_widget_show(image_);
  ShowGlyphForState();
}

void GlyphButtonBase::ShowGlyphForState() {
  if (!normal_) return;
  GdkPixbuf* wanted = PixbufOf(gtk_widget_is_sensitive(WidgetOf(*this)) ? normal_ : disabled_);
  if (gtk_image_get_storage_type(GTK_IMAGE(image_)) != GTK_IMAGE_PIXBUF ||
      gtk_image_get_pixbuf(GTK_IMAGE(image_)) != wanted)
    gtk_image_set_from_pixbuf(GTK_IMAGE(image_), wanted);
}

void GlyphButtonBase::Click() {
  Guarded([&] {
    if (OnClick) OnClick(*this);
  });
}

void GlyphButton::SetDefault(bool is_default) {
  default_ = is_default;
  gtk_widget_set_can_default(WidgetOf(*this), is_default);
  if (is_default) {
    gtk_widget_grab_default(WidgetOf(*this));
    gtk_style_context_add_class(gtk_widget_get_style_context(WidgetOf(*this)), "default");
  }
}

}  // namespace platform
