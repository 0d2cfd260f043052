// Files the page engine downloads: each one is saved only where the user
// chose in the save dialog, one question at a time. Layer-internal to the
// browser control.
#pragma once

#include <webkit2/webkit2.h>

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace platform {

class TWebBrowser;
class SaveQuestion;

// The name a server or page suggests, made fit to offer in the save dialog:
// no folders, no control characters, no leading dots (no hidden files), valid
// UTF-8 of a bounded length, and a plain name when nothing is left.
std::string CleanFileName(std::string_view suggested);

// The user's download folder; the home folder where there is none.
std::string DownloadFolder();
// The user's documents folder; the home folder where there is none.
std::string DocumentsFolder();

class Downloads {
 public:
  explicit Downloads(TWebBrowser& browser);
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

 private:
  void Answer(Item& item, const std::optional<std::string>& path);
  void Reserve(Item& item, const std::string& path);
  void Forget(Item& item);
  void CloseQuestion();

  TWebBrowser& browser_;
  std::vector<std::unique_ptr<Item>> items_;
  // The one open question, and the download it is about.
  std::unique_ptr<SaveQuestion> question_;
  Item* asking_ = nullptr;
  // The user action that the last question used up.
  unsigned answered_action_ = 0;
};

}  // namespace platform
