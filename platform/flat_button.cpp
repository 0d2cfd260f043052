/*
 * Builds a push button with a picture beside a caption, and matches the picture to whether the
 * button is enabled. The constructor puts an image and a label into a GTK button and connects two
 * signals: a click runs OnClick through Guarded, and a state change picks the glyph again.
 * SetGlyph cuts one picture into two halves kept in Parts, and ShowGlyphForState shows the one
 * that fits.
 */
#include "platform/flat_button.h"

#include <gtk/gtk.h>

#include "platform/dispatch.h"
#include "platform/support/mnemonic.h"
#include "platform/support/pixbufs.h"
#include "platform/access/widget_access.h"

namespace platform {

struct GlyphButtonBase::Parts {
  // The button's glyph and caption, side by side inside it.
  GObjectPtr<GtkWidget> image = GObjectPtr<GtkWidget>::Retain(gtk_image_new());
  GObjectPtr<GtkWidget> label = GObjectPtr<GtkWidget>::Retain(gtk_label_new(nullptr));
  GObjectPtr<GdkPixbuf> normal;
  GObjectPtr<GdkPixbuf> disabled;
};

GlyphButtonBase::GlyphButtonBase(std::string_view name, bool takes_focus)
    : Control(name, gtk_button_new()), parts_(std::make_unique<Parts>()) {
  GtkWidget* button = WidgetOf(*this);
  GtkWidget* box = gtk_box_new(GTK_ORIENTATION_HORIZONTAL, 4);
  gtk_widget_set_halign(box, GTK_ALIGN_CENTER);
  gtk_widget_set_valign(box, GTK_ALIGN_CENTER);
  gtk_box_pack_start(GTK_BOX(box), parts_->image.get(), FALSE, FALSE, 0);
  gtk_box_pack_start(GTK_BOX(box), parts_->label.get(), FALSE, FALSE, 0);
  gtk_container_add(GTK_CONTAINER(button), box);
  gtk_widget_show_all(box);
  gtk_widget_set_no_show_all(parts_->image.get(), TRUE);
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
  gtk_label_set_text_with_mnemonic(GTK_LABEL(parts_->label.get()), Mnemonic(caption).c_str());
  gtk_label_set_mnemonic_widget(GTK_LABEL(parts_->label.get()), WidgetOf(*this));
}

AnsiString GlyphButtonBase::Caption() const {
  // GTK returns the text without mnemonic underlines, so the result can differ from what
  // SetCaption was given.
  return Utf8ToAnsi(gtk_label_get_text(GTK_LABEL(parts_->label.get())));
}

void GlyphButtonBase::SetGlyph(const PictureName& glyph) {
  // The normal glyph is the left half, its disabled relief the right.
  auto picture = WithBottomLeftTransparent(LoadPixbuf(glyph).get());
  const int width = gdk_pixbuf_get_width(picture.get()), height = gdk_pixbuf_get_height(picture.get());
  // A width of 32 gives columns 0 to 15 and 16 to 31; an odd width leaves the extra column to the
  // disabled half.
  const int half = width / 2;
  auto normal = PartOf(picture.get(), 0, 0, half, height);
  auto disabled = PartOf(picture.get(), half, 0, width - half, height);
  // Stored only once both cuts exist, so an exception before this point leaves the old pair in
  // place.
  parts_->normal = std::move(normal);
  parts_->disabled = std::move(disabled);
  gtk_widget_show(parts_->image.get());
  ShowGlyphForState();
}

void GlyphButtonBase::ShowGlyphForState() {
  if (!parts_->normal) return;
  // Sensitivity takes in the parents, so disabling a container around the button switches the
  // glyph too.
  GdkPixbuf* wanted = (gtk_widget_is_sensitive(WidgetOf(*this)) ? parts_->normal : parts_->disabled).get();
  GtkImage* image = GTK_IMAGE(parts_->image.get());
  // Hovering and pressing also change the state flags, so the image is set only when the wanted
  // pixbuf is a different object.
  if (gtk_image_get_storage_type(image) != GTK_IMAGE_PIXBUF || gtk_image_get_pixbuf(image) != wanted)
    gtk_image_set_from_pixbuf(image, wanted);
}

void GlyphButtonBase::Click() {
  // A direct call reaches OnClick without the GTK signal and without a check that the button is
  // enabled.
  Guarded([&] {
    if (OnClick) OnClick(*this);
  });
}

void GlyphButton::SetDefault(bool is_default) {
  // GTK grants the default only to a widget that can be one, so this precedes the grab; the button
  // must already be inside its window.
  gtk_widget_set_can_default(WidgetOf(*this), is_default);
  if (is_default) {
    gtk_widget_grab_default(WidgetOf(*this));
    gtk_style_context_add_class(gtk_widget_get_style_context(WidgetOf(*this)), "default");
  }
}

}  // namespace platform
