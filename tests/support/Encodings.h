// Text in the encodings a page may come in, and as a wrong reading shows it.
#pragma once

#include <glib.h>

#include <string>

namespace testing_support {

// UTF-8 text in another encoding.
inline std::string Encoded(const std::string& text, const char* encoding) {
  gsize size = 0;
  g_autofree char* converted = g_convert(text.c_str(), -1, encoding, "UTF-8", nullptr, &size, nullptr);
  return converted ? std::string(converted, size) : std::string();
}

// Bytes taken for characters of another encoding: what a wrong reading of
// `text` shows.
inline std::string Misread(const std::string& text, const char* as) {
  gsize size = 0;
  g_autofree char* converted = g_convert(text.c_str(), -1, "UTF-8", as, nullptr, &size, nullptr);
  return converted ? std::string(converted, size) : std::string();
}

}  // namespace testing_support
