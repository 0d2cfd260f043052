// The texts of the two error boxes, for any message, kind and module name.
#include <cstddef>
#include <cstdint>
#include <string>

#include "Check.h"
#include "app/ErrorText.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::string_view input(reinterpret_cast<const char*>(data), size);

  // The standard box: the message, and a full stop after a final byte above
  // '.' (compared unsigned, so Cyrillic letters count).
  platform::AnsiString shown = app::ErrorBoxText(input);
  bool wants_stop = !input.empty() && static_cast<unsigned char>(input.back()) > '.';
  FUZZ_CHECK(shown.size() == input.size() + (wants_stop ? 1 : 0));
  FUZZ_CHECK(std::string_view(shown).substr(0, input.size()) == input);
  if (wants_stop) FUZZ_CHECK(shown.back() == '.');
  // Once is enough: the text never ends in a byte above '.' afterwards.
  FUZZ_CHECK(app::ErrorBoxText(shown) == shown);

  // The start-up failure box: kind, module and message cut from the input.
  std::uintptr_t offset = 0;
  for (std::size_t i = 0; i < size && i < sizeof offset; ++i) offset = (offset << 8) | data[i];
  std::size_t first = size / 3, second = 2 * size / 3;
  std::string_view kind = input.substr(0, first);
  std::string_view module = input.substr(first, second - first);
  std::string_view message = input.substr(second);
  platform::AnsiString text = app::StartupFailureText(kind, module, offset, message);
  std::size_t slash = module.find_last_of('/');
  std::string_view file = slash == std::string_view::npos ? module : module.substr(slash + 1);
  std::string head = "Exception " + std::string(kind) + " in module " + std::string(file) + " at ";
  FUZZ_CHECK(text.compare(0, head.size(), head) == 0);
  std::string_view address = std::string_view(text).substr(head.size(), 8);
  FUZZ_CHECK(address.size() == 8);
  for (char digit : address) FUZZ_CHECK((digit >= '0' && digit <= '9') || (digit >= 'A' && digit <= 'F'));
  FUZZ_CHECK(std::stoul(std::string(address), nullptr, 16) == (offset & 0xFFFFFFFFu));
  std::string_view rest = std::string_view(text).substr(head.size() + 8);
  FUZZ_CHECK(rest.substr(0, 2) == ".\n");
  rest.remove_prefix(2);
  bool wants_full_stop = !message.empty() && message.back() != '.';
  FUZZ_CHECK(rest.size() == message.size() + (wants_full_stop ? 1 : 0));
  FUZZ_CHECK(rest.substr(0, message.size()) == message);
  return 0;
}
