#include "platform/animation.h"

#include <gtk/gtk.h>

#include "platform/errors.h"
#include "platform/pixbufs.h"

namespace platform {
namespace {

// The clip plays at ten frames a second.
constexpr guint FrameMilliseconds = 100;

}  // namespace

Animation::Animation(std::string_view name) : Control(name, gtk_drawing_area_new()) {
  SetAccessibleName(AnsiString(Name()));
  if (AtkObject* accessible = gtk_widget_get_accessible(Widget())) atk_object_set_role(accessible, ATK_ROLE_ANIMATION);
  g_signal_connect(Widget(), "draw", G_CALLBACK(+[](GtkWidget*, cairo_t* cr, gpointer data) -> gboolean {
    static_cast<Animation*>(data)->Draw(cr);
    return FALSE;
  }), this);
}

Animation::~Animation() {
  if (timer_) g_source_remove(timer_);
  if (strip_) g_object_unref(strip_);
}

void Animation::SetClip(const PictureName& clip) {
  // A new clip replaces the open one, so a clip that cannot be opened leaves
  // the control without any rather than with the old frames.
  if (timer_) {
    g_source_remove(timer_);
    timer_ = 0;
  }
  playing_ = false;
  if (strip_) {
    g_object_unref(strip_);
    strip_ = nullptr;
  }
  frames_ = 0;
  shown_ = 0;
  clip_ = clip;
  gtk_widget_queue_draw(Widget());
  Open();  // a failure here shows only at the next start
}

bool Animation::Open() {
  if (frames_ > 0) return true;
  try {
    Picture picture = LoadPicture(clip_);
    if (picture.height <= 0 || picture.width < picture.height || picture.width % picture.height != 0) return false;
    auto pixbuf = ToPixbuf(picture);
    strip_ = g_object_ref(pixbuf.get());
    frame_size_ = picture.height;
    frames_ = picture.width / picture.height;
    shown_ = 0;
    gtk_widget_queue_draw(Widget());
    return true;
  } catch (const Exception&) {
    return false;
  }
}

void Animation::Start(int first, int last) {
  if (!Open()) throw EAnimationError("Cannot open AVI"_a);
  playing_ = true;
  if (first < 1 || last > frames_ || first > last) {
    // The control refuses frames the clip does not have.
    playing_ = false;
    return;
  }
  first_ = first - 1;
  last_ = last - 1;
  shown_ = first_;
  gtk_widget_queue_draw(Widget());
  if (!timer_) {
    timer_ = g_timeout_add(FrameMilliseconds, [](gpointer data) -> gboolean {
      static_cast<Animation*>(data)->Tick();
      return G_SOURCE_CONTINUE;
    }, this);
  }
}

void Animation::Stop() {
  if (timer_) {
    g_source_remove(timer_);
    timer_ = 0;
  }
  shown_ = 0;
  gtk_widget_queue_draw(Widget());
  playing_ = false;
}

void Animation::Tick() {
  shown_ = shown_ >= last_ ? first_ : shown_ + 1;
  ++drawn_;
  gtk_widget_queue_draw(Widget());
}

void Animation::Draw(void* cairo) {
  if (!strip_) return;
  auto* cr = static_cast<cairo_t*>(cairo);
  int width = gtk_widget_get_allocated_width(Widget());
  int height = gtk_widget_get_allocated_height(Widget());
  // The clip keeps its own size, centred in the control's fixed box.
  double x = (width - frame_size_) / 2 - shown_ * frame_size_;
  double y = (height - frame_size_) / 2;
  cairo_rectangle(cr, (width - frame_size_) / 2, y, frame_size_, frame_size_);
  cairo_clip(cr);
  gdk_cairo_set_source_pixbuf(cr, static_cast<GdkPixbuf*>(strip_), x, y);
  cairo_paint(cr);
}

}  // namespace platform
