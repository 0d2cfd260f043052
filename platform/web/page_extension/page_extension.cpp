// The program's module in every web process: it tells the view when the page
// refused to load a file of this computer, so that the view can name the
// cause when the engine then ends the process (platform/web/error_pages.cpp).
// Built apart from the layer, as a module the engine loads
// (webkit_web_context_set_web_extensions_directory); the engine binds the
// module's folder read-only into its sandbox.
#include <webkit2/webkit-web-extension.h>

#include <cstring>

#include "platform/web/page_extension/page_messages.h"

namespace {

// The engine's own words, at 2.50, when a frame's navigation, a server's
// redirect or a resource of the page is a file: address that the page's
// origin may not show.
constexpr char RefusedLocalPrefix[] = "Not allowed to load local resource: ";

void ConsoleMessageSent(WebKitWebPage* page, WebKitConsoleMessage* message, gpointer) {
  if (webkit_console_message_get_source(message) != WEBKIT_CONSOLE_MESSAGE_SOURCE_SECURITY) return;
  const char* text = webkit_console_message_get_text(message);
  if (!text || std::strncmp(text, RefusedLocalPrefix, sizeof RefusedLocalPrefix - 1) != 0) return;
  // Sent on the connection the engine's own report of the failure follows:
  // the view hears this first.
  webkit_web_page_send_message_to_view(
      page,
      webkit_user_message_new(platform::internal::page_messages::RefusedLocal,
                              g_variant_new_string(text + sizeof RefusedLocalPrefix - 1)),
      nullptr, nullptr, nullptr);
}

gboolean MessageReceived(WebKitWebPage*, WebKitUserMessage* message, gpointer) {
  if (std::strcmp(webkit_user_message_get_name(message), platform::internal::page_messages::StillThere) != 0) return FALSE;
  webkit_user_message_send_reply(message, webkit_user_message_new(platform::internal::page_messages::StillThere, nullptr));
  return TRUE;
}

void PageCreated(WebKitWebExtension*, WebKitWebPage* page, gpointer) {
  // The engine's own security errors come here, as scripts' messages do.
  g_signal_connect(page, "console-message-sent", G_CALLBACK(ConsoleMessageSent), nullptr);
  g_signal_connect(page, "user-message-received", G_CALLBACK(MessageReceived), nullptr);
}

}  // namespace

extern "C" G_MODULE_EXPORT void webkit_web_extension_initialize(WebKitWebExtension* extension) {
  g_signal_connect(extension, "page-created", G_CALLBACK(PageCreated), nullptr);
}
