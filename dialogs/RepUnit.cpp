/*
 * Shows a randomly drawn line of the remark file: the create handler loads the file into ListBox1
 * and draws the first, and each click draws again from that list without rereading the file.
 */
#include "dialogs/RepUnit.h"

#include "app/RandomGenerator.h"
#include "dialogs/RemarkFile.h"

using namespace platform;

TRepBox* RepBox = nullptr;

TRepBox::TRepBox() : Form("RepBox") {
  SetCaption("Реплика дня"_a);
  SetBorderStyle(BorderStyle::Dialog);
  SetClientSize(249, 120);
  SetDesignedPosition(287, 184);
  EnableScaling();

  Put(BitBtn1, {8, 88, 233, 25});
  BitBtn1.SetCaption("Следующая"_a);
  BitBtn1.SetGlyph("book.png");
  Put(RepMemo, {8, 8, 233, 65});
  RepMemo.SetBorder(MemoBorder::None);
  RepMemo.SetColour(MemoColour::Menu);
  RepMemo.SetReadOnly(true);
  RepMemo.SetAccessibleName("Реплика"_a);
  RepMemo.SetWordWrap(true);
  // First in the tab order: the button has the focus when the dialog shows.
  BitBtn1.SetFocus();

  OnCreate = [this](Object& sender) { FormCreate(sender); };
  BitBtn1.OnClick = [this](Object& sender) { BitBtn1Click(sender); };
}

void TRepBox::FormCreate(Object&) {
  // A file that cannot be opened throws here, so no draw is made from the emptied list.
  dialogs::LoadRemarkFile(ListBox1);
  std::uint32_t index = app::Random().Draw(static_cast<std::uint32_t>(ListBox1.Count()));
  RepMemo.SetLine(0, ListBox1[index]);
}

void TRepBox::BitBtn1Click(Object&) {
  RepMemo.Clear();
  // No earlier index is kept here to rule out the same remark twice running.
  std::uint32_t index = app::Random().Draw(static_cast<std::uint32_t>(ListBox1.Count()));
  RepMemo.SetLine(0, ListBox1[index]);
}
