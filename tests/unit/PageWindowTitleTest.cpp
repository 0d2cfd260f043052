// The title of a window a page opened: the page's title, then the site its
// page comes from, which the page cannot choose.
#include <gtest/gtest.h>

#include <string>

#include "platform/web/page_window_title.h"

using platform::internal::PageWindowTitle;
using platform::internal::ShownSite;

namespace {

std::string Repeated(const std::string& text, int times) {
  std::string repeated;
  for (int i = 0; i < times; ++i) repeated += text;
  return repeated;
}

struct SiteCase {
  const char* name;
  std::string address;
  std::string site;
};

void PrintTo(const SiteCase& c, std::ostream* out) { *out << c.name; }

const std::string LongHost = Repeated("a", 60) + "." + Repeated("b", 60) + ".intranet.example";

const SiteCase kSiteCases[] = {
    {"Host", "http://intranet.example/staff?id=1", "intranet.example"},
    {"UsualPortIsLeftOut", "https://intranet.example:443/", "intranet.example"},
    {"OtherPortIsShown", "http://127.0.0.1:8080/picker", "127.0.0.1:8080"},
    {"Ipv6InBrackets", "http://[::1]:81/", "[::1]:81"},
    {"NameInItsOwnLetters", "https://xn--d1acufc.xn--p1ai/", "домен.рф"},
    // «аpple» with a Cyrillic «а»: shown as the engine has it.
    {"LookAlikeStaysAscii", "https://xn--pple-43d.com/login", "xn--pple-43d.com"},
    // «аррӏе», all Cyrillic letters that read as Latin ones, under .com.
    {"AllLookAlikeLettersStayAscii", "https://xn--80ak6aa92e.com/", "xn--80ak6aa92e.com"},
    {"LongHostKeepsItsEnd", "http://" + LongHost + "/", "…" + LongHost.substr(LongHost.size() - 79)},
    {"BlobNamesItsMaker", "blob:https://intranet.example/6c3e-41d7", "intranet.example"},
    {"LocalFile", "file:///home/anna/form.html", "файл на этом компьютере"},
    {"EmptyWindow", "about:blank", ""},
    {"NoAddress", "", ""},
};

class ShownSiteTest : public ::testing::TestWithParam<SiteCase> {};

TEST_P(ShownSiteTest, NamesTheSiteAsTheUserReadsIt) { EXPECT_EQ(ShownSite(GetParam().address), GetParam().site); }

INSTANTIATE_TEST_SUITE_P(Addresses, ShownSiteTest, ::testing::ValuesIn(kSiteCases),
                         [](const auto& info) { return std::string(info.param.name); });

struct TitleCase {
  const char* name;
  std::string page_title;
  std::string site;
  std::string title;
};

void PrintTo(const TitleCase& c, std::ostream* out) { *out << c.name; }

const TitleCase kTitleCases[] = {
    {"TitleThenSite", "Выбор сотрудника", "intranet.example", "Выбор сотрудника — intranet.example"},
    // A line break or a direction mark stands as a space: no second line,
    // no site turned round or pushed out of sight.
    {"OneLineOfPlainText", "Выбор\u2028отдела\u202E\u200F", "intranet.example", "Выбор отдела   — intranet.example"},
    {"LongTitleIsCutBeforeTheSite", Repeated("ж", 150), "intranet.example",
     Repeated("ж", 79) + "… — intranet.example"},
    {"UntitledShowsTheSite", "", "intranet.example", "intranet.example"},
    {"BlankTitleShowsTheSite", "\u202E ", "intranet.example", "intranet.example"},
    {"NoSiteShowsTheTitle", "Выбор", "", "Выбор"},
};

class PageWindowTitleTest : public ::testing::TestWithParam<TitleCase> {};

TEST_P(PageWindowTitleTest, ShowsThePagesTitleAndThenItsSite) {
  const TitleCase& c = GetParam();
  EXPECT_EQ(PageWindowTitle(c.page_title, c.site), c.title);
}

INSTANTIATE_TEST_SUITE_P(Titles, PageWindowTitleTest, ::testing::ValuesIn(kTitleCases),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
