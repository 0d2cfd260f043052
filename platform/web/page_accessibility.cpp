/*
 * Puts a fixed description and a changing name on the view's ATK object, skipping both when it has
 * none.
 */
#include "platform/web/page_accessibility.h"

namespace platform::internal {
namespace {

constexpr const char* UntitledPage = "Страница";

}  // namespace

void NameAfterTitle(WebKitWebView* view) {
  AtkObject* accessible = gtk_widget_get_accessible(GTK_WIDGET(view));
  if (!accessible) return;
  const char* title = webkit_web_view_get_title(view);
  // A null or empty title takes the fallback, which also overwrites a name left from an earlier
  // title.
  atk_object_set_name(accessible, title && *title ? title : UntitledPage);
}

void NamePageForScreenReaders(WebKitWebView* view) {
  if (AtkObject* accessible = gtk_widget_get_accessible(GTK_WIDGET(view)))
    atk_object_set_description(accessible, "Содержимое страницы");
  NameAfterTitle(view);
}

}  // namespace platform::internal
