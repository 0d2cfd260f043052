// The website data folders made by copies started in the same moment: each
// copy gets the folders, whichever made them.
#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/stat.h>

#include <filesystem>
#include <latch>
#include <string>
#include <thread>
#include <vector>

#include "platform/testing.h"

namespace {

namespace fs = std::filesystem;

class WebsiteFolderTest : public ::testing::Test {
 protected:
  void SetUp() override {
    char pattern[] = "/tmp/trundel-folders-XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    base_ = pattern;
  }
  void TearDown() override {
    std::error_code ignored;
    fs::remove_all(base_, ignored);
  }
  fs::path base_;
};

// Copies of a first start each make the same missing folders at once (the
// threads stand for them: the look and the make race alike). Every one of
// them must come away with the folder; the made lists together name each
// folder once.
TEST_F(WebsiteFolderTest, CopiesMakingTheSameFoldersAtOnceAllGetThem) {
  constexpr int Copies = 8;
  for (int round = 0; round < 200; ++round) {
    const fs::path folder = base_ / std::to_string(round) / "data" / "trundel";
    std::vector<std::vector<std::string>> made(Copies);
    std::vector<char> got(Copies, 0);
    std::latch start(Copies);
    {
      std::vector<std::jthread> copies;
      for (int copy = 0; copy < Copies; ++copy)
        copies.emplace_back([&, copy] {
          start.arrive_and_wait();
          got[copy] = platform::internal::MakeWebsiteFolder(folder.string(), made[copy]);
        });
    }
    int made_count = 0;
    for (int copy = 0; copy < Copies; ++copy) {
      ASSERT_TRUE(got[copy]) << "copy " << copy << " of round " << round << " got no folder";
      made_count += static_cast<int>(made[copy].size());
    }
    EXPECT_EQ(made_count, 3) << "round " << round;
    EXPECT_EQ(fs::status(folder).permissions() & fs::perms::all, fs::perms(0700));
  }
}

}  // namespace
