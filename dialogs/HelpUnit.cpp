/*
 * Builds a form around a single read-only, word-wrapping memo and gives it its text once, in the
 * constructor, so no create handler or later loading is needed.
 */
#include "dialogs/HelpUnit.h"

#include "dialogs/HelpText.h"

using namespace platform;

THelpBox* HelpBox = nullptr;

THelpBox::THelpBox() : Form("HelpBox") {
  SetCaption("Справка"_a);
  SetBorderStyle(BorderStyle::Single);
  SetClientSize(227, 279);
  SetDesignedPosition(275, 132);
  EnableScaling();
  SetStayOnTop(true);

  Fill(HelpMemo);
  HelpMemo.SetBorder(MemoBorder::Single);
  HelpMemo.SetColour(MemoColour::InfoBackground);
  HelpMemo.SetReadOnly(true);
  HelpMemo.SetAccessibleName("Текст справки"_a);
  HelpMemo.SetWordWrap(true);
  HelpMemo.SetLines(dialogs::HelpText());
}
