// Sign-in to a site that asks for a name and password (HTTP Basic): the
// program's own dialog asks, the page comes with the right password, cancel
// shows the server's refusal, a page cannot keep asking, and the password
// reaches no file.
#include <gtk/gtk.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "browser/WebUnit.h"
#include "platform/application.h"
#include "platform/testing.h"
#include "support/Desktop.h"
#include "support/PageScript.h"
#include "support/Program.h"
#include "support/Windows.h"

// Last: the X11 headers define macros (None, Bool) that clash with ours.
#include <gdk/gdkx.h>

using namespace platform;
using testing_support::ProgramTest;
using testing_support::TestServer;

namespace {

namespace fs = std::filesystem;

constexpr char User[] = "anna";
// Distinctive enough that finding it in a file cannot be chance.
constexpr char Password[] = "Qz7-Parol-8841";

class SignInTest : public ProgramTest {
 protected:
  void SetUp() override {
    ProgramTest::SetUp();
    TestServer::Page page = Protected("Закрытая страница", "<p id='inside'>Внутри.</p>");
    // Kept by the cache, so that the cache has an entry to look into.
    page.headers = {{"Cache-Control", "max-age=3600"}};
    server_.Add("/private/page", page);
    server_.Add("/private/other", Protected("Другая страница", ""));
    server_.AddHtml("/open", "Открытая страница");
    WriteRemarkFile("remark\r\n");
    BeforeStart();
    StartProgramAndSettle();
  }
  virtual void BeforeStart() {}

  static TestServer::Page Protected(const std::string& title, const std::string& body) {
    TestServer::Page page;
    page.body = "<!DOCTYPE html><html><head><meta charset='utf-8'><title>" + title + "</title></head><body>" + body +
                "</body></html>";
    page.authorization = TestServer::BasicAuthorization(User, Password);
    page.realm = "Отдел кадров";
    page.refused_body =
        "<!DOCTYPE html><html><head><meta charset='utf-8'><title>Отказано</title></head><body>401</body></html>";
    return page;
  }

  // Starts loading and waits for the question.
  void NavigateUntilAsked(const std::string& path, std::size_t questions = 1) {
    Main().WebBrowser.Navigate(Utf8ToWide(server_.Url(path)));
    ASSERT_TRUE(WaitFor([&] { return sign_in_.Open() && sign_in_.asked.size() == questions; }))
        << "no sign-in question for " << path;
  }
  ::testing::AssertionResult WaitForTitle(const std::string& title) {
    return WaitFor([&] { return WideToUtf8(Main().WebBrowser.LocationName()) == title && !Busy(Main().WebBrowser); });
  }
  std::string Site() const { return "127.0.0.1:" + std::to_string(server_.Port()); }
};

TEST_F(SignInTest, TheRightPasswordOpensThePageAndServesTheSessionWithoutAskingAgain) {
  NavigateUntilAsked("/private/page");
  const SignInRequest& asked = sign_in_.asked[0];
  EXPECT_EQ(asked.site, Site());
  EXPECT_EQ(asked.realm, "Отдел кадров");
  EXPECT_FALSE(asked.retry);
  EXPECT_FALSE(asked.proxy);
  EXPECT_TRUE(asked.in_clear) << "Basic over plain http shows the password to the network";
  EXPECT_EQ(asked.user, "");

  sign_in_.Answer(SignInCredentials(User, Password));
  ASSERT_TRUE(WaitForTitle("Закрытая страница"));
  EXPECT_EQ(server_.LastHeader("/private/page", "Authorization"), TestServer::BasicAuthorization(User, Password));
  EXPECT_EQ(testing_support::EvaluateInPage(Main().WebBrowser, "document.getElementById('inside').textContent"),
            "Внутри.");
  EXPECT_EQ(StatusText(), "Выполнено");

  // The same place again in this run: the engine signs in by itself.
  Main().WebBrowser.Navigate(Utf8ToWide(server_.Url("/private/other")));
  EXPECT_TRUE(WaitForTitle("Другая страница"));
  EXPECT_EQ(sign_in_.asked.size(), 1u);
}

// The engine offers a sign-in its permanent store (the desktop's keyring)
// only while its persistent credential storage is on; the program keeps a
// password for the running copy alone, so no question may be savable.
TEST_F(SignInTest, NoQuestionMayKeepThePasswordBeyondTheSession) {
  struct Seen {
    int questions = 0;
    int savable = 0;
  } seen;
  const guint signal = g_signal_lookup("authenticate", WEBKIT_TYPE_WEB_VIEW);
  // An emission hook sees the engine's request before any handler.
  const gulong hook = g_signal_add_emission_hook(
      signal, 0,
      [](GSignalInvocationHint*, guint, const GValue* values, gpointer data) -> gboolean {
        auto* seen = static_cast<Seen*>(data);
        auto* request = WEBKIT_AUTHENTICATION_REQUEST(g_value_get_object(&values[1]));
        ++seen->questions;
        if (webkit_authentication_request_can_save_credentials(request)) ++seen->savable;
        return TRUE;
      },
      &seen, nullptr);
  NavigateUntilAsked("/private/page");
  g_signal_remove_emission_hook(signal, hook);
  EXPECT_EQ(seen.questions, 1);
  EXPECT_EQ(seen.savable, 0) << "the engine was free to keep the password";
}

// Two frames of a page ask for two protected places at once: one question
// at a time; the second frame goes on without a password and gets the
// server's refusal, the first its page once the user answers.
TEST_F(SignInTest, TwoFramesAskingForTwoRealmsGetOneQuestionAtATime) {
  TestServer::Page second = Protected("Вторая", "<p>second</p>");
  second.realm = "Бухгалтерия";
  server_.Add("/private/second", second);
  server_.AddHtml("/frames", "Рамки",
                  "<iframe id='one' src='/private/page'></iframe><iframe id='two' src='/private/second'></iframe>");
  NavigateUntilAsked("/frames");
  // Both frames have been answered by the server: the second had its
  // refusal meanwhile, with nobody asked.
  ASSERT_TRUE(WaitFor([&] {
    return server_.RequestCount("/private/page") >= 1 && server_.RequestCount("/private/second") >= 1;
  }));
  platform::RunFor(std::chrono::milliseconds(500));
  EXPECT_EQ(sign_in_.asked.size(), 1u);
  const std::string first_realm = sign_in_.asked[0].realm;
  EXPECT_TRUE(first_realm == "Отдел кадров" || first_realm == "Бухгалтерия") << first_realm;
  sign_in_.Answer(SignInCredentials(User, Password));
  const std::string asked_frame = first_realm == "Отдел кадров" ? "one" : "two";
  const std::string other_frame = asked_frame == "one" ? "two" : "one";
  auto frame_text = [&](const std::string& id) {
    return testing_support::EvaluateInPage(
        Main().WebBrowser,
        ("(document.getElementById('" + id + "').contentDocument||{body:{textContent:''}}).body.textContent").c_str());
  };
  EXPECT_TRUE(WaitFor([&] { return frame_text(asked_frame) != "401" && !frame_text(asked_frame).empty(); }))
      << frame_text(asked_frame);
  EXPECT_EQ(frame_text(other_frame), "401");
  platform::RunFor(std::chrono::milliseconds(300));
  EXPECT_FALSE(sign_in_.Open());
  EXPECT_EQ(sign_in_.asked.size(), 1u);
}

TEST_F(SignInTest, ARefusedPasswordIsAskedForAgainWithTheNameTried) {
  NavigateUntilAsked("/private/page");
  sign_in_.Answer(SignInCredentials(User, "wrong"));
  ASSERT_TRUE(WaitFor([&] { return sign_in_.Open() && sign_in_.asked.size() == 2; })) << "not asked again";
  EXPECT_TRUE(sign_in_.asked[1].retry);
  EXPECT_EQ(sign_in_.asked[1].user, User);
  sign_in_.Answer(SignInCredentials(User, Password));
  EXPECT_TRUE(WaitForTitle("Закрытая страница"));
}

// A wrong password is asked for again every time, and the right one still
// opens the page after, when the server's close of its connection crosses
// the request that carries the answer (the user took as long to type as the
// server keeps a connection open): no «Connection terminated unexpectedly».
TEST_F(SignInTest, AWrongPasswordIsAskedForAgainWhenTheServerClosedTheConnectionMeanwhile) {
  TestServer::Page page = Protected("Закрытая страница", "");
  page.drops_after_refusal = true;
  server_.Add("/private/closing", page);
  NavigateUntilAsked("/private/closing");
  for (std::size_t i = 0; i < 20; ++i) {
    sign_in_.Answer(SignInCredentials(User, "Пароль-неверный-" + std::to_string(i)));
    ASSERT_TRUE(WaitFor([&] { return sign_in_.Open() && sign_in_.asked.size() == i + 2; }))
        << "try " << i + 1 << ": not asked again; the page is " << WideToUtf8(Main().WebBrowser.LocationName())
        << ", the status line says " << StatusText();
    EXPECT_TRUE(sign_in_.asked.back().retry);
  }
  sign_in_.Answer(SignInCredentials(User, Password));
  EXPECT_TRUE(WaitForTitle("Закрытая страница"))
      << "the page is " << WideToUtf8(Main().WebBrowser.LocationName()) << ", the status line says " << StatusText()
      << ", the server last had " << server_.LastHeader("/private/closing", "Authorization") << ", asked "
      << sign_in_.asked.size() << (sign_in_.Open() ? " and open" : "");
}

TEST_F(SignInTest, CancelShowsTheServersRefusalAndThePageCannotAskAgainUntilTheUserActs) {
  NavigateUntilAsked("/private/page");
  sign_in_.Answer(std::nullopt);
  ASSERT_TRUE(WaitForTitle("Отказано")) << "the server's 401 page did not come";
  EXPECT_EQ(testing_support::EvaluateInPage(Main().WebBrowser, "document.body.textContent"), "401");
  EXPECT_EQ(StatusText(), "Выполнено");
  EXPECT_TRUE(server_.LastHeader("/private/page", "Authorization").empty());

  // The refused page's own script asks for the protected place again and
  // again: nobody is asked, the requests get the refusal.
  int before = server_.RequestCount("/private/other");
  testing_support::EvaluateInPage(
      Main().WebBrowser,
      "setTimeout(() => { for (let i = 0; i < 3; ++i) fetch('/private/other?' + i); }, 0); 'started'");
  ASSERT_TRUE(WaitFor([&] { return server_.RequestCount("/private/other") >= before + 3; }))
      << "the page's requests did not reach the server";
  platform::RunFor(std::chrono::milliseconds(300));
  EXPECT_FALSE(sign_in_.Open());
  EXPECT_EQ(sign_in_.asked.size(), 1u);

  // The user asks for the page again: asked once more.
  NavigateUntilAsked("/private/page", 2);
  sign_in_.Answer(SignInCredentials(User, Password));
  EXPECT_TRUE(WaitForTitle("Закрытая страница"));
}

TEST_F(SignInTest, StopWithdrawsTheOpenQuestion) {
  NavigateUntilAsked("/private/page");
  Main().WebBrowser.Stop();
  EXPECT_TRUE(WaitFor([&] { return sign_in_.withdrawn == 1 && !sign_in_.Open(); }))
      << "the question stayed open after Stop";
  Main().WebBrowser.Navigate(Utf8ToWide(server_.Url("/open")));
  EXPECT_TRUE(WaitForTitle("Открытая страница"));
}

// Every file under the folder whose bytes hold the text.
std::vector<fs::path> FilesHolding(const fs::path& folder, const std::string& text) {
  std::vector<fs::path> found;
  std::error_code error;
  for (auto it = fs::recursive_directory_iterator(folder, error); !error && it != fs::recursive_directory_iterator();
       it.increment(error)) {
    if (!it->is_regular_file()) continue;
    if (testing_support::ReadFile(it->path()).find(text) != std::string::npos) found.push_back(it->path());
  }
  return found;
}

TEST_F(SignInTest, ThePasswordReachesNoFileWhileTheCacheKeepsThePage) {
  NavigateUntilAsked("/private/page");
  sign_in_.Answer(SignInCredentials(User, Password));
  ASSERT_TRUE(WaitForTitle("Закрытая страница"));
  const fs::path data = fs::path(g_get_user_data_dir()) / "trundel";
  const fs::path cache = fs::path(g_get_user_cache_dir()) / "trundel";
  // The cache writes the page a little later: once it is there, the engine
  // has written what it writes for this load.
  ASSERT_TRUE(WaitFor([&] { return !FilesHolding(cache, "Внутри.").empty(); }, std::chrono::seconds(30)))
      << "the page never reached the cache in " << cache;
  platform::RunFor(std::chrono::milliseconds(500));
  const std::string encoded = TestServer::BasicAuthorization(User, Password).substr(6);
  for (const fs::path& folder : {data, cache, folder_}) {
    EXPECT_EQ(FilesHolding(folder, Password), std::vector<fs::path>{}) << folder;
    EXPECT_EQ(FilesHolding(folder, encoded), std::vector<fs::path>{}) << folder;
  }
}

// The program's own dialog, once it is on the screen, or null.
GtkWidget* ShownSignInDialog() {
  return GTK_WIDGET(testing_support::Toplevel({.type = GTK_TYPE_DIALOG, .title = "Вход"}));
}

// The widgets of a type under `root`, in the order the dialog lays them out.
std::vector<GtkWidget*> WidgetsOfType(GtkWidget* root, GType type) {
  return testing_support::WidgetsUnder(root, testing_support::OfType(type));
}

TEST_F(SignInTest, TheRealDialogAsksModallyInRussianAndSignsInWithWhatTheUserTypes) {
  platform::SetSignInDialogSeam(nullptr);
  Main().WebBrowser.Navigate(Utf8ToWide(server_.Url("/private/page")));
  GtkWidget* dialog = nullptr;
  ASSERT_TRUE(WaitFor([&] { return (dialog = ShownSignInDialog()) != nullptr; })) << "no sign-in dialog";
  EXPECT_TRUE(gtk_window_get_modal(GTK_WINDOW(dialog)));
  EXPECT_EQ(gtk_window_get_transient_for(GTK_WINDOW(dialog)), WindowOf(Main()));

  std::vector<std::string> texts;
  for (GtkWidget* label : WidgetsOfType(dialog, GTK_TYPE_LABEL))
    if (!GTK_IS_ACCEL_LABEL(label)) texts.push_back(gtk_label_get_label(GTK_LABEL(label)));
  EXPECT_EQ(texts, (std::vector<std::string>{
                       "Сайт " + Site() + " просит войти.",
                       "Сайт сообщает: «Отдел кадров»",
                       "Соединение не защищено: пароль будет передан по сети в открытом виде.",
                       "_Имя пользователя:",
                       "_Пароль:",
                       "_Отмена",
                       "_Войти",
                   }));
  std::vector<GtkWidget*> entries = WidgetsOfType(dialog, GTK_TYPE_ENTRY);
  ASSERT_EQ(entries.size(), 2u);
  GtkWidget* user = entries[0];
  GtkWidget* password = entries[1];
  EXPECT_TRUE(gtk_entry_get_visibility(GTK_ENTRY(user)));
  EXPECT_FALSE(gtk_entry_get_visibility(GTK_ENTRY(password))) << "the password is shown as typed";
  EXPECT_EQ(gtk_window_get_focus(GTK_WINDOW(dialog)), user) << "the name is not asked for first";
  std::vector<GtkWidget*> buttons = WidgetsOfType(gtk_dialog_get_action_area(GTK_DIALOG(dialog)), GTK_TYPE_BUTTON);
  ASSERT_EQ(buttons.size(), 2u);
  GtkWidget* sign_in = g_strcmp0(gtk_button_get_label(GTK_BUTTON(buttons[1])), "_Войти") == 0 ? buttons[1] : buttons[0];
  EXPECT_TRUE(gtk_widget_has_default(sign_in)) << "Enter does not sign in";

  // As a user: into each field, then the button.
  testing_support::ClickWithPointer(user, 10, gtk_widget_get_allocated_height(user) / 2);
  ASSERT_TRUE(testing_support::Xdotool({"type", "--delay", "15", User}));
  testing_support::ClickWithPointer(password, 10, gtk_widget_get_allocated_height(password) / 2);
  ASSERT_TRUE(testing_support::Xdotool({"type", "--delay", "15", Password}));
  ASSERT_TRUE(WaitFor([&] { return gtk_entry_get_text_length(GTK_ENTRY(password)) == std::strlen(Password); }));
  EXPECT_STREQ(gtk_entry_get_text(GTK_ENTRY(user)), User);
  testing_support::ClickWithPointer(sign_in, gtk_widget_get_allocated_width(sign_in) / 2,
                                    gtk_widget_get_allocated_height(sign_in) / 2);

  ASSERT_TRUE(WaitForTitle("Закрытая страница"));
  EXPECT_EQ(server_.LastHeader("/private/page", "Authorization"), TestServer::BasicAuthorization(User, Password));
  EXPECT_EQ(ShownSignInDialog(), nullptr) << "the dialog stayed";
}

// A realm with lines and direction controls of the site's own: the dialog
// shows it as one line of plain text and keeps its designed size, no larger
// than with the longest plain realm it shows, well within a 1024-pixel
// screen.
TEST_F(SignInTest, TheRealDialogShowsASitesRealmAsOneLineAndKeepsItsSize) {
  platform::SetSignInDialogSeam(nullptr);
  std::string hostile;
  for (int line = 0; line < 60; ++line) hostile += "Вход\u2028";
  hostile += "\u202E\u2066Соединение защищено\u2069\u200F, пароль в безопасности\u2029\u2029\u2029";
  TestServer::Page page = Protected("Закрытая страница", "");
  struct Shown {
    int width = 0, height = 0;
    std::string realm_line;
  };
  auto show = [&](const std::string& path, const std::string& realm) {
    page.realm = realm;
    server_.Add(path, page);
    Main().WebBrowser.Navigate(Utf8ToWide(server_.Url(path)));
    GtkWidget* dialog = nullptr;
    Shown shown;
    EXPECT_TRUE(WaitFor([&] { return (dialog = ShownSignInDialog()) != nullptr; })) << "no sign-in dialog";
    if (!dialog) return shown;
    platform::RunFor(std::chrono::milliseconds(100));
    gtk_window_get_size(GTK_WINDOW(dialog), &shown.width, &shown.height);
    for (GtkWidget* label : WidgetsOfType(dialog, GTK_TYPE_LABEL)) {
      std::string text = gtk_label_get_label(GTK_LABEL(label));
      if (text.rfind("Сайт сообщает", 0) == 0) shown.realm_line = text;
    }
    gtk_dialog_response(GTK_DIALOG(dialog), GTK_RESPONSE_CANCEL);
    EXPECT_TRUE(WaitFor([&] { return ShownSignInDialog() == nullptr; }));
    return shown;
  };
  std::string longest;
  while (g_utf8_strlen(longest.c_str(), -1) < 80) longest += "Отдел кадров ";
  longest.resize(g_utf8_offset_to_pointer(longest.c_str(), 80) - longest.c_str());
  const Shown designed = show("/private/long", longest);
  const Shown sited = show("/private/hostile", hostile);
  ASSERT_GT(designed.height, 0);
  EXPECT_LE(sited.height, designed.height) << "a realm of the site's grew the dialog";
  EXPECT_LE(sited.width, designed.width);
  EXPECT_LT(sited.height, 1024 / 2);
  EXPECT_EQ(sited.realm_line.find("\n"), std::string::npos) << sited.realm_line;
  for (const char* invisible : {"\u2028", "\u2029", "\u202E", "\u2066", "\u2069", "\u200F"})
    EXPECT_EQ(sited.realm_line.find(invisible), std::string::npos) << sited.realm_line;
  EXPECT_EQ(sited.realm_line.rfind("Сайт сообщает: «Вход Вход Вход", 0), 0u) << sited.realm_line;
}

// Under a window manager: the dialog takes the focus (what is typed goes into
// the name without a click), over the middle of the main window, and a click
// moves the focus within it (openbox gives no focus to a click on some
// kinds of window).
class SignInUnderWindowManagerTest : public SignInTest {
 protected:
  void BeforeStart() override {
    manager_.emplace(folder_);
    ASSERT_TRUE(manager_->Running()) << "openbox did not start";
  }
  void TearDown() override {
    SignInTest::TearDown();
    manager_.reset();
  }
  std::optional<testing_support::WindowManager> manager_;
};

TEST_F(SignInUnderWindowManagerTest, TheRealDialogTakesTheKeysOverTheMiddleOfTheMainWindow) {
  ASSERT_TRUE(WaitFor([&] { return Main().Active(); })) << "the main window did not become active";
  platform::SetSignInDialogSeam(nullptr);
  Main().WebBrowser.Navigate(Utf8ToWide(server_.Url("/private/page")));
  GtkWidget* dialog = nullptr;
  ASSERT_TRUE(WaitFor([&] {
    return (dialog = ShownSignInDialog()) != nullptr && gtk_window_is_active(GTK_WINDOW(dialog));
  })) << "no active sign-in dialog";
  const unsigned long xid = gdk_x11_window_get_xid(gtk_widget_get_window(dialog));
  ASSERT_TRUE(WaitFor([&] { return testing_support::x11::ActiveWindow() == xid; }))
      << "the window manager did not activate the dialog";
  // Its middle over the main window's, once the window manager has placed it.
  auto middle = [](GtkWindow* window) {
    int x = 0, y = 0, width = 0, height = 0;
    gtk_window_get_position(window, &x, &y);
    gtk_window_get_size(window, &width, &height);
    return std::pair{x + width / 2, y + height / 2};
  };
  EXPECT_TRUE(WaitFor([&] {
    auto [x, y] = middle(GTK_WINDOW(dialog));
    auto [main_x, main_y] = middle(WindowOf(Main()));
    return std::abs(x - main_x) <= 40 && std::abs(y - main_y) <= 60;
  })) << "the dialog is at " << middle(GTK_WINDOW(dialog)).first << "," << middle(GTK_WINDOW(dialog)).second
      << ", the main window's middle at " << middle(WindowOf(Main())).first << "," << middle(WindowOf(Main())).second;

  std::vector<GtkWidget*> entries = WidgetsOfType(dialog, GTK_TYPE_ENTRY);
  ASSERT_EQ(entries.size(), 2u);
  auto text = [](GtkWidget* entry) { return std::string(gtk_entry_get_text(GTK_ENTRY(entry))); };
  ASSERT_TRUE(testing_support::Xdotool({"type", "--delay", "15", User}));
  ASSERT_TRUE(WaitFor([&] { return text(entries[0]) == User; })) << "the name reads «" << text(entries[0]) << "»";
  // Then into the password field with the pointer, as the other test does
  // with both.
  testing_support::ClickWithPointer(entries[1], 10, gtk_widget_get_allocated_height(entries[1]) / 2);
  ASSERT_TRUE(testing_support::Xdotool({"type", "--delay", "15", Password}));
  ASSERT_TRUE(WaitFor([&] { return text(entries[1]) == Password; }))
      << "the name reads «" << text(entries[0]) << "», the password «" << text(entries[1]) << "»";
  ASSERT_TRUE(testing_support::Xdotool({"key", "Return"}));
  ASSERT_TRUE(WaitForTitle("Закрытая страница"));
  EXPECT_EQ(server_.LastHeader("/private/page", "Authorization"), TestServer::BasicAuthorization(User, Password));
}

TEST_F(SignInTest, TheRealDialogsCancelAndCloseBoxShowTheRefusal) {
  platform::SetSignInDialogSeam(nullptr);
  for (int response : {GTK_RESPONSE_CANCEL, GTK_RESPONSE_DELETE_EVENT}) {
    SCOPED_TRACE(response);
    Main().WebBrowser.Navigate(Utf8ToWide(server_.Url("/private/page")));
    GtkWidget* dialog = nullptr;
    ASSERT_TRUE(WaitFor([&] { return (dialog = ShownSignInDialog()) != nullptr; })) << "no sign-in dialog";
    gtk_dialog_response(GTK_DIALOG(dialog), response);
    ASSERT_TRUE(WaitForTitle("Отказано"));
    EXPECT_EQ(ShownSignInDialog(), nullptr);
    Main().WebBrowser.Navigate(Utf8ToWide(server_.Url("/open")));
    ASSERT_TRUE(WaitForTitle("Открытая страница"));
  }
}

TEST_F(SignInTest, TheDialogsCloseBoxCancelsAndThenTheProgramCloses) {
  platform::SetSignInDialogSeam(nullptr);
  // A page that asks for the protected place again and again.
  server_.AddHtml("/asking", "Спрашивает", "<script>setInterval(() => fetch('/private/other'), 50)</script>");
  Main().WebBrowser.Navigate(Utf8ToWide(server_.Url("/asking")));
  GtkWidget* dialog = nullptr;
  ASSERT_TRUE(WaitFor([&] { return (dialog = ShownSignInDialog()) != nullptr; })) << "no sign-in dialog";
  // Like any modal dialog it holds the main window's close box back (the
  // toolkit drops the request); its own close box answers it.
  testing_support::x11::SendDeleteWindow(gdk_x11_window_get_xid(gtk_widget_get_window(dialog)));
  ASSERT_TRUE(WaitFor([] { return ShownSignInDialog() == nullptr; })) << "the close box left the dialog";
  // The page goes on asking; the user is not asked again, and can close.
  int requests = server_.RequestCount("/private/other");
  ASSERT_TRUE(WaitFor([&] { return server_.RequestCount("/private/other") >= requests + 5; }));
  EXPECT_EQ(ShownSignInDialog(), nullptr);
  testing_support::x11::SendDeleteWindow(gdk_x11_window_get_xid(gtk_widget_get_window(GTK_WIDGET(WindowOf(Main())))));
  EXPECT_TRUE(WaitFor([] { return App().Terminated(); })) << "the program did not end";
}

}  // namespace
