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
  const char* guess;  // null: the default stands
};

void PrintTo(const GuessCase& c, std::ostream* out) { *out << c.name; }

const GuessCase kGuessCases[] = {
    {"AsciiOnly", "<p>plain text</p>", true, nullptr},
    {"Utf8", Russian, false, "UTF-8"},
    {"Windows1251", Encoded(Russian, "windows-1251"), false, nullptr},
    {"Koi8r", Encoded(Russian, "KOI8-R"), false, "KOI8-R"},
    // A heading in capitals over ordinary text is still windows-1251.
    {"Windows1251WithACapitalHeading",
     Encoded("ПРИКАЗ № 5\n", "windows-1251") + Encoded(Russian, "windows-1251"), false, nullptr},
    // Too few letters to tell.
    {"Koi8rTooShortToTell", Encoded("да", "KOI8-R"), false, nullptr},
    // A byte order mark declares the encoding.
    {"Utf8WithByteOrderMark", "\xEF\xBB\xBF" + Russian, false, nullptr},
    {"MetaCharset", "<meta charset=\"windows-1251\"><p>" + Russian, true, nullptr},
    {"MetaHttpEquiv", "<META HTTP-EQUIV=\"Content-Type\" CONTENT=\"text/html; charset=koi8-r\"><p>" + Russian, true,
     nullptr},
    // A meta element only counts in the head; in a text file it is text.
    {"MetaInTheBody", "<body><p>" + Russian + "</p><meta charset=\"windows-1251\">", true, "UTF-8"},
    {"MetaInAText", "<meta charset=\"windows-1251\">\n" + Russian, false, "UTF-8"},
    // Broken UTF-8 is not UTF-8.
    {"CutUtf8", Russian.substr(0, Russian.size() - 1) + "!", false, nullptr},
};

class PageEncodingGuessTest : public ::testing::TestWithParam<GuessCase> {};

TEST_P(PageEncodingGuessTest, TakesTextForWhatItPlainlyIs) {
  const GuessCase& c = GetParam();
  const char* guess = platform::internal::GuessPageEncoding(c.body, c.markup);
  EXPECT_STREQ(guess, c.guess);
}

INSTANTIATE_TEST_SUITE_P(Texts, PageEncodingGuessTest, ::testing::ValuesIn(kGuessCases),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
