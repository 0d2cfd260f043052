#include "platform/web/downloads.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <webkit2/webkit2.h>

#include <algorithm>

#include "platform/dispatch.h"
#include "platform/support/file_descriptor.h"
#include "platform/support/gobject_ptr.h"
#include "platform/support/one_line_text.h"
#include "platform/access/save_dialog_access.h"
#include "platform/access/web_browser_access.h"
#include "platform/web/user_action_turns.h"

namespace platform {

using internal::BrowserAccess;

struct Downloads::Item {
  Downloads* owner = nullptr;
  GObjectPtr<WebKitDownload> download;
  std::string target;    // the file the user chose
  std::string reserved;  // the file we made for the engine to write
  mode_t mode = 0600;    // what the folder and the user's mask gave it
  bool replace = false;  // reserved stands in for target until the end
  bool refused = false;
  bool disk_error = false;
  bool failed = false;
  bool stopped = false;
  unsigned page = 0;  // the page on show when it started
  std::uint64_t reported_step = ~std::uint64_t(0);
};

namespace {

std::function<void(const std::string&)> reserve_seam;

// The name offered when the suggestion leaves nothing.
constexpr const char* FallbackName = "загрузка";
// Bytes: well below the file systems' 255, so that the chooser's own
// additions still fit.
constexpr std::size_t LongestName = 200;
constexpr std::size_t LongestExtension = 16;
// Progress reaches the user once per per cent, or per this many bytes when
// the size is not known.
constexpr std::uint64_t UnknownSizeStep = 64 * 1024;
// The file's name on the status line: one line, of a length that leaves room
// for the rest of the text.
constexpr std::size_t ShownNameChars = 60;

// The longest prefix of `text` of at most `bytes` bytes that ends between
// characters.
std::string CutUtf8(const std::string& text, std::size_t bytes) {
  if (text.size() <= bytes) return text;
  std::size_t end = bytes;
  while (end > 0 && (static_cast<unsigned char>(text[end]) & 0xC0) == 0x80) --end;
  return text.substr(0, end);
}

// What the user is told about the item, as it stands.
FileDownload Event(FileDownload::State state, const Downloads::Item& item) {
  FileDownload event;
  event.state = state;
  if (!item.target.empty()) {
    g_autofree char* name = g_filename_display_basename(item.target.c_str());
    event.file_name = Utf8ToWide(internal::OneLineText(name, ShownNameChars));
  }
  event.received = webkit_download_get_received_data_length(item.download.get());
  if (WebKitURIResponse* response = webkit_download_get_response(item.download.get()))
    event.total = webkit_uri_response_get_content_length(response);
  event.disk_error = item.disk_error;
  return event;
}

mode_t ModeOf(const FileDescriptor& file) {
  struct stat status {};
  return fstat(file.get(), &status) == 0 ? status.st_mode & 0777 : 0600;
}

void RemoveIfThere(const std::string& path) {
  if (!path.empty()) unlink(path.c_str());
}

gboolean OnDecideDestination(WebKitDownload*, gchar* suggested, gpointer data) {
  auto* item = static_cast<Downloads::Item*>(data);
  Guarded([&] { item->owner->DecideDestination(*item, suggested); });
  // Decided here, now or when the user answers; never by the engine.
  return TRUE;
}

void OnReceivedData(WebKitDownload*, guint64, gpointer data) {
  auto* item = static_cast<Downloads::Item*>(data);
  Guarded([&] { item->owner->ReceivedData(*item); });
}

void OnFailed(WebKitDownload*, GError* error, gpointer data) {
  auto* item = static_cast<Downloads::Item*>(data);
  int code = error && error->domain == WEBKIT_DOWNLOAD_ERROR ? error->code : WEBKIT_DOWNLOAD_ERROR_NETWORK;
  Guarded([&] { item->owner->Failed(*item, code); });
}

void OnFinished(WebKitDownload*, gpointer data) {
  auto* item = static_cast<Downloads::Item*>(data);
  Guarded([&] { item->owner->Finished(*item); });
}

void OnDownloadStarted(WebKitWebContext*, WebKitDownload* download, gpointer data) {
  auto* self = static_cast<Downloads*>(data);
  Guarded([&] { self->Started(download); });
}

}  // namespace

std::string CleanFileName(std::string_view suggested) {
  std::string name(suggested);
  std::size_t slash = name.find_last_of("/\\");
  if (slash != std::string::npos) name.erase(0, slash + 1);
  g_autofree char* valid = g_utf8_make_valid(name.data(), static_cast<gssize>(name.size()));
  std::string clean;
  for (const char* p = valid; *p; p = g_utf8_next_char(p)) {
    gunichar c = g_utf8_get_char(p);
    // Among them the direction overrides that can make "exe.txt" of "txt.exe".
    if (internal::IsInvisibleCharacter(c)) continue;
    clean.append(p, g_utf8_next_char(p) - p);
  }
  // No hidden files, no names of blanks.
  std::size_t first = clean.find_first_not_of(". \t");
  clean.erase(0, first == std::string::npos ? clean.size() : first);
  std::size_t last = clean.find_last_not_of(" \t");
  clean.erase(last == std::string::npos ? 0 : last + 1);
  if (clean.size() > LongestName) {
    std::size_t dot = clean.rfind('.');
    std::string extension =
        dot != std::string::npos && clean.size() - dot <= LongestExtension ? clean.substr(dot) : std::string();
    clean = CutUtf8(clean.substr(0, clean.size() - extension.size()), LongestName - extension.size()) + extension;
  }
  return clean.empty() ? FallbackName : clean;
}

void SetReserveSeam(std::function<void(const std::string& path)> seam) { reserve_seam = std::move(seam); }

namespace {
std::string UserFolderOrHome(GUserDirectory which) {
  const char* folder = g_get_user_special_dir(which);
  if (folder && g_file_test(folder, G_FILE_TEST_IS_DIR)) return folder;
  return g_get_home_dir();
}
}  // namespace

std::string DownloadFolder() { return UserFolderOrHome(G_USER_DIRECTORY_DOWNLOAD); }

std::string DocumentsFolder() { return UserFolderOrHome(G_USER_DIRECTORY_DOCUMENTS); }

Downloads::Downloads(TWebBrowser& browser, internal::UserActionTurns& turns) : browser_(browser), turns_(turns) {
  WebKitWebContext* context = webkit_web_view_get_context(ViewOf(browser_));
  g_signal_connect(context, "download-started", G_CALLBACK(OnDownloadStarted), this);
}

Downloads::~Downloads() {
  WebKitWebContext* context = webkit_web_view_get_context(ViewOf(browser_));
  g_signal_handlers_disconnect_by_data(context, this);
  CloseQuestion();
  for (auto& item : items_) {
    g_signal_handlers_disconnect_by_data(item->download.get(), item.get());
    if (item->failed) continue;
    webkit_download_cancel(item->download.get());
    // The engine removes what it wrote; the file we made for it goes too.
    RemoveIfThere(item->reserved);
  }
}

void Downloads::Started(WebKitDownload* download) {
  // The context is shared: each control takes only its own downloads.
  if (webkit_download_get_web_view(download) != ViewOf(browser_)) return;
  auto item = std::make_unique<Item>();
  item->owner = this;
  item->download = GObjectPtr<WebKitDownload>::Retain(download);
  item->page = page_;
  g_signal_connect(download, "decide-destination", G_CALLBACK(OnDecideDestination), item.get());
  g_signal_connect(download, "received-data", G_CALLBACK(OnReceivedData), item.get());
  g_signal_connect(download, "failed", G_CALLBACK(OnFailed), item.get());
  g_signal_connect(download, "finished", G_CALLBACK(OnFinished), item.get());
  Item& started = *item;
  items_.push_back(std::move(item));
  // One question at a time, and one per click or key in the page: a page
  // cannot queue up dialogs, nor ask again the moment the user said no, nor
  // save a file as it loads. A navigation the user commanded that turns
  // into a download is the user's own.
  bool commanded = !asking_ && !question_ && turns_.TakeCommand();
  if (asking_ || question_ || (!commanded && !turns_.Take(internal::UserActionTurns::Use::Save))) {
    started.refused = true;
    webkit_download_cancel(download);
    BrowserAccess::ReportDownload(browser_, Event(FileDownload::State::Refused, started));
    return;
  }
  asking_ = &started;
}

void Downloads::DecideDestination(Item& item, const char* suggested) {
  if (item.refused || item.failed || asking_ != &item) return;
  SaveRequest request{CleanFileName(suggested ? suggested : ""), DownloadFolder()};
  question_ = AskWhereToSave(request, [this, &item](const std::optional<std::string>& path) { Answer(item, path); },
                             browser_);
}

void Downloads::Answer(Item& item, const std::optional<std::string>& path) {
  asking_ = nullptr;
  question_.reset();
  if (item.failed) return;
  if (!path) {
    webkit_download_cancel(item.download.get());
    return;
  }
  Reserve(item, *path);
}

// The engine deletes the destination when it cannot create it, and deletes
// what it replaced when the download fails. So it is only ever given a file
// we made ourselves, atomically: the chosen name when it was free, else a
// stand-in beside it that takes the chosen name at the very end.
void Downloads::Reserve(Item& item, const std::string& path) {
  item.target = path;
  struct stat existing {};
  bool exists = lstat(path.c_str(), &existing) == 0;
  // No file is made for a relative name or a folder. The engine opens the
  // file by its name: ours is closed as soon as it is made.
  bool usable = g_path_is_absolute(path.c_str()) && !(exists && S_ISDIR(existing.st_mode));
  bool made = false;
  if (usable && !exists) {
    if (reserve_seam) reserve_seam(path);
    // A file that appears meanwhile is not the one the user agreed to
    // replace: it fails here instead.
    FileDescriptor file(open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0666));
    made = static_cast<bool>(file);
    if (made) {
      item.reserved = path;
      item.mode = ModeOf(file);
    }
  } else if (usable) {
    g_autofree char* folder = g_path_get_dirname(path.c_str());
    std::string pattern = std::string(folder) + "/.trundel-XXXXXX";
    FileDescriptor file(g_mkstemp_full(pattern.data(), O_WRONLY | O_CLOEXEC, 0666));
    made = static_cast<bool>(file);
    if (made) {
      item.reserved = pattern;
      item.mode = ModeOf(file);
      item.replace = true;
    }
  }
  if (!made) {
    item.disk_error = true;
    webkit_download_cancel(item.download.get());
    return;
  }
  webkit_download_set_allow_overwrite(item.download.get(), TRUE);
  webkit_download_set_destination(item.download.get(), item.reserved.c_str());
  if (item.page == page_) BrowserAccess::ReportDownload(browser_, Event(FileDownload::State::Saving, item));
}

void Downloads::ReceivedData(Item& item) {
  // Another page's status line is that page's.
  if (item.target.empty() || item.page != page_) return;
  FileDownload event = Event(FileDownload::State::Progress, item);
  std::uint64_t step = event.total > 0 ? event.received * 100 / event.total : event.received / UnknownSizeStep;
  if (step == item.reported_step) return;
  item.reported_step = step;
  BrowserAccess::ReportDownload(browser_, event);
}

void Downloads::Failed(Item& item, int code) {
  item.failed = true;
  if (asking_ == &item) CloseQuestion();
  // Nothing of a failed download stays behind.
  if (!item.reserved.empty()) {
    RemoveIfThere(item.reserved + ".wkdownload");
    RemoveIfThere(item.reserved);
  }
  if (item.refused) return;
  FileDownload event = Event(FileDownload::State::Failed, item);
  if (code == WEBKIT_DOWNLOAD_ERROR_CANCELLED_BY_USER && !item.disk_error)
    event.state = item.stopped ? FileDownload::State::Stopped : FileDownload::State::Cancelled;
  event.disk_error = item.disk_error || code == WEBKIT_DOWNLOAD_ERROR_DESTINATION;
  BrowserAccess::ReportDownload(browser_, event);
}

void Downloads::Finished(Item& item) {
  // Finished follows failed too.
  if (!item.failed) {
    FileDownload event = Event(FileDownload::State::Saved, item);
    // When the server closes the connection early the engine reports the
    // download finished, however much of the promised length is missing.
    if (event.total > 0 && event.received < event.total) {
      RemoveIfThere(item.reserved);
      event.state = FileDownload::State::Failed;
    } else {
      // The engine writes beside the file and puts what it wrote in its
      // place, with the modes its network process's mask gave: one started
      // under a private mask would make the download the user's alone. It
      // gets the modes of the file made for it, as any new file in that
      // folder gets them (a file system that keeps no modes refuses).
      chmod(item.reserved.c_str(), item.mode);
      if (item.replace && rename(item.reserved.c_str(), item.target.c_str()) != 0) {
        RemoveIfThere(item.reserved);
        event.state = FileDownload::State::Failed;
        event.disk_error = true;
      }
    }
    event.total = std::max(event.total, event.received);
    BrowserAccess::ReportDownload(browser_, event);
  }
  Forget(item);
}

void Downloads::StopPage() {
  // Cancelling reports the failure later, from the engine's loop.
  for (auto& item : items_) {
    if (item->page != page_ || item->failed || item->refused) continue;
    item->stopped = true;
    webkit_download_cancel(item->download.get());
  }
}

void Downloads::Forget(Item& item) {
  if (asking_ == &item) CloseQuestion();
  g_signal_handlers_disconnect_by_data(item.download.get(), &item);
  std::erase_if(items_, [&](const std::unique_ptr<Item>& held) { return held.get() == &item; });
}

void Downloads::CloseQuestion() {
  asking_ = nullptr;
  question_.reset();
}

}  // namespace platform
