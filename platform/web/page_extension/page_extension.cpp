// The program's module in every web process: it tells the view when the page
// refused to load a file of this computer, so that the view can name the
// cause when the engine then ends the process (platform/web/error_pages.cpp).
// Built apart from the layer, as a module the engine loads
// (webkit_web_context_set_web_extensions_directory); the engine binds the
// module's folder read-only into its sandbox.
#include <dlfcn.h>
#include <libintl.h>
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

// The engine looks its texts up in its own catalogue as the page needs
// them (the file field's labels, the form check's messages), here in this
// process. Its Russian one leaves those in English; the build puts a copy
// with them in Russian beside this module (engine_texts.ru.po), and the
// engine's domain is pointed there when the copy is in place.
void UseRussianEngineTexts() {
  Dl_info self{};
  if (!dladdr(reinterpret_cast<void*>(&UseRussianEngineTexts), &self) || !self.dli_fname) return;
  g_autofree char* folder = g_path_get_dirname(self.dli_fname);
  g_autofree char* locale = g_build_filename(folder, "locale", nullptr);
  g_autofree char* catalogue =
      g_build_filename(locale, "ru", "LC_MESSAGES", TRUNDEL_ENGINE_TEXT_DOMAIN ".mo", nullptr);
  if (!g_file_test(catalogue, G_FILE_TEST_IS_REGULAR)) return;
  bindtextdomain(TRUNDEL_ENGINE_TEXT_DOMAIN, locale);
  bind_textdomain_codeset(TRUNDEL_ENGINE_TEXT_DOMAIN, "UTF-8");
}

}  // namespace

extern "C" G_MODULE_EXPORT void webkit_web_extension_initialize(WebKitWebExtension* extension) {
  UseRussianEngineTexts();
  g_signal_connect(extension, "page-created", G_CALLBACK(PageCreated), nullptr);
}
