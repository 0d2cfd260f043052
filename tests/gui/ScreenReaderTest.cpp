// The program as a screen reader meets it: the real program in a process
// of its own, with the toolkit's accessibility bridge on, on a private
// session bus with its own accessibility bus; the test reads the tree over
// AT-SPI, as Orca does, and acts through it as a user of one would.
#include <atspi/atspi.h>
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "platform/testing.h"
#include "platform/text.h"
#include "support/Desktop.h"
#include "support/Slow.h"
#include "support/TestServer.h"
#include "support/Wait.h"

using testing_support::ChildProcess;
using testing_support::TestServer;

namespace {

struct Unref {
  void operator()(gpointer object) const { g_object_unref(object); }
};
using Accessible = std::unique_ptr<AtspiAccessible, Unref>;

std::string Text(gchar* text) {
  std::string result = text ? text : "";
  g_free(text);
  return result;
}

struct Node {
  std::string role, name, description;
  Accessible object;
};

void Collect(AtspiAccessible* object, std::vector<Node>& nodes, int depth = 0) {
  nodes.push_back({Text(atspi_accessible_get_role_name(object, nullptr)), Text(atspi_accessible_get_name(object, nullptr)),
                   Text(atspi_accessible_get_description(object, nullptr)),
                   Accessible(static_cast<AtspiAccessible*>(g_object_ref(object)))});
  if (depth > 25) return;
  int children = atspi_accessible_get_child_count(object, nullptr);
  for (int i = 0; i < children; ++i)
    if (AtspiAccessible* child = atspi_accessible_get_child_at_index(object, i, nullptr)) {
      Collect(child, nodes, depth + 1);
      g_object_unref(child);
    }
}

class ScreenReaderTest : public ::testing::Test {
 protected:
  void SetUp() override {
    char pattern[] = "/tmp/trundel-atspi-XXXXXX";
    folder_ = mkdtemp(pattern);
    std::ofstream(folder_ / "Repl.dat", std::ios::binary) << platform::Utf8ToAnsi("Реплика\r\n");
    // A session bus of the test's own: the accessibility bus is started on
    // it when the first client asks.
    bus_ = std::make_unique<ChildProcess>(
        std::vector<std::string>{"dbus-daemon", "--session", "--nofork", "--print-address=1"}, folder_);
    ASSERT_TRUE(Wait([&] { return !BusAddress().empty(); })) << "no session bus: " << bus_->Stderr();
    setenv("DBUS_SESSION_BUS_ADDRESS", BusAddress().c_str(), 1);
    ASSERT_EQ(atspi_init(), 0);
    // The library gives up on a call after 0.8 s once an application has
    // been up for 15 s; on a loaded machine the program may take longer to
    // answer, and a call given up on is a test failure, not a slow pass.
    atspi_set_timeout(20000, 40000);
    server_.AddHtml("/report", "Отчёт за квартал", "<p>Продажи выросли.</p>");
  }
  void TearDown() override {
    program_.reset();
    atspi_exit();
    bus_.reset();
    std::error_code ignored;
    std::filesystem::remove_all(folder_, ignored);
  }

  std::string BusAddress() const {
    std::string address = bus_->Stdout();
    if (address.find('\n') == std::string::npos) return "";
    return address.substr(0, address.find('\n'));
  }
  static ::testing::AssertionResult Wait(const std::function<bool()>& done,
                                         std::chrono::seconds timeout = std::chrono::seconds(40)) {
    return testing_support::WaitFor({}, done, {}, timeout);
  }

  void StartProgram() {
    program_ = std::make_unique<ChildProcess>(std::vector<std::string>{TRUNDEL_EXECUTABLE}, folder_,
                                              std::vector<std::string>{"NO_AT_BRIDGE"},
                                              std::vector<std::string>{"DBUS_SESSION_BUS_ADDRESS=" + BusAddress()});
  }

  // The program's main window on the accessibility bus, or null.
  Accessible MainFrame() {
    Accessible desktop(atspi_get_desktop(0));
    int apps = atspi_accessible_get_child_count(desktop.get(), nullptr);
    for (int i = 0; i < apps; ++i) {
      Accessible app(atspi_accessible_get_child_at_index(desktop.get(), i, nullptr));
      if (!app || atspi_accessible_get_process_id(app.get(), nullptr) != static_cast<guint>(program_->Pid())) continue;
      int frames = atspi_accessible_get_child_count(app.get(), nullptr);
      for (int j = 0; j < frames; ++j) {
        Accessible frame(atspi_accessible_get_child_at_index(app.get(), j, nullptr));
        if (frame && Text(atspi_accessible_get_name(frame.get(), nullptr)) == "Vantrel Intranet Trundel") return frame;
      }
    }
    return nullptr;
  }

  std::vector<Node> Tree() {
    std::vector<Node> nodes;
    if (Accessible frame = MainFrame()) Collect(frame.get(), nodes);
    return nodes;
  }
  static const Node* Find(const std::vector<Node>& nodes, const std::string& role, const std::string& name) {
    for (const Node& node : nodes)
      if (node.role == role && node.name == name) return &node;
    return nullptr;
  }
  static const Node* FindRole(const std::vector<Node>& nodes, const std::string& role) {
    for (const Node& node : nodes)
      if (node.role == role) return &node;
    return nullptr;
  }
  static std::string Listed(const std::vector<Node>& nodes) {
    std::ostringstream out;
    for (const Node& node : nodes) out << node.role << " '" << node.name << "' '" << node.description << "'\n";
    return out.str();
  }

  std::filesystem::path folder_;
  TestServer server_;
  std::unique_ptr<ChildProcess> bus_;
  std::unique_ptr<ChildProcess> program_;
};
SLOW_SUITE(ScreenReaderTest);

TEST_F(ScreenReaderTest, ReaderHearsRussianNamesAndFollowsThePage) {
  StartProgram();
  std::vector<Node> tree;
  // Settled: the home page's load has ended and the line says so.
  ASSERT_TRUE(Wait([&] {
    tree = Tree();
    return Find(tree, "status bar", "Выполнено") != nullptr;
  })) << "no status bar reading «Выполнено»:\n" << Listed(tree) << program_->Stderr();

  struct Expected {
    const char* role;
    const char* name;
  };
  const Expected expected[] = {
      {"combo box", "Адрес"},          {"text", "Адрес"},         {"animation", "Индикатор загрузки"},
      {"push button", "Старт!"},       {"push button", "Назад"},  {"push button", "Вперед"},
      {"push button", "Стоп"},         {"push button", "Обновить"}, {"push button", "Домой"},
      {"push button", "Открыть"},      {"menu", "Файл"},          {"menu", "Переход"},
      {"menu", "Помощь"},              {"menu item", "О программе..."},
  };
  for (const Expected& row : expected)
    EXPECT_NE(Find(tree, row.role, row.name), nullptr) << row.role << " '" << row.name << "' in\n" << Listed(tree);
  const Node* line = FindRole(tree, "status bar");
  ASSERT_NE(line, nullptr);
  EXPECT_EQ(line->description, "Строка состояния");
  for (const char* internal : {"ComboBox", "Animate1", "GoButton", "StatusBar", "WebBrowser"})
    EXPECT_EQ(Find(tree, "combo box", internal), nullptr);
  for (const Node& node : tree) EXPECT_TRUE(node.name.find("Button") == std::string::npos) << node.name;

  // The user types an address into the box the reader calls «Адрес» and
  // presses «Старт!», both through the reader's interfaces.
  const Node* address = Find(tree, "text", "Адрес");
  ASSERT_NE(address, nullptr);
  AtspiEditableText* editable = atspi_accessible_get_editable_text_iface(address->object.get());
  ASSERT_NE(editable, nullptr);
  GError* error = nullptr;
  EXPECT_TRUE(atspi_editable_text_set_text_contents(editable, server_.Url("/report").c_str(), &error))
      << (error ? error->message : "");
  g_clear_error(&error);
  g_object_unref(editable);
  const Node* start = Find(tree, "push button", "Старт!");
  ASSERT_NE(start, nullptr);
  AtspiAction* action = atspi_accessible_get_action_iface(start->object.get());
  ASSERT_NE(action, nullptr);
  EXPECT_TRUE(atspi_action_do_action(action, 0, &error)) << (error ? error->message : "");
  g_clear_error(&error);
  g_object_unref(action);

  // The page area takes the page's title for its name, and the status line
  // reads what the line shows once the page is there.
  ASSERT_TRUE(Wait([&] {
    tree = Tree();
    return Find(tree, "filler", "Отчёт за квартал") != nullptr && Find(tree, "status bar", "Выполнено") != nullptr;
  })) << "the page area is not named after the page:\n" << Listed(tree) << program_->Stderr();
  EXPECT_GT(server_.RequestCount("/report"), 0);
  const Node* page = Find(tree, "filler", "Отчёт за квартал");
  EXPECT_EQ(page->description, "Содержимое страницы");
}

}  // namespace
