#include "platform/support/russian_messages.h"

#include <clocale>
#include <cstdlib>
#include <cstring>
#include <string>

namespace platform::internal {
namespace {

struct Category {
  int id;
  const char* variable;
};

constexpr Category Categories[] = {
    {LC_CTYPE, "LC_CTYPE"},       {LC_NUMERIC, "LC_NUMERIC"},   {LC_TIME, "LC_TIME"},
    {LC_COLLATE, "LC_COLLATE"},   {LC_MONETARY, "LC_MONETARY"}, {LC_MESSAGES, "LC_MESSAGES"},
    {LC_PAPER, "LC_PAPER"},       {LC_NAME, "LC_NAME"},         {LC_ADDRESS, "LC_ADDRESS"},
    {LC_TELEPHONE, "LC_TELEPHONE"}, {LC_MEASUREMENT, "LC_MEASUREMENT"},
    {LC_IDENTIFICATION, "LC_IDENTIFICATION"},
};

// Present on every Debian machine (libc-bin), and the same as C for numbers
// and dates.
constexpr const char* FallbackLocale = "C.UTF-8";

bool IsPlain(const char* locale) {
  return std::strcmp(locale, "C") == 0 || std::strcmp(locale, "POSIX") == 0;
}

// Whether the environment's value for the category names a locale this
// machine has that is fit for it.
bool Usable(const Category& category) {
  const char* result = std::setlocale(category.id, "");
  if (!result) return false;
  return category.id != LC_MESSAGES || !IsPlain(result);
}

}  // namespace

void UseRussianMessages() {
  ::setenv("LANGUAGE", "ru", 1);
  bool replace[std::size(Categories)] = {};
  bool any = false;
  for (std::size_t i = 0; i < std::size(Categories); ++i) {
    replace[i] = !Usable(Categories[i]);
    any = any || replace[i];
  }
  std::setlocale(LC_ALL, "C");
  if (!any) return;
  // LC_ALL overrides every category's own variable, so while it is set no
  // single category can be changed: its value moves to each category.
  if (const char* all = std::getenv("LC_ALL"); all && *all) {
    const std::string value = all;
    for (const Category& category : Categories) ::setenv(category.variable, value.c_str(), 1);
    ::unsetenv("LC_ALL");
  }
  for (std::size_t i = 0; i < std::size(Categories); ++i)
    if (replace[i]) ::setenv(Categories[i].variable, FallbackLocale, 1);
}

}  // namespace platform::internal
