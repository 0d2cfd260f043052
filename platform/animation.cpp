#include "platform/animation.h"

#include <gtk/gtk.h>

#include <vector>

#include "platform/errors.h"
#include "platform/support/pixbufs.h"
#include "platform/access/widget_access.h"

namespace platform {
namespace {

// The clip plays at ten frames a second.
constexpr guint FrameMilliseconds = 100;

}  // namespace

struct Animation::Parts {
  std::vector<GObjectPtr<GdkPixbuf>> frames;
  guint timer = 0;

  ~Parts() { g_clear_handle_id(&timer, g_source_remove); }

  static gboolean Draw(GtkWidget* widget, cairo_t* cr, gpointer data) {
    const Animation& self = *static_cast<Animation*>(data);
    if (!self.IsOpen()) return FALSE;
    GdkPixbuf* frame = self.parts_->frames[static_cast<std::size_t>(self.shown_)].get();
    const int side = gdk_pixbuf_get_height(frame);
    const int width = gtk_widget_get_allocated_width(widget), height = gtk_widget_get_allocated_height(widget);
    // The clip keeps its own size, centred in the control's fixed box.
    gdk_cairo_set_source_pixbuf(cr, frame, (width - side) / 2, (height - side) / 2);
    cairo_paint(cr);
    return FALSE;
  }

  static gboolean Tick(gpointer data) {
    static_cast<Animation*>(data)->Tick();
    return G_SOURCE_CONTINUE;
  }
};

Animation::Animation(std::string_view name) : Control(name, gtk_drawing_area_new()), parts_(std::make_unique<Parts>()) {
  if (AtkObject* accessible = gtk_widget_get_accessible(WidgetOf(*this))) atk_object_set_role(accessible, ATK_ROLE_ANIMATION);
  g_signal_connect(WidgetOf(*this), "draw", G_CALLBACK(Parts::Draw), this);
}

Animation::~Animation() = default;

bool Animation::IsOpen() const noexcept { return !parts_->frames.empty(); }
int Animation::FrameCount() const noexcept { return static_cast<int>(parts_->frames.size()); }

void Animation::SetClip(const PictureName& clip) {
  // A new clip replaces the open one, so a clip that cannot be opened leaves
  // the control without any rather than with the old frames.
  g_clear_handle_id(&parts_->timer, g_source_remove);
  playing_ = false;
  parts_->frames.clear();
  shown_ = 0;
  clip_ = clip;
  gtk_widget_queue_draw(WidgetOf(*this));
  Open();  // a failure here shows only at the next start
}

bool Animation::Open() {
  if (IsOpen()) return true;
  try {
    // The clip is a strip of square frames side by side.
    auto strip = LoadPixbuf(clip_);
    const int width = gdk_pixbuf_get_width(strip.get()), side = gdk_pixbuf_get_height(strip.get());
    if (side <= 0 || width < side || width % side != 0) return false;
    std::vector<GObjectPtr<GdkPixbuf>> frames;
    for (int x = 0; x < width; x += side) frames.push_back(PartOf(strip.get(), x, 0, side, side));
    parts_->frames = std::move(frames);
    shown_ = 0;
    gtk_widget_queue_draw(WidgetOf(*this));
    return true;
  } catch (const Exception&) {
    return false;
  }
}

void Animation::Start(int first, int last) {
  if (!Open()) throw EAnimationError("Cannot open AVI"_a);
  playing_ = true;
  if (first < 1 || last > FrameCount() || first > last) {
    // The control refuses frames the clip does not have.
    playing_ = false;
    return;
  }
  first_ = first - 1;
  last_ = last - 1;
  shown_ = first_;
  gtk_widget_queue_draw(WidgetOf(*this));
  if (!parts_->timer) parts_->timer = g_timeout_add(FrameMilliseconds, Parts::Tick, this);
}

void Animation::Stop() {
  g_clear_handle_id(&parts_->timer, g_source_remove);
  shown_ = 0;
  gtk_widget_queue_draw(WidgetOf(*this));
  playing_ = false;
}

void Animation::Tick() {
  shown_ = shown_ >= last_ ? first_ : shown_ + 1;
  gtk_widget_queue_draw(WidgetOf(*this));
}

}  // namespace platform
