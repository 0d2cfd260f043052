// A form's answer is never posted again without the user's word: Reload on
// it asks first, Отмена sends nothing and keeps the page, «Отправить снова»
// posts once more; a page that reloads itself gets no question at all, and
// the program closes with the question up. Real engine, server on 127.0.0.1.
#include <gtk/gtk.h>

#include <functional>
#include <string>

#include "browser/WebUnit.h"
#include "platform/application.h"
#include "platform/dialogs/message_box.h"
#include "platform/testing.h"
#include "platform/testing/message_loop.h"
#include "platform/support/gobject_ptr.h"
#include "support/ContextMenu.h"
#include "support/Desktop.h"
#include "support/Modal.h"
#include "support/PageScript.h"
#include "support/Program.h"
#include "support/Windows.h"

// Last: Xlib defines names (None) that the layer's headers use.
#include <gdk/gdkx.h>

using namespace platform;
using testing_support::EvaluateInPage;
using testing_support::ProgramTest;

namespace {

const std::string ResendText =
    "Чтобы показать страницу снова, нужно ещё раз отправить данные формы. Повторная отправка может повторить уже "
    "сделанное действие (например, заказ или платёж).";

class FormResendTest : public ProgramTest {
 protected:
  void SetUp() override {
    ProgramTest::SetUp();
    AddForm("/form", "/order");
    server_.AddHtml("/order", "Order placed", "Thank you");
    WriteRemarkFile("remark\r\n");
  }

  // The engine keeps no page that was left, in memory or in its page
  // cache: a way back to a form's answer asks the server again, as it does
  // once the answer has left the caches.
  void ForgetPagesLeft() {
    webkit_settings_set_enable_page_cache(webkit_web_view_get_settings(View()), FALSE);
    webkit_web_context_set_cache_model(webkit_web_view_get_context(View()), WEBKIT_CACHE_MODEL_DOCUMENT_VIEWER);
  }
  // A page with a form that posts to `action`.
  void AddForm(const std::string& path, const std::string& action) {
    server_.AddHtml(path, "Form", "<form method='post' action='" + action + "'><input name='item' value='tea'></form>");
  }
  WebKitWebView* View() const { return ViewOf(Main().WebBrowser); }
  bool Settled() const {
    return !Busy(Main().WebBrowser) && StatusText() == "Выполнено" && !Main().Animate1.Playing();
  }
  // Posts the form at `form` to `answer` once; the answer is in view.
  void PostForm(const std::string& form, const std::string& answer) {
    LoadAndWait(server_.Url(form));
    EvaluateInPage(View(), "document.forms[0].submit(); 'sent'");
    ASSERT_TRUE(WaitFor("the form's answer",
                        [&] { return LocationURL(Main().WebBrowser) == Utf8ToWide(server_.Url(answer)) && Settled(); }));
    ASSERT_EQ(server_.PostCount(answer), 1);
  }
  int Boxes(const std::string& text) const {
    int count = 0;
    for (const MessageBoxRequest& box : boxes_.shown) count += AnsiToUtf8(box.text) == text;
    return count;
  }

  struct Way {
    const char* name;
    std::function<void()> reload;
  };
  // The program's ways to Reload.
  std::vector<Way> Reloads() {
    return {
        {"toolbar button", [&] { Main().ReloadButton.Click(); }},
        {"F5 in the page", [&] { testing_support::TypeKey(WidgetOf(Main().WebBrowser), GDK_KEY_F5); }},
        {"menu item", [&] { Main().Reload1.Click(); }},
    };
  }
};

TEST_F(FormResendTest, ReloadOfAFormsAnswerAsksAndCancelSendsNothingAndKeepsThePage) {
  StartProgramAndSettle();
  PostForm("/form", "/order");
  boxes_.answer = ID_CANCEL;
  for (const Way& way : Reloads()) {
    SCOPED_TRACE(way.name);
    std::size_t before = boxes_.shown.size();
    // Marks the page in view: a page loaded again would not carry it.
    ASSERT_EQ(EvaluateInPage(View(), "window.mark = 'kept'"), "kept");
    way.reload();
    ASSERT_TRUE(WaitFor("the question, then the page settled", [&] { return boxes_.shown.size() > before && Settled(); }));
    ASSERT_EQ(boxes_.shown.size(), before + 1);
    const MessageBoxRequest& box = boxes_.shown.back();
    EXPECT_EQ(AnsiToUtf8(box.text), ResendText);
    EXPECT_EQ(box.caption, App().Title());
    EXPECT_TRUE(box.flags & MB_OKCANCEL);
    EXPECT_EQ(AnsiToUtf8(box.ok_label), "Отправить снова");
    EXPECT_EQ(AnsiToUtf8(box.cancel_label), "Отмена");
    EXPECT_EQ(box.modality, BoxModality::Application);
    EXPECT_EQ(server_.PostCount("/order"), 1) << "the form was posted again";
    EXPECT_EQ(EvaluateInPage(View(), "window.mark"), "kept") << "the page was loaded again";
    EXPECT_EQ(LocationURL(Main().WebBrowser), Utf8ToWide(server_.Url("/order")));
  }
}

TEST_F(FormResendTest, SendAgainPostsTheFormOnceMoreAndAGetPageReloadsWithoutAQuestion) {
  StartProgramAndSettle();
  PostForm("/form", "/order");
  int posts = 1;
  for (const Way& way : Reloads()) {
    SCOPED_TRACE(way.name);
    std::size_t before = boxes_.shown.size();
    way.reload();
    ++posts;
    ASSERT_TRUE(WaitFor("the form posted again", [&] { return server_.PostCount("/order") == posts && Settled(); },
                        [&] { return std::to_string(server_.PostCount("/order")) + " posts"; }));
    EXPECT_EQ(boxes_.shown.size(), before + 1);
    EXPECT_EQ(Boxes(ResendText), posts - 1);
    EXPECT_EQ(LocationURL(Main().WebBrowser), Utf8ToWide(server_.Url("/order")));
  }

  // A page fetched with GET is read again at once.
  LoadAndWait(server_.Url("/form"));
  std::size_t boxes = boxes_.shown.size();
  int gets = server_.RequestCount("/form");
  for (const Way& way : Reloads()) {
    SCOPED_TRACE(way.name);
    way.reload();
    ++gets;
    ASSERT_TRUE(WaitFor("the page read again", [&] { return server_.RequestCount("/form") == gets && Settled(); }));
  }
  EXPECT_EQ(boxes_.shown.size(), boxes) << AnsiToUtf8(boxes_.shown.back().text);
}

// The page's context menu reloads through the engine itself, not through
// the program's command: the right click that opened it is the user's word
// to ask, once.
TEST_F(FormResendTest, ReloadFromThePagesContextMenuAsks) {
  server_.AddHtml("/order", "Order placed",
                  "<p style='position:fixed;left:0;top:0;width:100%;height:100%;margin:0'>Thank you</p>");
  StartProgramAndSettle();
  PostForm("/form", "/order");
  boxes_.answer = ID_CANCEL;
  testing_support::RightClickWithPointer(Main().WebBrowser);
  GtkWidget* reload = nullptr;
  ASSERT_TRUE(WaitFor("the context menu's «Обновить»", [&] {
    GtkWindow* window = testing_support::Toplevel(
        {.window_type = GTK_WINDOW_POPUP, .also = [](GtkWindow* w) { return GTK_IS_MENU(gtk_bin_get_child(GTK_BIN(w))); }});
    if (!window) return false;
    GList* items = gtk_container_get_children(GTK_CONTAINER(gtk_bin_get_child(GTK_BIN(window))));
    for (GList* item = items; item; item = item->next)
      if (GTK_IS_MENU_ITEM(item->data) && g_strcmp0(gtk_menu_item_get_label(GTK_MENU_ITEM(item->data)), "Обновить") == 0)
        reload = GTK_WIDGET(item->data);
    g_list_free(items);
    return reload != nullptr;
  }));
  ASSERT_TRUE(testing_support::ClickItem(reload));
  ASSERT_TRUE(WaitFor("the question, then the page settled", [&] { return !boxes_.shown.empty() && Settled(); }));
  EXPECT_EQ(Boxes(ResendText), 1);
  EXPECT_EQ(server_.PostCount("/order"), 1);
  EXPECT_EQ(LocationURL(Main().WebBrowser), Utf8ToWide(server_.Url("/order")));
}

// A page that reloads itself, or goes back to a form's answer, again and
// again, is refused without a word: no question, no form sent again; the
// user's own Back asks once while the page goes on.
TEST_F(FormResendTest, APageLoopingBackToItsFormsAnswerRaisesNoQuestionOfItsOwn) {
  // Each try is counted in the tab's session storage, which outlives a
  // page loaded again.
  const std::string count_tries = "sessionStorage.tries = Number(sessionStorage.tries || 0) + 1;";
  server_.AddHtml("/reloading-order", "Reloading",
                  "<script>setInterval(() => { " + count_tries + " location.reload(); }, 20);</script>");
  server_.AddHtml("/bouncer", "Bouncer", "<script>setInterval(() => { " + count_tries + " history.back(); }, 20);</script>");
  AddForm("/reloading-form", "/reloading-order");
  StartProgramAndSettle();
  ForgetPagesLeft();
  auto tries = [&] { return std::atoi(EvaluateInPage(View(), "String(sessionStorage.tries || 0)").c_str()); };
  auto tried_more = [&](int than) {
    return WaitFor("more tries by the page", [&] { return tries() >= than + 10; },
                   [&] { return std::to_string(tries()) + " tries"; });
  };

  // history.back() to a form's answer would post it again.
  PostForm("/form", "/order");
  Main().ComboBox.SetText(Utf8ToAnsi(server_.Url("/bouncer")));
  Main().GoButton.Click();
  ASSERT_TRUE(tried_more(0));
  EXPECT_EQ(server_.PostCount("/order"), 1) << "the page's history.back() posted the form again";
  EXPECT_TRUE(boxes_.shown.empty()) << AnsiToUtf8(boxes_.shown.front().text);
  EXPECT_EQ(LocationURL(Main().WebBrowser), Utf8ToWide(server_.Url("/bouncer")));

  // The user's Back asks once, while the page goes on trying.
  boxes_.answer = ID_CANCEL;
  boxes_.on_show = [&](const MessageBoxRequest&) { EXPECT_TRUE(tried_more(tries())); };
  Main().BackButton.Click();
  ASSERT_TRUE(WaitFor("the question, then the page settled", [&] { return !boxes_.shown.empty() && Settled(); }));
  boxes_.on_show = nullptr;
  ASSERT_TRUE(tried_more(tries()));
  EXPECT_EQ(Boxes(ResendText), 1);
  EXPECT_EQ(boxes_.shown.size(), 1u);
  EXPECT_EQ(server_.PostCount("/order"), 1);
  EXPECT_EQ(LocationURL(Main().WebBrowser), Utf8ToWide(server_.Url("/bouncer")));

  // location.reload() on a form's answer: the engine fetches it with GET.
  PostForm("/reloading-form", "/reloading-order");
  ASSERT_TRUE(tried_more(tries()));
  EXPECT_EQ(server_.PostCount("/reloading-order"), 1);
  EXPECT_EQ(boxes_.shown.size(), 1u) << AnsiToUtf8(boxes_.shown.back().text);

}

// Back and Forward to a form's answer that has left the engine's caches
// post it again: the user is asked first.
TEST_F(FormResendTest, BackAndForwardToAFormsAnswerAsk) {
  server_.AddHtml("/next", "Next");
  StartProgramAndSettle();
  ForgetPagesLeft();
  PostForm("/form", "/order");
  LoadAndWait(server_.Url("/next"));
  struct Step {
    const char* name;
    std::function<void()> go;
    bool asks;
    int answer;
    int posts;          // the form's posts after it
    const char* shown;  // the page in view after it
  };
  const Step steps[] = {
      // Отмена leaves the history where it was: the next Back goes to
      // the answer again, not past it.
      {"Back, Отмена", [&] { Main().BackButton.Click(); }, true, ID_CANCEL, 1, "/next"},
      {"Back, «Отправить снова»", [&] { Main().BackButton.Click(); }, true, ID_OK, 2, "/order"},
      {"Back to the form", [&] { Main().BackButton.Click(); }, false, ID_CANCEL, 2, "/form"},
      {"Forward, Отмена", [&] { Main().DirButton.Click(); }, true, ID_CANCEL, 2, "/form"},
      {"Forward, «Отправить снова»", [&] { Main().Dir1.Click(); }, true, ID_OK, 3, "/order"},
  };
  std::size_t asked = 0;
  for (const Step& step : steps) {
    SCOPED_TRACE(step.name);
    boxes_.answer = step.answer;
    step.go();
    if (step.asks) ++asked;
    ASSERT_TRUE(WaitFor("the page settled", [&] {
      return LocationURL(Main().WebBrowser) == Utf8ToWide(server_.Url(step.shown)) &&
             server_.PostCount("/order") == step.posts && boxes_.shown.size() == asked && Settled();
    }, [&] { return std::to_string(server_.PostCount("/order")) + " posts, " + std::to_string(boxes_.shown.size()) + " boxes"; }));
  }
  EXPECT_EQ(Boxes(ResendText), 4);
}

unsigned long Xid(GtkWindow* window) { return gdk_x11_window_get_xid(gtk_widget_get_window(GTK_WIDGET(window))); }

// The real question, under a window manager: the main window's close box
// ends the program while it is up, and nothing is posted.
TEST_F(FormResendTest, TheMainWindowClosesWithTheQuestionUp) {
  testing_support::WindowManager manager(folder_);
  ASSERT_TRUE(manager.Running()) << "openbox did not start";
  StartProgramAndSettle();
  PostForm("/form", "/order");
  SetMessageBoxSeam(nullptr);
  // Acts from within the box's own run, where the question waits: once the
  // box is mapped, the main window's close box; should the program not end,
  // the box is answered after a while so that the test goes on.
  struct Closer {
    unsigned long main;
    int ticks_up = 0;
    bool sent = false;
    bool answered = false;
  } closer{Xid(WindowOf(Main()))};
  guint source = g_timeout_add(50, +[](gpointer data) -> gboolean {
    auto* closer = static_cast<Closer*>(data);
    GtkWindow* box = testing_support::OpenMessageBox();
    if (!box || !gtk_widget_get_mapped(GTK_WIDGET(box))) return G_SOURCE_CONTINUE;
    if (!closer->sent) {
      testing_support::x11::SendDeleteWindow(closer->main);
      closer->sent = true;
    } else if (++closer->ticks_up == 200) {
      closer->answered = true;
      gtk_dialog_response(GTK_DIALOG(box), GTK_RESPONSE_CANCEL);
    }
    return G_SOURCE_CONTINUE;
  }, &closer);
  Main().ReloadButton.Click();
  bool ended = static_cast<bool>(WaitFor("the program's end", [] { return App().Terminated(); }));
  g_source_remove(source);
  SetMessageBoxSeam(&boxes_);
  EXPECT_TRUE(closer.sent) << "no question came up";
  EXPECT_TRUE(ended);
  EXPECT_FALSE(closer.answered) << "the close box did not end the program while the question was up";
  EXPECT_TRUE(WaitFor("the question gone", [] { return testing_support::OpenMessageBox() == nullptr; }));
  EXPECT_EQ(server_.PostCount("/order"), 1);
}

// The real box: only its «Отправить снова» says yes; Escape, its close box
// and Enter alone (Отмена is the default) say no.
TEST_F(FormResendTest, TheQuestionSaysYesOnlyByItsSendButton) {
  StartProgramAndSettle();
  SetMessageBoxSeam(nullptr);
  struct Way {
    const char* name;
    std::function<void(GtkWindow*)> answer;
    int expected;
  };
  auto key = [](unsigned keyval) {
    // To the widget with the focus, as the user's key goes.
    return [keyval](GtkWindow* box) {
      GtkWidget* focus = gtk_window_get_focus(box);
      testing_support::TypeKey(focus ? focus : GTK_WIDGET(box), keyval);
    };
  };
  auto button = [](int response) {
    return [response](GtkWindow* box) {
      gtk_button_clicked(GTK_BUTTON(gtk_dialog_get_widget_for_response(GTK_DIALOG(box), response)));
    };
  };
  const Way ways[] = {
      {"Escape", key(GDK_KEY_Escape), ID_CANCEL},
      {"Enter", key(GDK_KEY_Return), ID_CANCEL},
      {"close box", [](GtkWindow* box) { testing_support::x11::SendDeleteWindow(Xid(box)); }, ID_CANCEL},
      {"Отмена", button(GTK_RESPONSE_CANCEL), ID_CANCEL},
      {"Отправить снова", button(GTK_RESPONSE_OK), ID_OK},
  };
  for (const Way& way : ways) {
    SCOPED_TRACE(way.name);
    bool answered = false, stayed = false;
    Post([&] {
      ASSERT_TRUE(WaitFor("the box mapped", [] {
        GtkWindow* box = testing_support::OpenMessageBox();
        return box && gtk_widget_get_mapped(GTK_WIDGET(box));
      }));
      GtkWindow* box = testing_support::OpenMessageBox();
      EXPECT_TRUE(gtk_dialog_get_widget_for_response(GTK_DIALOG(box), GTK_RESPONSE_OK));
      // The box goes once this returns; a response or the box gone is the answer.
      bool responded = false;
      g_signal_connect(box, "response", G_CALLBACK(+[](GtkDialog*, int, gpointer data) {
        *static_cast<bool*>(data) = true;
      }), &responded);
      auto held = GObjectPtr<GtkWindow>::Retain(box);
      way.answer(box);
      answered = true;
      stayed = !WaitFor([&] { return responded || testing_support::OpenMessageBox() == nullptr; },
                        std::chrono::seconds(5));
      g_signal_handlers_disconnect_by_data(box, &responded);
      // Should the box stay, it is answered no so that the test goes on.
      if (stayed) gtk_dialog_response(GTK_DIALOG(box), GTK_RESPONSE_CANCEL);
    });
    int result = ShowMessageBox({.text = "?"_a,
                                 .caption = App().Title(),
                                 .flags = MB_OKCANCEL | MB_ICONWARNING,
                                 .ok_label = "Отправить снова"_a,
                                 .cancel_label = "Отмена"_a});
    EXPECT_TRUE(answered);
    EXPECT_FALSE(stayed) << "the box stayed up";
    EXPECT_EQ(result, way.expected);
  }
  SetMessageBoxSeam(&boxes_);
}

}  // namespace
