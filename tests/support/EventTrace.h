// Records what the main window showed around each browser event: its own
// handlers run as usual, wrapped so that a test can read the status line, the
// address box, the history and the animation before and after each one.
#pragma once

#include <string>
#include <vector>

#include <memory>

#include "browser/WebUnit.h"
#include "platform/testing.h"
#include "support/Program.h"

namespace testing_support {

using platform::AnsiString;
using platform::Object;
using platform::WideString;

// The address history, newest first, as UTF-8.
inline std::vector<std::string> HistoryOf(const TWebMain& main) {
  std::vector<std::string> items;
  for (const AnsiString& item : main.ComboBox.Items()) items.push_back(platform::AnsiToUtf8(item));
  return items;
}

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
      if (!kinds_only_) event.url = platform::WideToUtf8(url);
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
  // From now on only the kind of each event and the animation around it:
  // a test that measures the program's memory measures none of the trace's
  // copies of the texts, of which it keeps more the further a load has got.
  void KeepKindsOnly() { kinds_only_ = true; }

  std::vector<Event> events;

 private:
  Event Begin(Event::Kind kind) const {
    Event event{};
    event.kind = kind;
    event.playing_before = main_.Animate1.Playing();
    if (kinds_only_) return event;
    event.box_before = platform::AnsiToUtf8(main_.ComboBox.Text());
    event.history_before = History();
    return event;
  }
  void End(Event event) {
    event.playing_after = main_.Animate1.Playing();
    if (!kinds_only_) {
      event.status = platform::AnsiToUtf8(main_.StatusBar.SimpleText());
      event.box_after = platform::AnsiToUtf8(main_.ComboBox.Text());
    }
    events.push_back(std::move(event));
  }
  std::vector<std::string> History() const { return HistoryOf(main_); }
  TWebMain& main_;
  bool kinds_only_ = false;
};

inline std::string Connecting(const std::string& url) { return "Соединение с " + url + "..."; }
inline const std::string Connected = "Соединение установлено...";
inline const std::string Done = "Выполнено";

// A program started and settled, its events traced from then on.
class TracedProgramTest : public ProgramTest {
 protected:
  // Call at the end of SetUp, once the pages are served.
  void StartTracing() {
    WriteRemarkFile("remark\r\n");
    StartProgramAndSettle();
    ASSERT_TRUE(boxes_.shown.empty()) << "start-up reported an error";
    trace_ = std::make_unique<EventTrace>(Main());
  }
  // Waits until `count` downloads have completed since the trace began and
  // the engine is idle.
  ::testing::AssertionResult WaitForCompletes(int count) {
    return WaitFor([&] { return trace_->Count(Event::DownloadComplete) >= count && !Busy(Main().WebBrowser); });
  }
  std::vector<std::string> History() const { return HistoryOf(Main()); }
  std::string ShownTitle() const { return platform::WideToUtf8(Main().WebBrowser.LocationName()); }

  std::unique_ptr<EventTrace> trace_;
};

}  // namespace testing_support
