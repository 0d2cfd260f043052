// Russian text that does not say what encoding it is in reads right: in
// windows-1251 by default, as UTF-8 or KOI8-R when it plainly is that,
// whether a page or a text file, from a server or from the disk. What a
// server or a page declares always wins.
#include <glib.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "browser/WebUnit.h"
#include "platform/testing.h"
#include "platform/testing/message_loop.h"
#include "support/Encodings.h"
#include "support/PageScript.h"
#include "support/Program.h"

using namespace platform;
using testing_support::Encoded;
using testing_support::EvaluateInPage;
using testing_support::Misread;
using testing_support::ProgramTest;
using testing_support::TestServer;

namespace {

namespace fs = std::filesystem;

const std::string Russian = "Съешь же ещё этих мягких французских булок, да выпей чаю";

struct EncodingCase {
  const char* name;
  std::string content_type;  // "" for a file on the disk, typed as its path
  std::string file_name;     // on the disk: the name tells the type
  std::string body;
  std::string reads;         // what the page's text must hold
};

void PrintTo(const EncodingCase& c, std::ostream* out) { *out << c.name; }

std::string Html(const std::string& head, const std::string& text) {
  return "<html><head>" + head + "<title>t</title></head><body><p>" + text + "</p></body></html>";
}

const EncodingCase kEncodingCases[] = {
    {"Windows1251Page", "text/html", "", Html("", Encoded(Russian, "windows-1251")), Russian},
    {"Utf8Page", "text/html", "", Html("", Russian), Russian},
    {"Koi8rPage", "text/html", "", Html("", Encoded(Russian, "KOI8-R")), Russian},
    {"Windows1251Text", "text/plain", "", Encoded(Russian, "windows-1251") + "\n", Russian},
    {"Utf8Text", "text/plain", "", Russian + "\n", Russian},
    {"Koi8rText", "text/plain", "", Encoded(Russian, "KOI8-R") + "\n", Russian},
    {"LocalUtf8Text", "", "заметки.txt", Russian + "\n", Russian},
    {"LocalWindows1251Text", "", "notes.txt", Encoded(Russian, "windows-1251") + "\n", Russian},
    {"LocalUtf8Page", "", "page.html", Html("", Russian), Russian},
    // Declared, however the bytes look.
    {"ServerDeclaresWindows1251", "text/plain; charset=windows-1251", "", Russian + "\n",
     Misread(Russian, "windows-1251")},
    {"MetaDeclaresWindows1251", "text/html", "", Html("<meta charset='windows-1251'>", Russian),
     Misread(Russian, "windows-1251")},
    {"MetaHttpEquivDeclaresKoi8r", "text/html", "",
     Html("<meta http-equiv='Content-Type' content='text/html; charset=koi8-r'>", Russian), Misread(Russian, "KOI8-R")},
    {"ServerDeclaresUtf8", "text/html; charset=utf-8", "", Html("", Russian), Russian},
};

class EncodingTest : public ProgramTest {
 protected:
  void SetUp() override {
    ProgramTest::SetUp();
    WriteRemarkFile("remark\r\n");
    StartProgramAndSettle();
  }
  std::string Text() { return EvaluateInPage(Main().WebBrowser, "document.body ? document.body.textContent : ''"); }
  // Until the page reads `expected`; then a moment more, in which a wrong
  // second reading would come.
  bool Reads(const std::string& expected) {
    if (!WaitFor([&] { return !Busy(Main().WebBrowser) && Text().find(expected) != std::string::npos; })) return false;
    platform::RunFor(std::chrono::milliseconds(400));
    return !Busy(Main().WebBrowser) && Text().find(expected) != std::string::npos;
  }
};

class PageEncodingTest : public EncodingTest, public ::testing::WithParamInterface<EncodingCase> {};

TEST_P(PageEncodingTest, UndeclaredTextReadsRightAndADeclarationWins) {
  const EncodingCase& c = GetParam();
  if (c.content_type.empty()) {
    fs::path file = folder_ / c.file_name;
    std::ofstream(file, std::ios::binary) << c.body;
    LoadAndWait(file.string());
  } else {
    server_.Add("/text", {c.body, c.content_type});
    LoadAndWait(server_.Url("/text"));
  }
  EXPECT_TRUE(Reads(c.reads)) << "the page reads: " << Text();
}

INSTANTIATE_TEST_SUITE_P(Texts, PageEncodingTest, ::testing::ValuesIn(kEncodingCases),
                         [](const auto& info) { return std::string(info.param.name); });

// A page read again as UTF-8 leaves the next page to its own declaration.
TEST_F(PageEncodingTest, TheNextPageIsReadByItsOwnDeclaration) {
  server_.Add("/utf8", {Russian, "text/plain"});
  server_.Add("/declared", {Russian, "text/plain; charset=windows-1251"});
  LoadAndWait(server_.Url("/utf8"));
  ASSERT_TRUE(Reads(Russian)) << "the page reads: " << Text();
  LoadAndWait(server_.Url("/declared"));
  EXPECT_TRUE(Reads(Misread(Russian, "windows-1251"))) << "the page reads: " << Text();
  // And back in history, the first reads right again.
  Main().BackButton.Click();
  ASSERT_TRUE(WaitFor([&] { return WideToUtf8(LocationURL(Main().WebBrowser)) == server_.Url("/utf8"); }));
  EXPECT_TRUE(Reads(Russian)) << "the page reads: " << Text();
}

// The engine reads a page again by asking for it again, which sends a
// form's POST again without a word: the answer to a form stays as it came.
TEST_F(PageEncodingTest, AnAnswerToAFormIsNeverAskedForAgain) {
  server_.AddHtml("/form", "Form",
                  "<form method='post' action='/answer'><input name='order' value='1'></form>");
  server_.Add("/answer", {.body = Html("", Russian),
                          .content_type = "text/html",
                          .headers = {{"Cache-Control", "no-store"}}});
  LoadAndWait(server_.Url("/form"));
  EvaluateInPage(Main().WebBrowser, "document.forms[0].submit()");
  ASSERT_TRUE(WaitFor([&] {
    return WideToUtf8(LocationURL(Main().WebBrowser)) == server_.Url("/answer") && !Busy(Main().WebBrowser);
  }));
  // In the default encoding, as the engine read it the first time.
  EXPECT_TRUE(Reads(Misread(Russian, "windows-1251"))) << "the page reads: " << Text();
  EXPECT_EQ(server_.RequestCount("/answer"), 1);
  EXPECT_EQ(server_.LastHeader("/answer", "Content-Type"), "application/x-www-form-urlencoded");
}

// A page read again leaves its encoding to the next pages until it is taken
// back, which reads the page in view again: never an answer to a form.
TEST_F(PageEncodingTest, AnAnswerToAFormAfterAPageReadAgainIsNeverAskedForAgain) {
  server_.Add("/form", {.body = Html("", Russian + "<form method='post' action='/answer'>"
                                              "<input name='order' value='1'></form>"),
                        .content_type = "text/html"});
  server_.Add("/answer", {.body = Html("", Russian),
                          .content_type = "text/html; charset=utf-8",
                          .headers = {{"Cache-Control", "no-store"}}});
  LoadAndWait(server_.Url("/form"));
  ASSERT_TRUE(Reads(Russian)) << "the form's page reads: " << Text();
  EvaluateInPage(Main().WebBrowser, "document.forms[0].submit()");
  ASSERT_TRUE(WaitFor([&] {
    return WideToUtf8(LocationURL(Main().WebBrowser)) == server_.Url("/answer") && !Busy(Main().WebBrowser);
  }));
  EXPECT_TRUE(Reads(Russian)) << "the page reads: " << Text();
  EXPECT_EQ(server_.RequestCount("/answer"), 1);
}

// The encodings of the pages of one site, and how a page in each is
// misread: text in windows-1251, UTF-8 and KOI8-R reads differently in the
// other two.
struct SiteEncoding {
  const char* name;
  const char* encoding;
};

std::string Bytes(const std::string& text, const char* encoding) {
  return g_ascii_strcasecmp(encoding, "UTF-8") == 0 ? text : Encoded(text, encoding);
}

// A page that tells its server each time its script runs, as a page that
// counts visits does: "/ran-NAME" is asked for once a run.
TestServer::Page CountingPage(const std::string& name, const std::string& head, const std::string& text,
                              const std::string& content_type = "text/html") {
  return {.body = Html(head + "<script>new Image().src = '/ran-" + name + "?' + Math.random();</script>", text),
          .content_type = content_type};
}

// The page loaded once and its script run once.
::testing::AssertionResult LoadedOnce(const TestServer& server, const std::string& name) {
  int requests = server.RequestCount("/" + name), runs = server.RequestCount("/ran-" + name);
  if (requests == 1 && runs == 1) return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure() << name << " was asked for " << requests << " times and its script ran "
                                       << runs << " times";
}

struct TwoSitesCase {
  const char* name;
  const char* here;   // the encoding of the pages of one site
  const char* there;  // and of another's, visited in between
};

void PrintTo(const TwoSitesCase& c, std::ostream* out) { *out << c.name; }

class SiteEncodingTest : public EncodingTest, public ::testing::WithParamInterface<TwoSitesCase> {
 protected:
  TestServer there_;  // another site: another port
};

// Once a page of a site has told what the site's undeclared text is in, its
// next pages are read in that as they come: each is asked for once and its
// scripts run once, whatever another site visited in between is in.
TEST_P(SiteEncodingTest, TheNextPageOfASiteIsReadRightTheFirstTime) {
  const TwoSitesCase& c = GetParam();
  for (const char* page : {"first", "second"}) {
    server_.Add(std::string("/") + page, CountingPage(page, "", Bytes(Russian, c.here)));
    there_.Add(std::string("/") + page, CountingPage(page, "", Bytes(Russian, c.there)));
  }
  for (const char* page : {"first", "second"}) {
    LoadAndWait(server_.Url(std::string("/") + page));
    ASSERT_TRUE(Reads(Russian)) << page << " here reads: " << Text();
    LoadAndWait(there_.Url(std::string("/") + page));
    ASSERT_TRUE(Reads(Russian)) << page << " there reads: " << Text();
  }
  EXPECT_TRUE(LoadedOnce(server_, "second"));
  EXPECT_TRUE(LoadedOnce(there_, "second"));
}

const TwoSitesCase kTwoSitesCases[] = {
    {"Windows1251AndUtf8", "windows-1251", "UTF-8"},
    {"Utf8AndKoi8r", "UTF-8", "KOI8-R"},
    {"Koi8rAndWindows1251", "KOI8-R", "windows-1251"},
};

INSTANTIATE_TEST_SUITE_P(Sites, SiteEncodingTest, ::testing::ValuesIn(kTwoSitesCases),
                         [](const auto& info) { return std::string(info.param.name); });

// What a site's pages were found in is only what undeclared text is read
// in: a page of that site that declares its encoding is read as it says,
// the first time.
TEST_F(EncodingTest, ADeclarationWinsOverWhatTheSiteWasFoundIn) {
  server_.Add("/found", CountingPage("found", "", Russian));
  server_.Add("/server", CountingPage("server", "", Russian, "text/html; charset=windows-1251"));
  server_.Add("/meta", CountingPage("meta", "<meta charset='koi8-r'>", Russian));
  LoadAndWait(server_.Url("/found"));
  ASSERT_TRUE(Reads(Russian)) << "the page reads: " << Text();
  LoadAndWait(server_.Url("/server"));
  EXPECT_TRUE(Reads(Misread(Russian, "windows-1251"))) << "the page reads: " << Text();
  EXPECT_TRUE(LoadedOnce(server_, "server"));
  LoadAndWait(server_.Url("/meta"));
  EXPECT_TRUE(Reads(Misread(Russian, "KOI8-R"))) << "the page reads: " << Text();
  EXPECT_TRUE(LoadedOnce(server_, "meta"));
}

// Nor is it what another site's undeclared text is read in.
TEST_F(SiteEncodingTest, AnotherSiteIsReadInTheDefault) {
  server_.Add("/found", CountingPage("found", "", Russian));
  there_.Add("/other", CountingPage("other", "", Encoded(Russian, "windows-1251")));
  LoadAndWait(server_.Url("/found"));
  ASSERT_TRUE(Reads(Russian)) << "the page reads: " << Text();
  LoadAndWait(there_.Url("/other"));
  EXPECT_TRUE(Reads(Russian)) << "the other site's page reads: " << Text();
  EXPECT_TRUE(LoadedOnce(there_, "other"));
}

// A site's page in another encoding than the one its pages were found in is
// read again in its own, and the pages after it are read in that.
TEST_F(SiteEncodingTest, APageInAnotherEncodingIsStillReadRight) {
  const char* encodings[] = {"UTF-8", "KOI8-R", "windows-1251", "UTF-8"};
  for (int i = 0; i < 4; ++i) {
    std::string name = "page" + std::to_string(i);
    server_.Add("/" + name, CountingPage(name, "", Bytes(Russian, encodings[i])));
    LoadAndWait(server_.Url("/" + name));
    EXPECT_TRUE(Reads(Russian)) << name << " in " << encodings[i] << " reads: " << Text();
  }
  server_.Add("/last", CountingPage("last", "", Russian));
  LoadAndWait(server_.Url("/last"));
  EXPECT_TRUE(Reads(Russian)) << "the last page reads: " << Text();
  EXPECT_TRUE(LoadedOnce(server_, "last"));
}

// On the disk a folder is a site: the files of one were likely written
// alike, another folder's need not be. A file's script tells the test's
// server when it runs.
TEST_F(SiteEncodingTest, TheFilesOfAFolderAreReadInWhatTheFolderWasFoundIn) {
  struct File {
    const char* folder;
    const char* name;
    const char* encoding;
  };
  const File files[] = {{"utf8", "first", "UTF-8"},
                        {"utf8", "second", "UTF-8"},
                        {"utf8/old", "third", "windows-1251"},
                        {"utf8", "fourth", "UTF-8"}};
  for (const File& file : files) {
    fs::create_directories(folder_ / file.folder);
    fs::path path = folder_ / file.folder / (std::string(file.name) + ".html");
    std::ofstream(path, std::ios::binary)
        << Html("<script>new Image().src = '" + server_.Url(std::string("/ran-") + file.name) +
                    "?' + Math.random();</script>",
                Bytes(Russian, file.encoding));
    LoadAndWait(path.string());
    EXPECT_TRUE(Reads(Russian)) << file.name << " reads: " << Text();
  }
  for (const char* ran : {"/ran-second", "/ran-third", "/ran-fourth"})
    EXPECT_EQ(server_.RequestCount(ran), 1) << ran;
}

}  // namespace
