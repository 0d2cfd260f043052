// What undeclared text is taken for, beyond what the page tests show: the
// edges where the default must stand.
#include <gtest/gtest.h>

#include <glib.h>

#include <string>

#include "platform/web/page_encoding.h"

namespace {

std::string Encoded(const std::string& text, const char* encoding) {
  gsize size = 0;
  g_autofree char* converted = g_convert(text.c_str(), -1, encoding, "UTF-8", nullptr, &size, nullptr);
  return converted ? std::string(converted, size) : std::string();
}

const std::string Russian = "Приказ по отделу кадров о переводе сотрудников";

struct GuessCase {
  const char* name;
  std::string body;
  bool markup;
  const char* guess;  // null: the text tells nothing
};

void PrintTo(const GuessCase& c, std::ostream* out) { *out << c.name; }

const GuessCase kGuessCases[] = {
    {"AsciiOnly", "<p>plain text</p>", true, nullptr},
    {"Utf8", Russian, false, "UTF-8"},
    {"Windows1251", Encoded(Russian, "windows-1251"), false, "windows-1251"},
    {"Koi8r", Encoded(Russian, "KOI8-R"), false, "KOI8-R"},
    // A heading in capitals over ordinary text is still windows-1251.
    {"Windows1251WithACapitalHeading",
     Encoded("ПРИКАЗ № 5\n", "windows-1251") + Encoded(Russian, "windows-1251"), false, "windows-1251"},
    // Too few letters to tell it from the default.
    {"Koi8rTooShortToTell", Encoded("да", "KOI8-R"), false, "windows-1251"},
    // A byte order mark declares the encoding.
    {"Utf8WithByteOrderMark", "\xEF\xBB\xBF" + Russian, false, nullptr},
    {"MetaCharset", "<meta charset=\"windows-1251\"><p>" + Russian, true, nullptr},
    {"MetaHttpEquiv", "<META HTTP-EQUIV=\"Content-Type\" CONTENT=\"text/html; charset=koi8-r\"><p>" + Russian, true,
     nullptr},
    // A meta element only counts in the head; in a text file it is text.
    {"MetaInTheBody", "<body><p>" + Russian + "</p><meta charset=\"windows-1251\">", true, "UTF-8"},
    {"MetaInAText", "<meta charset=\"windows-1251\">\n" + Russian, false, "UTF-8"},
    // Broken UTF-8 is not UTF-8.
    {"CutUtf8", Russian.substr(0, Russian.size() - 1) + "!", false, "windows-1251"},
};

class PageEncodingGuessTest : public ::testing::TestWithParam<GuessCase> {};

TEST_P(PageEncodingGuessTest, TakesTextForWhatItPlainlyIs) {
  const GuessCase& c = GetParam();
  const char* guess = platform::internal::GuessPageEncoding(c.body, c.markup);
  EXPECT_STREQ(guess, c.guess);
}

INSTANTIATE_TEST_SUITE_P(Texts, PageEncodingGuessTest, ::testing::ValuesIn(kGuessCases),
                         [](const auto& info) { return std::string(info.param.name); });

struct SiteCase {
  const char* first;
  const char* second;
  bool same;  // one site
};

void PrintTo(const SiteCase& c, std::ostream* out) { *out << c.first << " and " << c.second; }

// The pages of one site are those likely to be written alike.
const SiteCase kSiteCases[] = {
    {"http://example.ru/a/page.html", "http://example.ru/b?x=1#y", true},
    {"http://example.ru/", "http://EXAMPLE.ru:80/", true},
    {"https://example.ru/", "https://example.ru:443/", true},
    {"http://example.ru/", "https://example.ru/", false},
    {"http://example.ru/", "http://example.ru:8080/", false},
    {"http://example.ru/", "http://www.example.ru/", false},
    {"file:///home/user/docs/a.txt", "file:///home/user/docs/b.html", true},
    {"file:///home/user/docs/a.txt", "file:///home/user/a.txt", false},
    {"file:///home/user/docs/a.txt", "file:///home/user/docs/old/a.txt", false},
    {"data:text/plain,a", "data:text/html,b", true},
    {"data:text/plain,a", "about:blank", false},
};

class SiteOfTest : public ::testing::TestWithParam<SiteCase> {};

TEST_P(SiteOfTest, GroupsThePagesOfOneSite) {
  const SiteCase& c = GetParam();
  std::string first = platform::internal::SiteOf(c.first), second = platform::internal::SiteOf(c.second);
  EXPECT_FALSE(first.empty());
  EXPECT_EQ(first == second, c.same) << first << " and " << second;
}

INSTANTIATE_TEST_SUITE_P(Addresses, SiteOfTest, ::testing::ValuesIn(kSiteCases));

using platform::internal::SiteEncodings;

// Found in the default again, a site is read in it.
TEST(SiteEncodingsTest, KeepsWhatASiteWasLastFoundIn) {
  SiteEncodings sites;
  sites.Remember("http://a", "UTF-8");
  sites.Remember("http://b", "KOI8-R");
  EXPECT_STREQ(sites.Recall("http://a"), "UTF-8");
  EXPECT_STREQ(sites.Recall("http://b"), "KOI8-R");
  EXPECT_STREQ(sites.Recall("http://c"), "windows-1251");
  sites.Remember("http://a", "KOI8-R");
  EXPECT_STREQ(sites.Recall("http://a"), "KOI8-R");
  sites.Remember("http://a", "windows-1251");
  EXPECT_STREQ(sites.Recall("http://a"), "windows-1251");
  EXPECT_EQ(sites.Size(), 1u);
}

// A page that sends the view to one host after another cannot make the
// memory grow without end; the sites in use stay in it.
TEST(SiteEncodingsTest, StaysBoundedAndKeepsTheSitesInUse) {
  SiteEncodings sites;
  sites.Remember("http://in-use", "UTF-8");
  for (int i = 0; i < 100000; ++i) {
    sites.Remember("http://host" + std::to_string(i), "KOI8-R");
    if (i % 100 == 0) {
      EXPECT_STREQ(sites.Recall("http://in-use"), "UTF-8") << "after " << i << " hosts";
    }
  }
  EXPECT_LE(sites.Size(), SiteEncodings::MostSites);
  EXPECT_STREQ(sites.Recall("http://host99999"), "KOI8-R");
  EXPECT_STREQ(sites.Recall("http://host0"), "windows-1251");
  sites.Remember("http://" + std::string(10 * 1024 * 1024, 'a'), "UTF-8");
  EXPECT_STREQ(sites.Recall("http://" + std::string(10 * 1024 * 1024, 'a')), "windows-1251");
}

}  // namespace
