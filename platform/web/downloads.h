// Files the page engine downloads: each one is saved only where the user
// chose in the save dialog, one question at a time. Layer-internal to the
// browser control.
#pragma once

#include <webkit2/webkit2.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace platform {

class TWebBrowser;
class SaveQuestion;
namespace internal {
class UserActionTurns;
}

// The name a server or page suggests, made fit to offer in the save dialog:
// no folders, no control characters, no leading dots (no hidden files), valid
// UTF-8 of a bounded length, and a plain name when nothing is left.
std::string CleanFileName(std::string_view suggested);

// The user's download folder; the home folder where there is none.
std::string DownloadFolder();
// The user's documents folder; the home folder where there is none.
std::string DocumentsFolder();

// For tests: called between the check that the chosen file is free and the
// file's creation, where another program could make it meanwhile. Empty
// outside tests.
void SetReserveSeam(std::function<void(const std::string& path)> seam);

class Downloads {
 public:
  // The engine's downloads come from the shared web context, not from the
  // view: they are taken from there, each control its own.
  Downloads(TWebBrowser& browser, internal::UserActionTurns& turns);
  // Cancels what is still running; an open question closes unanswered.
  ~Downloads();
  Downloads(const Downloads&) = delete;
  Downloads& operator=(const Downloads&) = delete;

  // What the engine's callbacks report.
  struct Item;
  void Started(WebKitDownload* download);
  void DecideDestination(Item& item, const char* suggested);
  void ReceivedData(Item& item);
  void Failed(Item& item, int code);
  void Finished(Item& item);
  // Another page starts to load: the downloads so far are no longer the
  // page's, and their progress is told no more (their end still is).
  void NewPage() noexcept { ++page_; }
  // Stop: ends the downloads the page now on show started, removing what
  // they wrote. The others run on.
  void StopPage();

 private:
  void Answer(Item& item, const std::optional<std::string>& path);
  void Reserve(Item& item, const std::string& path);
  void Forget(Item& item);
  void CloseQuestion();

  TWebBrowser& browser_;
  internal::UserActionTurns& turns_;
  std::vector<std::unique_ptr<Item>> items_;
  // The one open question, and the download it is about.
  std::unique_ptr<SaveQuestion> question_;
  Item* asking_ = nullptr;
  // Counts the pages loaded in the view; each download knows its own.
  unsigned page_ = 0;
};

}  // namespace platform
