#include "platform/web/print_file.h"

#include <gtk/gtk.h>

#include <algorithm>

#include "platform/support/gobject_ptr.h"
#include "platform/web/downloads.h"

namespace platform::internal {

namespace {
// The name when the page has no title to give.
constexpr const char* UntitledName = "страница";
// An untitled page (a text file, a picture) is named by the last part of
// its address's path, as the user sees it: "/docs/notes.txt" gives "notes.txt".
std::string AddressName(const char* uri) {
  g_autoptr(GUri) parsed = uri ? g_uri_parse(uri, G_URI_FLAGS_NONE, nullptr) : nullptr;
  if (!parsed) return "";
  std::string path = g_uri_get_path(parsed);
  std::size_t slash = path.find_last_of('/');
  if (slash != std::string::npos) path.erase(0, slash + 1);
  g_autofree char* plain = g_uri_unescape_string(path.c_str(), nullptr);
  return plain && g_utf8_validate(plain, -1, nullptr) ? plain : "";
}

}  // namespace

std::string PrintFileName(std::string_view title) {
  std::string name(title);
  // A slash in a title ("Отчёт 1/2") is no folder: it stays a mark.
  std::replace(name.begin(), name.end(), '/', '-');
  std::replace(name.begin(), name.end(), '\\', '-');
  if (name.find_first_not_of(". \t\r\n") == std::string::npos) return UntitledName;
  return CleanFileName(name);
}

void ProposePrintFile(WebKitPrintOperation* operation, WebKitWebView* view) {
  GtkPrintSettings* current = webkit_print_operation_get_print_settings(operation);
  GObjectPtr<GtkPrintSettings> settings = GObjectPtr<GtkPrintSettings>::Adopt(
      current ? gtk_print_settings_copy(current) : gtk_print_settings_new());
  const char* title = webkit_web_view_get_title(view);
  std::string name = PrintFileName(title && *title ? title : AddressName(webkit_web_view_get_uri(view)));
  // The folder and the name apart, not one output-uri: the toolkit then
  // gives the name the extension of the format the user picks. GTK 3's
  // file printer takes the folder as a path, not the URI it is documented as.
  gtk_print_settings_set(settings.get(), GTK_PRINT_SETTINGS_OUTPUT_DIR, DocumentsFolder().c_str());
  gtk_print_settings_set(settings.get(), GTK_PRINT_SETTINGS_OUTPUT_BASENAME, name.c_str());
  gtk_print_settings_set(settings.get(), GTK_PRINT_SETTINGS_OUTPUT_URI, nullptr);
  webkit_print_operation_set_print_settings(operation, settings.get());
}

}  // namespace platform::internal
