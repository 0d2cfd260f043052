// Memory over a long session: ten thousand navigations between two pages may
// cost the program's own process the address history's text and little more.
#include <string>

#include "browser/WebUnit.h"
#include "platform/testing.h"
#include "platform/testing/message_loop.h"
#include "support/Memory.h"
#include "support/Program.h"
#include "support/Slow.h"

using namespace platform;
using testing_support::ProgramTest;
using testing_support::UnderAddressSanitizer;

namespace {

// Resident memory of this process, in bytes.
long ResidentBytes() { return testing_support::ProcessStatusBytes("VmRSS"); }

using HistoryMemoryTest = ProgramTest;
SLOW_SUITE(HistoryMemoryTest);

TEST_F(HistoryMemoryTest, TenThousandNavigationsCostLittleBeyondTheHistorysText) {
  if (UnderAddressSanitizer) GTEST_SKIP() << "the sanitizer's allocator holds freed memory back";
  server_.AddHtml("/a", "Alpha");
  server_.AddHtml("/b", "Beta");
  WriteRemarkFile("Remark\r\n");
  StartProgramAndSettle();
  TWebMain& main = Main();
  const std::string pages[] = {server_.Url("/a"), server_.Url("/b")};

  // Every hundredth navigation is a real load through the address box; the
  // rest run the command's and the events' handlers as the engine would, so
  // that ten thousand fit in a few seconds.
  std::size_t text_bytes = 0;
  auto navigate = [&](int number) {
    const std::string& page = pages[number % 2];
    main.ComboBox.SetText(Utf8ToAnsi(page));
    if (number % 100 == 0) {
      std::size_t entries = main.ComboBox.Count();
      main.GoButton.Click();
      // Its title too: the simulated navigations that follow take their
      // history entries from it, and on a busy machine it can come after
      // the load's end.
      const WideString title = number % 2 ? u"Beta" : u"Alpha";
      ASSERT_TRUE(WaitFor([&] {
        return main.ComboBox.Count() > entries && !Busy(main.WebBrowser) && StatusText() == "Выполнено" &&
               main.WebBrowser.LocationName() == title;
      }));
    } else {
      main.StartAnimation();
      main.WebBrowserBeforeNavigate(main.WebBrowser, Utf8ToWide(page));
      main.WebBrowserDownloadBegin(main.WebBrowser);
      main.WebBrowserDownloadComplete(main.WebBrowser);
    }
    text_bytes += main.ComboBox.Item(0).size();
    if (number % 50 == 0) ProcessMessages();
  };

  // A first thousand lets the toolkit, the engine and the allocator settle.
  for (int number = 0; number < 1000; ++number) ASSERT_NO_FATAL_FAILURE(navigate(number));
  ProcessMessages();
  const long before = ResidentBytes();
  const std::size_t entries_before = main.ComboBox.Count();
  text_bytes = 0;
  constexpr int Navigations = 10000;
  for (int number = 1000; number < 1000 + Navigations; ++number) ASSERT_NO_FATAL_FAILURE(navigate(number));
  ProcessMessages();
  const long after = ResidentBytes();

  ASSERT_EQ(main.ComboBox.Count(), entries_before + Navigations);
  EXPECT_EQ(main.ComboBox.Item(0), Utf8ToAnsi(main.WebBrowser.LocationName() == u"Alpha" ? "Alpha" : "Beta"));
  // Each entry may cost its text and 200 bytes of bookkeeping; one more
  // megabyte covers what the toolkit and the engine grow meanwhile.
  const long allowed = long(text_bytes) + 200L * Navigations + (1L << 20);
  EXPECT_LE(after - before, allowed) << "grew by " << (after - before) << " bytes for " << text_bytes
                                     << " bytes of history text";
  EXPECT_TRUE(boxes_.shown.empty());
}

}  // namespace
