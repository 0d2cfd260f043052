// The shown form of an address: Cyrillic paths, queries, fragments and hosts
// readable, and nothing decoded that could make the address look like
// another one.
#include <gtest/gtest.h>

#include <string>

#include "platform/support/address_display.h"

using platform::internal::ShownAddress;
using platform::internal::ShownCharacters;
using platform::internal::ShownHost;

namespace {

constexpr auto Unicode = ShownCharacters::Unicode;
constexpr auto CodePage = ShownCharacters::CodePage;

struct Case {
  const char* what;
  std::string address;
  std::string shown;  // the same in both kinds of text
};

void ExpectShown(const Case& c, ShownCharacters characters) {
  EXPECT_EQ(ShownAddress(c.address, characters), c.shown)
      << c.what << (characters == Unicode ? " (Unicode)" : " (code page)");
}

TEST(AddressDisplayTest, ReadableEscapesAreDecodedInThePathQueryAndFragment) {
  const Case cases[] = {
      {"Cyrillic path",
       "http://wiki.example/index.php/%D0%9F%D1%80%D0%BE%D0%B2%D0%B5%D1%80%D0%BA%D0%B0_%D0%BA%D0%BE%D0%B4%D0%B8"
       "%D1%80%D0%BE%D0%B2%D0%BA%D0%B8",
       "http://wiki.example/index.php/Проверка_кодировки"},
      {"query", "https://wiki.example/index.php?search=%D0%BA%D0%BE%D1%82&go=1",
       "https://wiki.example/index.php?search=кот&go=1"},
      {"fragment", "http://wiki.example/a#%D0%98%D1%81%D1%82%D0%BE%D1%80%D0%B8%D1%8F", "http://wiki.example/a#История"},
      {"a local file", "file:///home/user/%D0%94%D0%BE%D0%BA.html", "file:///home/user/Док.html"},
      {"code page sign", "http://h.example/%E2%84%96%201", "http://h.example/№%201"},
      {"port and user kept, path decoded", "http://user:pw@127.0.0.1:8080/%D0%B0?%D0%B1#%D0%B2",
       "http://user:pw@127.0.0.1:8080/а?б#в"},
      {"IPv6 host", "http://[::1]:81/%D0%B0", "http://[::1]:81/а"},
  };
  for (const Case& c : cases) {
    ExpectShown(c, Unicode);
    ExpectShown(c, CodePage);
  }
  // Characters the code page lacks are decoded only where the text can hold
  // them: in the program's own texts they would read as '?'.
  ExpectShown({"Latin letter", "http://h.example/m%C3%BCnchen", "http://h.example/münchen"}, Unicode);
  ExpectShown({"Latin letter", "http://h.example/m%C3%BCnchen", "http://h.example/m%C3%BCnchen"}, CodePage);
  ExpectShown({"a mark on a decoded letter", "http://h.example/%D0%B8%CC%86", "http://h.example/и\u0306"}, Unicode);
  ExpectShown({"a mark on a decoded letter", "http://h.example/%D0%B8%CC%86", "http://h.example/и%CC%86"}, CodePage);
}

TEST(AddressDisplayTest, EscapesThatCouldMisleadOrAreNoTextStayAsTheyWere) {
  const std::string base = "http://h.example/a";
  const Case kept[] = {
      {"ASCII escapes", "%20%2F%3F%25%23%41", ""},
      {"lower-case digits, which the engine would encode back upper-case", "%d0%9f", ""},
      {"a lead byte alone", "%D0/", ""},
      {"a lead byte before ASCII", "%D0%41", ""},
      {"cut short at the end", "%E2%82", ""},
      {"overlong slash", "%C0%AF", ""},
      {"surrogate", "%ED%A0%80", ""},
      {"no UTF-8 byte", "%FF%FE", ""},
      {"beyond Unicode", "%F4%90%80%80", ""},
      {"direction marks", "%E2%80%8E%E2%80%8F%D8%9C", ""},
      {"embedding and override", "%E2%80%AA%E2%80%AE", ""},
      {"isolates", "%E2%81%A6%E2%81%A9", ""},
      {"zero width and soft hyphen and byte order mark", "%E2%80%8B%E2%80%8D%C2%AD%EF%BB%BF", ""},
      {"line and paragraph separators", "%E2%80%A8%E2%80%A9", ""},
      {"controls", "%C2%85%C2%9B", ""},
      {"space-like", "%C2%A0%E3%80%80%E2%80%82%E2%A0%80%E3%85%A4", ""},
      {"slash-like", "%E2%88%95%E2%81%84%EF%BC%8F%CC%B8", ""},
      {"dot-like", "%E3%80%82%EF%B9%92%EF%BC%8E%E2%80%A4%E2%80%A6", ""},
      {"question- and hash-like", "%EF%BC%9F%EF%B9%96%EF%BC%83%EF%B9%9F", ""},
      {"a mark on the address's own letter", "%CC%81", ""},
      {"private use and unassigned", "%EE%80%80%EF%B7%90", ""},
      {"replacement character", "%EF%BF%BD", ""},
  };
  for (const Case& c : kept) {
    ExpectShown({c.what, base + c.address, base + c.address}, Unicode);
    ExpectShown({c.what, base + c.address, base + c.address}, CodePage);
  }
  // A readable character beside one that stays: only the readable one goes.
  ExpectShown({"readable then a lone lead", base + "%D0%9F%D0", base + "П%D0"}, Unicode);
  ExpectShown({"readable around a direction mark", base + "%D0%B0%E2%80%AE%D0%B1", base + "а%E2%80%AEб"}, Unicode);
}

TEST(AddressDisplayTest, AddressesOfOtherKindsAndTitlesAreLeftAlone) {
  for (const char* text : {"data:text/html,%D0%9F", "javascript:%D0%9F", "about:blank", "trundel-error:reload",
                           "Проверка %D0%9F", "", "http:%D0%9F", "mailto:%D0%9F@xn--e1afmkfd.xn--p1ai"}) {
    EXPECT_EQ(ShownAddress(text, Unicode), text);
    EXPECT_EQ(ShownAddress(text, CodePage), text);
  }
}

TEST(AddressDisplayTest, APunycodeHostIsShownOnlyWhereItCannotPassForAnother) {
  struct HostCase {
    const char* what;
    const char* host;
    const char* unicode;    // shown in a Unicode text
    const char* code_page;  // shown in a text of the code page
  };
  const HostCase cases[] = {
      {"Cyrillic name under a Cyrillic domain", "xn--e1afmkfd.xn--80akhbyknj4f", "пример.испытание",
       "пример.испытание"},
      {"Latin-looking Cyrillic under .рф", "xn--n1aahb.xn--p1ai", "сосо.рф", "сосо.рф"},
      {"Cyrillic with letters Latin lacks under .com", "xn--e1afmkfd.com", "пример.com", "пример.com"},
      {"Latin-looking Cyrillic under .com", "xn--n1aahb.com", "xn--n1aahb.com", "xn--n1aahb.com"},
      {"Latin-looking Cyrillic with a palochka under .com", "xn--80ak6aa92e.com", "xn--80ak6aa92e.com",
       "xn--80ak6aa92e.com"},
      {"Latin and Cyrillic in one label", "xn--pypal-4ve.com", "xn--pypal-4ve.com", "xn--pypal-4ve.com"},
      {"Latin name, outside the code page", "xn--mnchen-3ya.de", "münchen.de", "xn--mnchen-3ya.de"},
      {"Cyrillic outside the code page", "xn--80adfqidycr.xn--80ao21a", "кодировка.қаз",
       "xn--80adfqidycr.xn--80ao21a"},
      {"another script in one label", "xn--e1afmkfd.xn--qxam", "xn--e1afmkfd.xn--qxam", "xn--e1afmkfd.xn--qxam"},
      {"Han", "xn--fsqu00a.com", "xn--fsqu00a.com", "xn--fsqu00a.com"},
      {"not punycode at all", "wiki.example", "wiki.example", "wiki.example"},
      {"no valid punycode", "xn--.com", "xn--.com", "xn--.com"},
      {"address of the machine", "127.0.0.1", "127.0.0.1", "127.0.0.1"},
  };
  for (const HostCase& c : cases) {
    EXPECT_EQ(ShownHost(c.host, Unicode), c.unicode) << c.what;
    EXPECT_EQ(ShownHost(c.host, CodePage), c.code_page) << c.what;
  }
  // A host the engine could not have named, with a NUL inside or letters
  // outside ASCII, is not read past them.
  for (const std::string host : {std::string("xn--e1afmkfd\0.com", 17), std::string("xn--e1afmkfd.сom")})
    EXPECT_EQ(ShownHost(host, Unicode), host);
  // Within a whole address, with its user, port and path.
  EXPECT_EQ(ShownAddress("https://user@xn--e1afmkfd.xn--p1ai:8443/%D0%B0?x=%D0%B1", CodePage),
            "https://user@пример.рф:8443/а?x=б");
  EXPECT_EQ(ShownAddress("http://xn--n1aahb.com/%D0%B0", CodePage), "http://xn--n1aahb.com/а");
}

TEST(AddressDisplayTest, AnAddressOfEightMegabytesIsReadInOnePass) {
  // Escapes that each begin a sequence which fails late, the worst for a
  // decoder that would look again from every byte, and readable ones.
  const std::size_t repeats = (std::size_t(8) << 20) / 12;
  std::string failing, readable, expected;
  for (std::size_t i = 0; i < repeats; ++i) failing += "%E0%A0%E0%A0";
  for (std::size_t i = 0; i < repeats; ++i) readable += "%D0%9F%D0%B0";
  for (std::size_t i = 0; i < repeats; ++i) expected += "Па";
  EXPECT_EQ(ShownAddress("http://h.example/" + failing, Unicode), "http://h.example/" + failing);
  EXPECT_EQ(ShownAddress("http://h.example/" + readable, CodePage), "http://h.example/" + expected);
  // A host of megabytes is no host: as it is.
  const std::string long_host = "xn--" + std::string(std::size_t(8) << 20, 'a');
  EXPECT_EQ(ShownHost(long_host, Unicode), long_host);
}

}  // namespace
