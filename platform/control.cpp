#include "platform/control.h"

#include <gtk/gtk.h>

#include <cmath>
#include <cstring>

namespace platform {

int Scaled(int length, double scale) {
  return scale == 1.0 ? length : static_cast<int>(std::lround(length * scale));
}

Control::Control(std::string_view name, GtkWidget* widget)
    : Object(name), widget_(GTK_WIDGET(g_object_ref_sink(widget))) {
  gtk_widget_set_name(widget_, Name().c_str());
  gtk_widget_show(widget_);
}

Control::~Control() {
  g_signal_handlers_disconnect_by_data(widget_, this);
  g_object_unref(widget_);
}

void Control::SetAccessibleName(const AnsiString& name) {
  if (AtkObject* accessible = gtk_widget_get_accessible(widget_))
    atk_object_set_name(accessible, AnsiToUtf8(name).c_str());
}

Bounds Control::ActualBounds() const {
  GtkWidget* client = widget_;
  while (client && std::strcmp(gtk_widget_get_name(client), "trundel-client") != 0)
    client = gtk_widget_get_parent(client);
  GtkAllocation allocation;
  gtk_widget_get_allocation(widget_, &allocation);
  int x = 0, y = 0;
  if (client && client != widget_) gtk_widget_translate_coordinates(widget_, client, 0, 0, &x, &y);
  return {x, y, allocation.width, allocation.height};
}

void Control::SetVisible(bool visible) { gtk_widget_set_visible(widget_, visible); }
bool Control::Visible() const { return gtk_widget_get_visible(widget_); }
void Control::SetEnabled(bool enabled) { gtk_widget_set_sensitive(widget_, enabled); }
bool Control::Enabled() const { return gtk_widget_get_sensitive(widget_); }
bool Control::HasFocus() const { return gtk_widget_has_focus(widget_); }
void Control::SetFocus() { gtk_widget_grab_focus(widget_); }

Container::Container(std::string_view name, GtkWidget* fixed) : Control(name, fixed) {}

void Container::Put(Control& child, const Bounds& bounds) {
  child.SetDesignedBounds(bounds);
  gtk_fixed_put(GTK_FIXED(Widget()), child.Widget(), Scaled(bounds.left, scale_), Scaled(bounds.top, scale_));
  gtk_widget_set_size_request(child.Widget(), Scaled(bounds.width, scale_), Scaled(bounds.height, scale_));
  if (auto* inner = dynamic_cast<Container*>(&child)) inner->SetScale(scale_);
}

}  // namespace platform
