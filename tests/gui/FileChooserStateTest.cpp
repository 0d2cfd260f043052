// The toolkit's file chooser keeps its state (its size, the sort order, the
// folder shown) in the desktop's settings store when it closes; the program
// writes no settings. Its choosers read the user's preferences from that
// store and write nothing back. The store here is GLib's key file, in the
// test's own folder, which shows every write.
#include <gtk/gtk.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "browser/WebUnit.h"
#include "platform/testing.h"
#include "support/Desktop.h"
#include "support/PageScript.h"
#include "support/Program.h"
#include "support/Windows.h"

using namespace platform;

namespace {

namespace fs = std::filesystem;

// What the user set in the desktop's store: hidden files shown.
constexpr char StoredPreferences[] = "[org/gtk/settings/file-chooser]\nshow-hidden=true\n";

std::string Contents(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

std::vector<std::string> FilesUnder(const fs::path& folder) {
  std::vector<std::string> files;
  for (const auto& entry : fs::recursive_directory_iterator(folder))
    if (!entry.is_directory()) files.push_back(fs::relative(entry.path(), folder).string());
  return files;
}

// The first mapped file chooser among the toplevels, or null.
GtkWidget* MappedChooser() {
  return GTK_WIDGET(testing_support::Toplevel({.type = GTK_TYPE_FILE_CHOOSER_DIALOG}, testing_support::Pick::Oldest));
}

// Answers the next file chooser from a timer, as a user would: it is made
// larger and its hidden files hidden, then the file is chosen.
class ChooserAnswer {
 public:
  explicit ChooserAnswer(fs::path file) : file_(std::move(file)) { timer_ = g_timeout_add(50, Tick, this); }
  ~ChooserAnswer() { g_clear_handle_id(&timer_, g_source_remove); }
  ChooserAnswer(const ChooserAnswer&) = delete;
  ChooserAnswer& operator=(const ChooserAnswer&) = delete;
  bool Answered() const { return answered_; }
  // Whether the chooser showed hidden files when it came.
  bool ShowedHidden() const { return showed_hidden_; }

 private:
  static gboolean Tick(gpointer data) {
    auto* self = static_cast<ChooserAnswer*>(data);
    GtkWidget* chooser = MappedChooser();
    if (!chooser) return G_SOURCE_CONTINUE;
    GtkFileChooser* files = GTK_FILE_CHOOSER(chooser);
    if (!self->seen_) {
      self->seen_ = true;
      self->showed_hidden_ = gtk_file_chooser_get_show_hidden(files);
      gtk_file_chooser_set_show_hidden(files, FALSE);
      gtk_window_resize(GTK_WINDOW(chooser), 900, 700);
      gtk_file_chooser_select_filename(files, self->file_.c_str());
      return G_SOURCE_CONTINUE;
    }
    // The selection comes once the folder has been read; the chooser takes
    // no answer before.
    g_autofree char* selected = gtk_file_chooser_get_filename(files);
    if (!selected || self->file_ != selected) return G_SOURCE_CONTINUE;
    self->answered_ = true;
    self->timer_ = 0;
    gtk_dialog_response(GTK_DIALOG(chooser), GTK_RESPONSE_ACCEPT);
    return G_SOURCE_REMOVE;
  }

  fs::path file_;
  guint timer_ = 0;
  bool seen_ = false;
  bool answered_ = false;
  bool showed_hidden_ = false;
};

class FileChooserStateTest : public testing_support::ProgramTest {
 protected:
  void SetUp() override {
    ProgramTest::SetUp();
    config_ = folder_ / "config";
    fs::create_directories(config_ / "glib-2.0" / "settings");
    std::ofstream(config_ / "glib-2.0" / "settings" / "keyfile") << StoredPreferences;
    // Read by GLib once, on first use: the program has not started yet.
    g_setenv("XDG_CONFIG_HOME", config_.c_str(), TRUE);
    g_setenv("GSETTINGS_BACKEND", "keyfile", TRUE);
    WriteRemarkFile("remark\r\n");
    std::ofstream(folder_ / "chosen.html") << "<meta charset=\"utf-8\"><title>Выбранный файл</title>";
  }

  void ExpectNothingWritten() {
    EXPECT_EQ(Contents(config_ / "glib-2.0" / "settings" / "keyfile"), StoredPreferences);
    EXPECT_EQ(FilesUnder(config_), std::vector<std::string>{"glib-2.0/settings/keyfile"});
  }

  fs::path config_;
};

TEST_F(FileChooserStateTest, OpenDialogReadsThePreferencesAndWritesNothingBack) {
  StartProgramAndSettle();
  platform::SetOpenDialogSeam(nullptr);
  ChooserAnswer answer(folder_ / "chosen.html");
  Main().Open1.Click();
  ASSERT_TRUE(answer.Answered()) << "the open dialog did not show";
  EXPECT_TRUE(answer.ShowedHidden()) << "the user's preference was not read";
  ASSERT_TRUE(WaitFor([&] { return WideToUtf8(Main().WebBrowser.LocationName()) == "Выбранный файл"; }))
      << "the chosen file did not open";
  ProcessMessages();
  ExpectNothingWritten();
}

// The engine's own chooser, for a page's file field.
TEST_F(FileChooserStateTest, PagesFileFieldReadsThePreferencesAndWritesNothingBack) {
  server_.AddHtml("/form", "Форма", "<input type='file' id='field' style='width:300px;height:40px'>");
  StartProgramAndSettle();
  LoadAndWait(server_.Url("/form"));
  ChooserAnswer answer(folder_ / "chosen.html");
  testing_support::ClickWithPointer(WidgetOf(Main().WebBrowser), 60, 28);
  ASSERT_TRUE(WaitFor([&] { return answer.Answered(); })) << "the page's chooser did not show";
  EXPECT_TRUE(answer.ShowedHidden()) << "the user's preference was not read";
  ASSERT_TRUE(WaitFor([&] {
    return testing_support::EvaluateInPage(Main().WebBrowser, "document.getElementById('field').files.length") == "1";
  })) << "the page did not get the file";
  ProcessMessages();
  ExpectNothingWritten();
}

}  // namespace
