// A page cannot open windows by itself: without the user's click its
// window.open goes nowhere, neither into a new window nor into this one.
#include <webkit2/webkit2.h>

#include "browser/WebUnit.h"
#include "support/PageScript.h"
#include "support/Program.h"

using namespace platform;
using testing_support::EvaluateInPage;
using testing_support::ProgramTest;

namespace {

gboolean CountCreates(GSignalInvocationHint*, guint, const GValue*, gpointer data) {
  ++*static_cast<int*>(data);
  return TRUE;
}

class PopupTest : public ProgramTest {};

TEST_F(PopupTest, WindowOpenWithoutAUserActionOpensNothing) {
  server_.AddHtml("/next", "Next", "<p>next</p>");
  // At load, from a timer, and from a timer that keeps trying.
  server_.AddHtml("/popups", "Popups",
                  "<script>window.ticks = 0; window.open('/next');"
                  "setTimeout(() => window.open('/next', 'w2'), 0);"
                  "const t = setInterval(() => { window.open('/next', '_blank'); if (++window.ticks == 5) clearInterval(t) }, 20)"
                  "</script>");
  WriteRemarkFile("remark\r\n");
  StartProgramAndSettle();
  int creates = 0;
  guint signal = g_signal_lookup("create", WEBKIT_TYPE_WEB_VIEW);
  gulong hook = g_signal_add_emission_hook(signal, 0, CountCreates, &creates, nullptr);
  LoadAndWait(server_.Url("/popups"));
  // The page's own timers have all run once it says so.
  EXPECT_TRUE(WaitFor([&] { return EvaluateInPage(Main().WebBrowser, "String(window.ticks)") == "5"; }));
  g_signal_remove_emission_hook(signal, hook);
  EXPECT_EQ(creates, 0);
  EXPECT_EQ(server_.RequestCount("/next"), 0);
  EXPECT_EQ(Main().WebBrowser.LocationName(), u"Popups");
}

}  // namespace
