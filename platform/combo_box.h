// An editable combo box with a drop-down list of texts.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/control.h"

namespace platform {

namespace internal {
struct ComboBoxAccess;
}  // namespace internal

class ComboBox : public Control {
 public:
  explicit ComboBox(std::string_view name);
  ~ComboBox() override;

  // The edit text. The box keeps it whole, as typed or set; one too long to
  // lay out is shown cut, with an ellipsis.
  AnsiString Text() const;  // through the code page
  void SetText(const AnsiString& text);
  // The same text unchanged, every character as the user typed or chose it:
  // what goes to the browser control.
  WideString TextAsTyped() const;
  void SetTextAsTyped(const WideString& text);

  // The drop-down list. Insert throws EListError "Unable to insert a line"
  // when the list cannot take another entry.
  std::size_t Count() const;
  AnsiString Item(std::size_t index) const;
  std::vector<AnsiString> Items() const;
  void Insert(std::size_t index, const AnsiString& text);
  // How many entries the open list shows at most, and the designed height of
  // one; more entries scroll.
  void SetDropDownCount(int count) { drop_down_count_ = count; }
  void SetItemHeight(int height) { item_height_ = height; }

  // What choosing entry `index` in the list does (mouse or arrow key): the
  // text becomes the entry, then OnClick runs.
  void Choose(std::size_t index);

  // Fired after the selection in the list has changed.
  std::function<void(Object& sender)> OnClick;
  // A typed character (Windows-1251; Enter is 13). Setting it to 0 swallows
  // the key.
  std::function<void(Object& sender, char& key)> OnKeyPress;

 private:
  // The edit field, the arrow and the open list; the layer's testing
  // interface reaches them through the access struct.
  friend struct internal::ComboBoxAccess;
  struct Parts;

  bool DeliverKey(char key);  // true when the key was swallowed
  void ChooseFromList(int index);
  void TakeTypedText();
  void ShowText();
  void DropDown();
  void CloseUp();
  bool DroppedDown() const;

  std::unique_ptr<Parts> parts_;
  std::string text_;         // the whole edit text, UTF-8
  bool setting_text_ = false;  // the entry changes because the program set it
  int item_index_ = -1;        // the chosen entry, or -1 once typed over
  int drop_down_count_ = 8;
  int item_height_ = 13;
};

}  // namespace platform
