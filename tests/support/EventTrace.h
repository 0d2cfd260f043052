// Records what the main window showed around each browser event: its own
// handlers run as usual, wrapped so that a test can read the status line, the
// address box, the history and the animation before and after each one.
#pragma once

#include <string>
#include <vector>

#include "browser/WebUnit.h"

namespace testing_support {

using platform::AnsiString;
using platform::Object;
using platform::WideString;

struct Event {
  enum Kind { BeforeNavigate, DownloadBegin, DownloadComplete } kind;
  std::string url;                    // before-navigate's address
  std::string name;                   // the control's location name at download-begin
  std::string status;                 // the status text after the handler
  std::string box_before, box_after;  // the address box's edit text around the handler
  std::vector<std::string> history_before;
  bool playing_before, playing_after;  // the animation around the handler
};

// Runs the program's own handlers and records what each one changed.
class EventTrace {
 public:
  explicit EventTrace(TWebMain& main) : main_(main) {
    auto before = main.WebBrowser.OnBeforeNavigate;
    main.WebBrowser.OnBeforeNavigate = [this, before](Object& sender, const WideString& url) {
      Event event = Begin(Event::BeforeNavigate);
      event.url = platform::WideToUtf8(url);
      before(sender, url);
      End(std::move(event));
    };
    auto begin = main.WebBrowser.OnDownloadBegin;
    main.WebBrowser.OnDownloadBegin = [this, begin](Object& sender) {
      Event event = Begin(Event::DownloadBegin);
      event.name = platform::WideToUtf8(main_.WebBrowser.LocationName());
      begin(sender);
      End(std::move(event));
    };
    auto complete = main.WebBrowser.OnDownloadComplete;
    main.WebBrowser.OnDownloadComplete = [this, complete](Object& sender) {
      Event event = Begin(Event::DownloadComplete);
      complete(sender);
      End(std::move(event));
    };
  }

  int Count(Event::Kind kind) const {
    int count = 0;
    for (const Event& event : events) count += event.kind == kind;
    return count;
  }
  std::vector<Event::Kind> Kinds() const {
    std::vector<Event::Kind> kinds;
    for (const Event& event : events) kinds.push_back(event.kind);
    return kinds;
  }
  std::vector<std::string> Statuses() const {
    std::vector<std::string> texts;
    for (const Event& event : events) texts.push_back(event.status);
    return texts;
  }
  const Event* First(Event::Kind kind) const {
    for (const Event& event : events)
      if (event.kind == kind) return &event;
    return nullptr;
  }
  void Clear() { events.clear(); }

  std::vector<Event> events;

 private:
  Event Begin(Event::Kind kind) const {
    Event event{};
    event.kind = kind;
    event.box_before = platform::AnsiToUtf8(main_.ComboBox.Text());
    event.history_before = History();
    event.playing_before = main_.Animate1.Playing();
    return event;
  }
  void End(Event event) {
    event.status = platform::AnsiToUtf8(main_.StatusBar.SimpleText());
    event.box_after = platform::AnsiToUtf8(main_.ComboBox.Text());
    event.playing_after = main_.Animate1.Playing();
    events.push_back(std::move(event));
  }
  std::vector<std::string> History() const {
    std::vector<std::string> items;
    for (const AnsiString& item : main_.ComboBox.Items()) items.push_back(platform::AnsiToUtf8(item));
    return items;
  }
  TWebMain& main_;
};

inline std::string Connecting(const std::string& url) { return "Соединение с " + url + "..."; }
inline const std::string Connected = "Соединение установлено...";
inline const std::string Done = "Выполнено";

}  // namespace testing_support
