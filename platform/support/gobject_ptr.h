// Owners for GLib and GObject handles. Layer-internal: only the layer's own
// sources include toolkit headers.
#pragma once

#include <glib-object.h>

#include <utility>

namespace platform {

// Holds one reference to a GObject and drops it when it goes.
template <typename T>
class GObjectPtr {
 public:
  GObjectPtr() = default;
  // Takes over a reference the caller already owns (a "transfer full" result).
  static GObjectPtr Adopt(T* object) { GObjectPtr p; p.object_ = object; return p; }
  // Adds a reference of its own; a floating reference is sunk.
  static GObjectPtr Retain(T* object) {
    GObjectPtr p;
    p.object_ = object ? static_cast<T*>(g_object_ref_sink(object)) : nullptr;
    return p;
  }
  GObjectPtr(const GObjectPtr&) = delete;
  GObjectPtr& operator=(const GObjectPtr&) = delete;
  GObjectPtr(GObjectPtr&& other) noexcept : object_(std::exchange(other.object_, nullptr)) {}
  GObjectPtr& operator=(GObjectPtr&& other) noexcept {
    if (this != &other) { reset(); object_ = std::exchange(other.object_, nullptr); }
    return *this;
  }
  ~GObjectPtr() { reset(); }

  T* get() const noexcept { return object_; }
  T* operator->() const noexcept { return object_; }
  explicit operator bool() const noexcept { return object_ != nullptr; }
  void reset() noexcept {
    if (object_) g_object_unref(std::exchange(object_, nullptr));
  }
  // Hands the reference over to a new owner (one that will drop it).
  [[nodiscard]] T* release() noexcept { return std::exchange(object_, nullptr); }

 private:
  T* object_ = nullptr;
};

// Frees a g_malloc'ed string.
class GCharPtr {
 public:
  explicit GCharPtr(gchar* text = nullptr) : text_(text) {}
  GCharPtr(const GCharPtr&) = delete;
  GCharPtr& operator=(const GCharPtr&) = delete;
  ~GCharPtr() { g_free(text_); }
  const gchar* get() const noexcept { return text_; }
  explicit operator bool() const noexcept { return text_ != nullptr; }

 private:
  gchar* text_;
};

}  // namespace platform
