// The program's file dialogs and its print dialog add nothing to the
// desktop's list of recently used files: choosing a file to open, a place to
// save a download or a file to print to is no wish to have it listed, and the
// list is a write to the user's disk. The list here is the test's own, with
// one entry of the user's that must stay as it is.
#include <gtk/gtk.h>
#include <gtk/gtkunixprint.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>

#include "browser/WebUnit.h"
#include "platform/testing.h"
#include "support/Desktop.h"
#include "support/PageScript.h"
#include "support/Program.h"
#include "support/Windows.h"

using namespace platform;

namespace {

namespace fs = std::filesystem;

constexpr char UsersList[] =
    "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
    "<xbel version=\"1.0\" xmlns:bookmark=\"http://www.freedesktop.org/standards/desktop-bookmarks\""
    " xmlns:mime=\"http://www.freedesktop.org/standards/shared-mime-info\">\n"
    "  <bookmark href=\"file:///home/user/letter.txt\" added=\"2026-12-01T10:00:00Z\""
    " modified=\"2026-12-01T10:00:00Z\" visited=\"2026-12-01T10:00:00Z\">\n"
    "    <info><metadata owner=\"http://freedesktop.org\"><mime:mime-type type=\"text/plain\"/>"
    "<bookmark:applications><bookmark:application name=\"editor\" exec=\"&apos;editor %u&apos;\""
    " modified=\"2026-12-01T10:00:00Z\" count=\"1\"/></bookmark:applications></metadata></info>\n"
    "  </bookmark>\n"
    "</xbel>\n";

std::string Contents(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

// The toolkit's record of recent files, as this process keeps it: notes when
// a change that holds the given file has gone through the whole "changed"
// emission, whose default handler is where the toolkit writes the list.
class RecentWatch {
 public:
  RecentWatch() : manager_(gtk_recent_manager_get_default()) {
    handler_ = g_signal_connect_after(manager_, "changed", G_CALLBACK(OnChanged), this);
  }
  ~RecentWatch() { g_signal_handler_disconnect(manager_, handler_); }
  RecentWatch(const RecentWatch&) = delete;
  RecentWatch& operator=(const RecentWatch&) = delete;
  void Expect(const fs::path& file) {
    g_autofree char* uri = g_filename_to_uri(file.c_str(), nullptr, nullptr);
    uri_ = uri;
  }
  bool Handled() const { return handled_; }

 private:
  static void OnChanged(GtkRecentManager* manager, gpointer data) {
    auto* self = static_cast<RecentWatch*>(data);
    if (!self->uri_.empty() && gtk_recent_manager_has_item(manager, self->uri_.c_str())) self->handled_ = true;
  }
  GtkRecentManager* manager_;
  gulong handler_ = 0;
  std::string uri_;
  bool handled_ = false;
};

// Answers the next file chooser, from a timer, with the given file, as the
// user's choice; the chooser's own accept path, not a read of its state.
class ChooserAccepts {
 public:
  explicit ChooserAccepts(fs::path file) : file_(std::move(file)) { timer_ = g_timeout_add(50, Tick, this); }
  ~ChooserAccepts() { g_clear_handle_id(&timer_, g_source_remove); }
  ChooserAccepts(const ChooserAccepts&) = delete;
  ChooserAccepts& operator=(const ChooserAccepts&) = delete;
  bool Accepted() const { return accepted_; }

 private:
  static gboolean Tick(gpointer data) {
    auto* self = static_cast<ChooserAccepts*>(data);
    auto* chooser =
        GTK_WIDGET(testing_support::Toplevel({.type = GTK_TYPE_FILE_CHOOSER_DIALOG}, testing_support::Pick::Oldest));
    if (!chooser) return G_SOURCE_CONTINUE;
    GtkFileChooser* files = GTK_FILE_CHOOSER(chooser);
    if (gtk_file_chooser_get_action(files) == GTK_FILE_CHOOSER_ACTION_OPEN) {
      gtk_file_chooser_select_filename(files, self->file_.c_str());
    } else {
      g_autofree char* folder = g_path_get_dirname(self->file_.c_str());
      gtk_file_chooser_set_current_folder(files, folder);
      gtk_file_chooser_set_current_name(files, self->file_.filename().c_str());
    }
    g_autofree char* selected = gtk_file_chooser_get_filename(files);
    if (!selected || self->file_ != selected) return G_SOURCE_CONTINUE;
    self->accepted_ = true;
    self->timer_ = 0;
    gtk_dialog_response(GTK_DIALOG(chooser), GTK_RESPONSE_ACCEPT);
    return G_SOURCE_REMOVE;
  }
  fs::path file_;
  guint timer_ = 0;
  bool accepted_ = false;
};

// Prints to a file: picks the file printer in the toolkit's print dialog
// and accepts what the dialog proposes.
class PrintsToFile {
 public:
  PrintsToFile() { timer_ = g_timeout_add(100, Tick, this); }
  ~PrintsToFile() { g_clear_handle_id(&timer_, g_source_remove); }
  PrintsToFile(const PrintsToFile&) = delete;
  PrintsToFile& operator=(const PrintsToFile&) = delete;
  std::string file;  // what the dialog printed to, once accepted

 private:
  static gboolean Tick(gpointer data) {
    auto* self = static_cast<PrintsToFile*>(data);
    GtkWidget* dialog = nullptr;
    g_autoptr(GList) windows = gtk_window_list_toplevels();
    for (GList* w = windows; w; w = w->next)
      if (GTK_IS_PRINT_UNIX_DIALOG(w->data) && gtk_widget_get_visible(GTK_WIDGET(w->data))) dialog = GTK_WIDGET(w->data);
    if (!dialog) return G_SOURCE_CONTINUE;
    if (!self->picked_) {
      self->picked_ = testing_support::SelectFilePrinter(dialog);
      return G_SOURCE_CONTINUE;
    }
    g_autoptr(GtkPrintSettings) settings = gtk_print_unix_dialog_get_settings(GTK_PRINT_UNIX_DIALOG(dialog));
    const char* uri = gtk_print_settings_get(settings, GTK_PRINT_SETTINGS_OUTPUT_URI);
    if (!uri || !*uri) return G_SOURCE_CONTINUE;
    g_autofree char* path = g_filename_from_uri(uri, nullptr, nullptr);
    if (path) self->file = path;
    self->timer_ = 0;
    gtk_dialog_response(GTK_DIALOG(dialog), GTK_RESPONSE_OK);
    return G_SOURCE_REMOVE;
  }
  guint timer_ = 0;
  bool picked_ = false;
};

class RecentFilesTest : public testing_support::ProgramTest {
 protected:
  void SetUp() override {
    ProgramTest::SetUp();
    data_ = folder_ / "data";
    fs::create_directories(data_);
    std::ofstream(List()) << UsersList;
    // Read by GLib once, on first use: the program has not started yet.
    g_setenv("XDG_DATA_HOME", data_.c_str(), TRUE);
    documents_ = folder_ / "Документы";
    downloads_ = folder_ / "Загрузки";
    fs::create_directories(documents_);
    fs::create_directories(downloads_);
    fs::create_directories(folder_ / "config");
    std::ofstream(folder_ / "config" / "user-dirs.dirs") << "XDG_DOCUMENTS_DIR=\"" << documents_.string() << "\"\n"
                                                         << "XDG_DOWNLOAD_DIR=\"" << downloads_.string() << "\"\n";
    g_setenv("XDG_CONFIG_HOME", (folder_ / "config").c_str(), TRUE);
    g_reload_user_special_dirs_cache();
    WriteRemarkFile("remark\r\n");
    StartProgramAndSettle();
  }
  fs::path List() const { return data_ / "recently-used.xbel"; }

  fs::path data_, documents_, downloads_;
};

TEST_F(RecentFilesTest, OpenDialogListsNothing) {
  RecentWatch recent;
  fs::path chosen = folder_ / "chosen.html";
  std::ofstream(chosen) << "<meta charset=\"utf-8\"><title>Выбранный файл</title>";
  recent.Expect(chosen);
  platform::SetOpenDialogSeam(nullptr);
  ChooserAccepts answer(chosen);
  Main().Open1.Click();
  ASSERT_TRUE(answer.Accepted()) << "the open dialog did not show";
  ASSERT_TRUE(WaitFor([&] { return WideToUtf8(Main().WebBrowser.LocationName()) == "Выбранный файл"; }))
      << "the chosen file did not open";
  ASSERT_TRUE(WaitFor([&] { return recent.Handled(); })) << "the toolkit never took the file as recent";
  EXPECT_EQ(Contents(List()), UsersList);
}

TEST_F(RecentFilesTest, SaveDialogListsNothing) {
  RecentWatch recent;
  fs::path chosen = downloads_ / "отчёт.txt";
  recent.Expect(chosen);
  server_.Add("/report", {"The server's content.\n", "application/octet-stream", 0,
                          {{"Content-Disposition", "attachment; filename=\"report.txt\""}}});
  platform::SetSaveDialogSeam(nullptr);
  ChooserAccepts answer(chosen);
  Main().ComboBox.SetText(Utf8ToAnsi(server_.Url("/report")));
  Main().GoButton.Click();
  ASSERT_TRUE(WaitFor([&] { return answer.Accepted(); })) << "the save dialog did not show";
  ASSERT_TRUE(WaitFor([&] { return fs::exists(chosen) && StatusText().find("сохранён") != std::string::npos; }))
      << StatusText();
  ASSERT_TRUE(WaitFor([&] { return recent.Handled(); })) << "the toolkit never took the file as recent";
  EXPECT_EQ(Contents(List()), UsersList);
}

TEST_F(RecentFilesTest, PrintToFileListsNothing) {
  RecentWatch recent;
  recent.Expect(documents_ / "Отчёт.pdf");
  server_.AddHtml("/report", "Отчёт", "<p style='font-size:40px'>Отчёт</p>");
  LoadAndWait(server_.Url("/report"));
  ASSERT_TRUE(WaitFor([&] { return Main().WebBrowser.LocationName() == u"Отчёт"; }));
  SetPrintDialogSeam(nullptr);
  PrintsToFile print;
  testing_support::ClickWithPointer(Main().WebBrowser);
  testing_support::EvaluateInPage(Main().WebBrowser, "window.print()");
  ASSERT_TRUE(WaitFor([&] { return !print.file.empty(); })) << "no print dialog";
  EXPECT_EQ(fs::path(print.file), documents_ / "Отчёт.pdf");
  ASSERT_TRUE(WaitFor([&] { return fs::exists(print.file) && fs::file_size(print.file) > 0; }))
      << "nothing was printed to " << print.file;
  ASSERT_TRUE(WaitFor([&] { return recent.Handled(); })) << "the toolkit never took the file as recent";
  EXPECT_EQ(Contents(List()), UsersList);
}

}  // namespace
