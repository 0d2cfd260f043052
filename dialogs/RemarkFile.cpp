#include "dialogs/RemarkFile.h"

#include "dialogs/RemarkList.h"
#include "platform/errors.h"
#include "platform/file.h"

using namespace platform;

namespace dialogs {

void LoadRemarkFile(StringList& list) {
  list.Clear();
  // The remarks go into the list as they are read, so that memory follows
  // what the list keeps, never the file's size: a NUL ends the reading, and
  // a file of line ends alone costs no more than its count.
  RemarkListParser parser([&](AnsiString remark) { list.Add(std::move(remark)); },
                          [&](std::size_t count) { list.AddEmpty(count); });
  if (!ReadRegularFile(RemarkFileName, [&](std::string_view block) { return parser.Feed(block); })) {
    list.Clear();
    throw EFileOpenError("Cannot open file "_a + RemarkFileName);
  }
  parser.Finish();
}

}  // namespace dialogs
