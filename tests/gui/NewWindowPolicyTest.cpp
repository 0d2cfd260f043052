// Links aimed at a new window open in this one, and only when they lead to a
// web address: a frame from another site cannot run its script in the top
// page through one, nor send the window to a local file or a data: page. A
// script's window.open from the click opens a window of its own, and only
// for a web address too.
#include <webkit2/webkit2.h>

#include <fstream>
#include <string>

#include "browser/WebUnit.h"
#include "platform/testing.h"
#include "support/Desktop.h"
#include "support/PageScript.h"
#include "support/Program.h"

using namespace platform;
using testing_support::EvaluateInPage;
using testing_support::ProgramTest;

namespace {

struct LinkCase {
  const char* name;
  std::string link;  // the frame's markup: one page-wide link or button aimed at a new window
  bool loads;        // whether the top window goes to "Next"
  bool own_window = false;  // whether "Next" comes up in a window of its own instead
};

void PrintTo(const LinkCase& c, std::ostream* out) { *out << c.name; }

// Fills the frame, so that a click in the middle of the page hits it.
const std::string Wide = "style='position:fixed;left:0;top:0;width:100%;height:100%;display:block;font-size:40px'";
// The frame tells the top page that the click happened.
const std::string Tell = "onclick=\"parent.postMessage('clicked', '*')\"";

const LinkCase kLinkCases[] = {
    {"JavaScript",
     "<a target='_blank' " + Wide + " " + Tell +
         " href=\"javascript:document.title='stolen '+document.cookie+' '+window.secret;void 0\">link</a>",
     false},
    {"Data", "<a target='_blank' " + Wide + " " + Tell + " href='data:text/html,<title>Data</title>'>link</a>", false},
    {"File", "<a target='_blank' " + Wide + " " + Tell + " href='FILE'>link</a>", false},
    // Loaded here it would go as a GET without its data.
    {"PostedForm",
     "<form method='post' target='_blank' action='NEXT'><input type='hidden' name='q' value='1'><button " + Wide +
         " " + Tell + ">go</button></form>",
     false},
    {"WebAddress", "<a target='_blank' " + Wide + " " + Tell + " href='NEXT'>link</a>", true},
    // A script's new window, opened by the user's click, is a window of its own.
    {"WindowOpen",
     "<button " + Wide + " onclick=\"parent.postMessage('clicked', '*'); window.open('NEXT')\">open</button>", false,
     true},
    {"WindowOpenData",
     "<button " + Wide + " onclick=\"parent.postMessage('clicked', '*'); window.open('data:text/html,Data')\">open</button>",
     false},
};

std::string Replace(std::string text, const std::string& from, const std::string& to) {
  for (std::size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size()))
    text.replace(at, from.size(), to);
  return text;
}

// The title of the shown window, other than the main one, that holds nothing
// but a page, or "".
std::string OwnWindowTitle() {
  std::string title;
  GList* toplevels = gtk_window_list_toplevels();
  for (GList* item = toplevels; item; item = item->next) {
    GtkWidget* child = gtk_bin_get_child(GTK_BIN(item->data));
    if (gtk_widget_get_visible(GTK_WIDGET(item->data)) && child && WEBKIT_IS_WEB_VIEW(child))
      title = gtk_window_get_title(GTK_WINDOW(item->data)) ? gtk_window_get_title(GTK_WINDOW(item->data)) : "";
  }
  g_list_free(toplevels);
  return title;
}

gboolean CountNewWindowDecisions(GSignalInvocationHint*, guint count, const GValue* values, gpointer data) {
  if (count >= 3 && g_value_get_enum(&values[2]) == WEBKIT_POLICY_DECISION_TYPE_NEW_WINDOW_ACTION)
    ++*static_cast<int*>(data);
  return TRUE;
}

// A script's window.open asks for the new view without a decision first.
gboolean CountNewViews(GSignalInvocationHint*, guint, const GValue*, gpointer data) {
  ++*static_cast<int*>(data);
  return TRUE;
}

class NewWindowPolicyTest : public ProgramTest, public ::testing::WithParamInterface<LinkCase> {
 protected:
  testing_support::TestServer other_;  // another origin
};

TEST_P(NewWindowPolicyTest, OnlyAWebAddressAimedAtANewWindowOpensAndTheTopPageIsUntouched) {
  const LinkCase& c = GetParam();
  std::ofstream(folder_ / "local.html") << "<html><head><title>Local</title></head><body>local</body></html>";
  std::string link = Replace(Replace(c.link, "NEXT", other_.Url("/next")), "FILE", "file://" + (folder_ / "local.html").string());
  other_.AddHtml("/frame", "Frame", link);
  other_.AddHtml("/next", "Next", "<p>next</p>");
  server_.AddHtml("/top", "Top",
                  "<script>window.secret = 'g1obal'; document.cookie = 'secret=c00kie'; window.clicks = 0;"
                  "addEventListener('message', () => ++window.clicks)</script>"
                  "<iframe src='" + other_.Url("/frame") + "' " + Wide + "></iframe>");
  WriteRemarkFile("remark\r\n");
  StartProgramAndSettle();
  LoadAndWait(server_.Url("/top"));
  const WideString top = LocationURL(Main().WebBrowser);

  // Requests for a new window: decisions, or views asked for directly.
  int requests = 0;
  guint signal = g_signal_lookup("decide-policy", WEBKIT_TYPE_WEB_VIEW);
  gulong hook = g_signal_add_emission_hook(signal, 0, CountNewWindowDecisions, &requests, nullptr);
  guint create = g_signal_lookup("create", WEBKIT_TYPE_WEB_VIEW);
  gulong create_hook = g_signal_add_emission_hook(create, 0, CountNewViews, &requests, nullptr);
  // Once the frame has loaded, a real click in it.
  ASSERT_TRUE(WaitFor([&] { return other_.RequestCount("/frame") == 1 && !Busy(Main().WebBrowser); }));
  testing_support::ClickWithPointer(Main().WebBrowser);
  if (c.loads) {
    EXPECT_TRUE(WaitFor([&] { return Main().WebBrowser.LocationName() == u"Next" && !Busy(Main().WebBrowser); }))
        << WideToUtf8(Main().WebBrowser.LocationName());
    EXPECT_EQ(requests, 1);
    g_signal_remove_emission_hook(signal, hook);
    g_signal_remove_emission_hook(create, create_hook);
    return;
  }
  ASSERT_TRUE(WaitFor([&] { return EvaluateInPage(Main().WebBrowser, "String(window.clicks)") == "1"; }))
      << "the click did not reach the frame";
  // The engine itself keeps a web page's link from a file: address; every
  // other link comes to the control.
  if (c.name != std::string("File")) {
    EXPECT_TRUE(WaitFor([&] { return requests == 1; })) << "no new-window request";
  }
  if (c.own_window) {
    // The page's title, then its site.
    const std::string title = "Next — 127.0.0.1:" + std::to_string(other_.Port());
    EXPECT_TRUE(WaitFor([&] { return OwnWindowTitle() == title; })) << "a window titled " << OwnWindowTitle();
  }
  g_signal_remove_emission_hook(signal, hook);
  g_signal_remove_emission_hook(create, create_hook);
  // Whatever the control did with the request has reached the page by the
  // time scripts sent after it have come back.
  EXPECT_EQ(EvaluateInPage(Main().WebBrowser, "String(window.clicks)"), "1");
  EXPECT_EQ(EvaluateInPage(Main().WebBrowser, "document.title"), "Top");
  EXPECT_EQ(LocationURL(Main().WebBrowser), top);
  EXPECT_EQ(Main().WebBrowser.LocationName(), u"Top");
  EXPECT_EQ(other_.RequestCount("/next"), c.own_window ? 1 : 0);
  if (!c.own_window) EXPECT_EQ(OwnWindowTitle(), "");
}

INSTANTIATE_TEST_SUITE_P(Links, NewWindowPolicyTest, ::testing::ValuesIn(kLinkCases),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
