/*
 * Keeps one GTK widget per control and turns designed boxes into screen pixels. The constructor
 * holds a counted reference to the widget, names it and shows it; the access struct hands out the
 * pointer without a reference. A container places a child using the scale stored at that moment,
 * so the scale must be set before children are put in.
 */
#include "platform/control.h"

#include <gtk/gtk.h>

#include <cmath>
#include <cstring>

#include "platform/support/gobject_ptr.h"
#include "platform/access/widget_access.h"
#include "platform/support/building_steps.h"

namespace platform {

// Halves round away from zero: 13 at 1.5 is 19.5 and gives 20, while 13 at 1.25 gives 16.
int Scaled(int length, double scale) {
  return scale == 1.0 ? length : static_cast<int>(std::lround(length * scale));
}

struct Control::Native {
  GObjectPtr<GtkWidget> widget;
};

GtkWidget* internal::WidgetAccess::Of(const Control& control) noexcept { return control.native_->widget.get(); }

Control::Control(std::string_view name, internal::NewWidget widget)
    : Object(name), native_(std::make_unique<Native>(Native{GObjectPtr<GtkWidget>::Retain(widget.widget)})) {
  gtk_widget_set_name(widget.widget, Name().c_str());
  gtk_widget_show(widget.widget);
  internal::BuildingStep();
}

// A parent widget may keep this widget alive longer than the control, so handlers carrying this
// pointer must go first.
Control::~Control() { g_signal_handlers_disconnect_by_data(native_->widget.get(), this); }

void Control::SetAccessibleName(const AnsiString& name) {
  if (AtkObject* accessible = gtk_widget_get_accessible(WidgetOf(*this)))
    atk_object_set_name(accessible, AnsiToUtf8(name).c_str());
}

Bounds Control::ActualBounds() const {
  GtkWidget* client = WidgetOf(*this);
  // Without such an ancestor the position stays 0, 0; the size is still the allocated one.
  while (client && std::strcmp(gtk_widget_get_name(client), "trundel-client") != 0)
    client = gtk_widget_get_parent(client);
  GtkAllocation allocation;
  gtk_widget_get_allocation(WidgetOf(*this), &allocation);
  int x = 0, y = 0;
  if (client && client != WidgetOf(*this)) gtk_widget_translate_coordinates(WidgetOf(*this), client, 0, 0, &x, &y);
  return {x, y, allocation.width, allocation.height};
}

bool Control::Visible() const { return gtk_widget_get_visible(WidgetOf(*this)); }
bool Control::HasFocus() const { return gtk_widget_has_focus(WidgetOf(*this)); }
void Control::SetFocus() { gtk_widget_grab_focus(WidgetOf(*this)); }

Container::Container(std::string_view name, internal::NewWidget fixed) : Control(name, fixed) {}

void Container::Put(Control& child, const Bounds& bounds) {
  child.SetDesignedBounds(bounds);
  gtk_fixed_put(GTK_FIXED(WidgetOf(*this)), WidgetOf(child), Scaled(bounds.left, scale_), Scaled(bounds.top, scale_));
  gtk_widget_set_size_request(WidgetOf(child), Scaled(bounds.width, scale_), Scaled(bounds.height, scale_));
  // SetScale only stores the number, so children already inside the inner container keep their old
  // pixels.
  if (auto* inner = dynamic_cast<Container*>(&child)) inner->SetScale(scale_);
  internal::BuildingStep();
}

}  // namespace platform
