#include "dialogs/RepUnit.h"

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "app/RandomGenerator.h"
#include "dialogs/RemarkList.h"
#include "platform/errors.h"

using namespace platform;

TRepBox* RepBox = nullptr;

namespace {

constexpr char RemarkFileName[] = "Repl.dat";

// The whole file in one piece, from the current directory.
std::string ReadRemarkFile() {
  std::error_code ignored;
  std::ifstream file;
  if (!std::filesystem::is_directory(RemarkFileName, ignored)) file.open(RemarkFileName, std::ios::binary);
  std::string bytes;
  if (file.is_open()) {
    // Read in blocks: stream iterators, a byte at a time, take five times as
    // long over a file of 100,000 remarks.
    char block[65536];
    while (file.read(block, sizeof block) || file.gcount() > 0) bytes.append(block, std::size_t(file.gcount()));
  }
  if (!file.is_open() || file.bad()) throw EFileOpenError("Cannot open file "_a + RemarkFileName);
  return bytes;
}

}  // namespace

TRepBox::TRepBox() : Form("RepBox") {
  SetCaption("Реплика дня"_a);
  SetBorderStyle(BorderStyle::Dialog);
  SetClientSize(249, 120);
  SetDesignedPosition(287, 184);
  EnableScaling();

  Put(BitBtn1, {8, 88, 233, 25});
  BitBtn1.SetCaption("Следующая"_a);
  BitBtn1.SetGlyph("book.xpm");
  Put(RepMemo, {8, 8, 233, 65});
  RepMemo.SetBorder(MemoBorder::None);
  RepMemo.SetColour(MemoColour::Menu);
  RepMemo.SetReadOnly(true);
  RepMemo.SetWordWrap(true);
  // First in the tab order: the button has the focus when the dialog shows.
  BitBtn1.SetFocus();

  OnCreate = [this](Object& sender) { FormCreate(sender); };
  BitBtn1.OnClick = [this](Object& sender) { BitBtn1Click(sender); };
}

void TRepBox::FormCreate(Object&) {
  ListBox1.Clear();
  for (AnsiString& remark : dialogs::ParseRemarkList(ReadRemarkFile())) ListBox1.Add(std::move(remark));
  std::uint32_t index = app::Random().Draw(static_cast<std::uint32_t>(ListBox1.Count()));
  RepMemo.SetLine(0, ListBox1[index]);
}

void TRepBox::BitBtn1Click(Object&) {
  RepMemo.Clear();
  std::uint32_t index = app::Random().Draw(static_cast<std::uint32_t>(ListBox1.Count()));
  RepMemo.SetLine(0, ListBox1[index]);
}
