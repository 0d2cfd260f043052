#include "platform/web/page_accessibility.h"

#include <webkit2/webkit2.h>

namespace platform::internal {
namespace {

constexpr const char* UntitledPage = "Страница";

void NameAfterTitle(WebKitWebView* view) {
  AtkObject* accessible = gtk_widget_get_accessible(GTK_WIDGET(view));
  if (!accessible) return;
  const char* title = webkit_web_view_get_title(view);
  atk_object_set_name(accessible, title && *title ? title : UntitledPage);
}

void OnTitleChanged(WebKitWebView* view, GParamSpec*, gpointer) { NameAfterTitle(view); }

}  // namespace

void NamePageForScreenReaders(GtkWidget* view) {
  if (AtkObject* accessible = gtk_widget_get_accessible(view))
    atk_object_set_description(accessible, "Содержимое страницы");
  NameAfterTitle(WEBKIT_WEB_VIEW(view));
  g_signal_connect(view, "notify::title", G_CALLBACK(OnTitleChanged), nullptr);
}

}  // namespace platform::internal
