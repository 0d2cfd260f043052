// Loading Repl.dat from disk: only a regular file is read, reading never
// waits on the file, and memory follows what the list keeps, not the file's
// size. Each hostile file is loaded in a child process under a time limit,
// with the child's own peak memory measured.
#include "dialogs/RemarkFile.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "dialogs/RemarkList.h"
#include "platform/errors.h"
#include "platform/string_list.h"
#include "platform/testing.h"

using namespace std::chrono_literals;

namespace {

constexpr std::size_t kMegabyte = 1024 * 1024;
constexpr char kCannotOpen[] = "Cannot open file Repl.dat";

// A folder of its own as the current directory.
class RemarkFileTest : public testing::Test {
 protected:
  void SetUp() override {
    previous_ = std::filesystem::current_path();
    char pattern[] = "/tmp/trundel-remarks-XXXXXX";
    folder_ = mkdtemp(pattern);
    std::filesystem::current_path(folder_);
  }
  void TearDown() override {
    std::filesystem::current_path(previous_);
    std::error_code ignored;
    std::filesystem::remove_all(folder_, ignored);
  }
  static void Write(const std::string& bytes) { std::ofstream("Repl.dat", std::ios::binary) << bytes; }

  std::filesystem::path folder_;

 private:
  std::filesystem::path previous_;
};

// What LoadRemarkFile gave, the message of what it threw or empty.
struct Loaded {
  std::string error;
  platform::StringList list{"ListBox1"};
};

void Load(Loaded& loaded) {
  try {
    dialogs::LoadRemarkFile(loaded.list);
  } catch (const platform::Exception& error) {
    loaded.error = error.Message();
  } catch (const std::exception& error) {
    loaded.error = std::string("failed: ") + error.what();
  }
}

// One field of /proc/self/status, in kB.
long StatusKilobytes(const char* field) {
  std::ifstream status("/proc/self/status");
  std::string line;
  while (std::getline(status, line))
    if (line.rfind(field, 0) == 0) return std::atol(line.c_str() + std::strlen(field) + 1);
  return -1;
}

// What a child process saw while it loaded the file.
struct ChildReport {
  bool finished = false;  // the child reported before the deadline
  std::string outcome;    // the error, or "N remarks"
  std::vector<std::string> sampled;  // the remarks at the asked indices
  double milliseconds = 0;
  long peak_growth_kb = 0;  // peak resident memory while loading, over the start
};

// Loads Repl.dat in a forked child, which reports the outcome, the time and
// its peak memory; a child that has not reported by the deadline is killed.
ChildReport LoadInChild(const std::vector<std::size_t>& indices, std::chrono::seconds deadline = 10s) {
  char pattern[] = "/tmp/trundel-report-XXXXXX";
  int report_fd = mkstemp(pattern);
  const std::string report_path = pattern;
  std::fflush(nullptr);  // nothing buffered is written twice
  pid_t child = fork();
  if (child == 0) {
    // Resets the peak (VmHWM) to the memory in use now, so that the peak
    // afterwards is the loading's own.
    std::ofstream("/proc/self/clear_refs") << "5";
    const long start_kb = StatusKilobytes("VmRSS:");
    auto started = std::chrono::steady_clock::now();
    Loaded loaded;
    Load(loaded);
    double ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - started).count();
    std::string text = std::to_string(ms) + "\n" + std::to_string(StatusKilobytes("VmHWM:") - start_kb) + "\n";
    text += loaded.error.empty() ? std::to_string(loaded.list.Count()) + " remarks" : loaded.error;
    for (std::size_t index : indices)
      text += "\n" + (index < loaded.list.Count() ? "[" + loaded.list[index] + "]" : "(none)");
    (void)!write(report_fd, text.data(), text.size());
    _exit(0);
  }
  close(report_fd);
  ChildReport report;
  auto give_up = std::chrono::steady_clock::now() + deadline;
  int status = 0;
  while (waitpid(child, &status, WNOHANG) == 0) {
    if (std::chrono::steady_clock::now() >= give_up) {
      kill(child, SIGKILL);
      waitpid(child, &status, 0);
      std::remove(report_path.c_str());
      return report;
    }
    std::this_thread::sleep_for(5ms);
  }
  std::ifstream in(report_path);
  std::string ms, kb;
  report.finished = WIFEXITED(status) && std::getline(in, ms) && std::getline(in, kb) &&
                    std::getline(in, report.outcome);
  if (report.finished) {
    report.milliseconds = std::stod(ms);
    report.peak_growth_kb = std::stol(kb);
    for (std::string sample; std::getline(in, sample);) report.sampled.push_back(sample);
  }
  std::remove(report_path.c_str());
  return report;
}

struct HostileCase {
  const char* name;
  std::function<void()> prepare;  // makes Repl.dat in the current directory
  std::string outcome;
  std::vector<std::size_t> indices = {};
  std::vector<std::string> sampled = {};
};

void PrintTo(const HostileCase& c, std::ostream* out) { *out << c.name; }

void MakeSocket() {
  int fd = socket(AF_UNIX, SOCK_STREAM, 0);
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  std::snprintf(address.sun_path, sizeof address.sun_path, "%s", "Repl.dat");
  ASSERT_EQ(bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
  close(fd);
}

void MakeSparse(off_t size) {
  int fd = open("Repl.dat", O_WRONLY | O_CREAT | O_TRUNC, 0600);
  ASSERT_GE(fd, 0);
  ASSERT_EQ(ftruncate(fd, size), 0);
  close(fd);
}

const std::string kFiveMegabytesOfCr(5 * kMegabyte, '\r');

const HostileCase kHostileFiles[] = {
    {"FifoWithNoWriter", [] { ASSERT_EQ(mkfifo("Repl.dat", 0600), 0); }, kCannotOpen},
    {"LinkToDevZero", [] { std::filesystem::create_symlink("/dev/zero", "Repl.dat"); }, kCannotOpen},
    {"LinkToDevNull", [] { std::filesystem::create_symlink("/dev/null", "Repl.dat"); }, kCannotOpen},
    {"Folder", [] { std::filesystem::create_directory("Repl.dat"); }, kCannotOpen},
    {"Socket", MakeSocket, kCannotOpen},
    {"DanglingLink", [] { std::filesystem::create_symlink("nowhere", "Repl.dat"); }, kCannotOpen},
    // A NUL ends the text: the rest of a 1 GB file is never read.
    {"GigabyteOfNuls", [] { MakeSparse(off_t(1024) * kMegabyte); }, "0 remarks"},
    // Every CR ends an empty line: 5,242,880 empty remarks.
    {"FiveMegabytesOfCr", [] { std::ofstream("Repl.dat", std::ios::binary) << kFiveMegabytesOfCr; },
     std::to_string(5 * kMegabyte) + " remarks", {0, 5 * kMegabyte - 1}, {"[]", "[]"}},
    // Text between millions of empty lines keeps its index.
    {"RemarksAmongFiveMegabytesOfLineEnds", [] {
       std::ofstream("Repl.dat", std::ios::binary)
           << "first\r\n" << std::string(2 * kMegabyte, '\n') << "middle" << std::string(3 * kMegabyte, '\r')
           << "last";
     },
     std::to_string(5 * kMegabyte + 2) + " remarks",
     {0, 1, 2 * kMegabyte, 2 * kMegabyte + 1, 2 * kMegabyte + 2, 5 * kMegabyte + 1, 5 * kMegabyte + 2},
     {"[first]", "[]", "[]", "[middle]", "[]", "[last]", "(none)"}},
};

class HostileRemarkFileTest : public RemarkFileTest, public testing::WithParamInterface<HostileCase> {};

TEST_P(HostileRemarkFileTest, ReturnsPromptlyWithLittleMemory) {
  GetParam().prepare();
  ChildReport report = LoadInChild(GetParam().indices);
  ASSERT_TRUE(report.finished) << "loading did not end within the deadline";
  EXPECT_EQ(report.outcome, GetParam().outcome);
  EXPECT_EQ(report.sampled, GetParam().sampled);
  EXPECT_LT(report.milliseconds, 1000.0);
  EXPECT_LT(report.peak_growth_kb, 16 * 1024) << "kB of peak memory while loading";
  std::printf("%s: %.1f ms, peak memory +%ld kB\n", GetParam().name, report.milliseconds, report.peak_growth_kb);
}

INSTANTIATE_TEST_SUITE_P(Files, HostileRemarkFileTest, testing::ValuesIn(kHostileFiles),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(RemarkFileTest, MissingFileIsReportedWithTheListEmpty) {
  Loaded loaded;
  loaded.list.Add("left over");
  Load(loaded);
  EXPECT_EQ(loaded.error, kCannotOpen);
  EXPECT_EQ(loaded.list.Count(), 0u);
}

TEST_F(RemarkFileTest, RegularFileGivesTheRemarksOfItsBytes) {
  // The CR LF of the first line straddles the reader's 64 KiB blocks: one
  // line end, no empty remark. The rest: runs of empty lines between text,
  // a NUL that ends the last remark.
  std::string bytes = std::string(65535, 'x') + "\r\n" + "two\n\n\n\rthree\r\r" + std::string("fo\0ur\n", 6);
  Write(bytes);
  Loaded loaded;
  Load(loaded);
  EXPECT_EQ(loaded.error, "");
  std::vector<std::string> lines = loaded.list.Lines();
  ASSERT_FALSE(lines.empty());
  EXPECT_TRUE(lines[0] == std::string(dialogs::MaxRemarkLength, 'x')) << "the first remark, cut";
  lines.erase(lines.begin());
  EXPECT_EQ(lines, (std::vector<std::string>{"two", "", "", "", "three", "", "fo"}));
}

TEST_F(RemarkFileTest, FullListKeepsWhatFittedOfARunOfEmptyLines) {
  Write("one\n\n\n\n\ntwo\n");
  Loaded loaded;
  SetCapacity(loaded.list, 3);
  Load(loaded);
  EXPECT_EQ(loaded.error, "Unable to insert a line");
  EXPECT_EQ(loaded.list.Lines(), (std::vector<std::string>{"one", "", ""}));
}

}  // namespace
