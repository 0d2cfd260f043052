// An editable combo box with a drop-down list of texts.
#pragma once

#include <functional>
#include <vector>

#include "platform/control.h"

namespace platform {

class ComboBox : public Control {
 public:
  explicit ComboBox(std::string_view name);

  AnsiString Text() const;
  void SetText(const AnsiString& text);

  // The drop-down list. Insert throws EListError "Unable to insert a line"
  // when the list cannot take another entry.
  std::size_t Count() const;
  AnsiString Item(std::size_t index) const;
  std::vector<AnsiString> Items() const;
  void Insert(std::size_t index, const AnsiString& text);
  void SetDropDownCount(int count) { drop_down_count_ = count; }
  int DropDownCount() const noexcept { return drop_down_count_; }

  // What choosing entry `index` in the list does (mouse or arrow key): the
  // text becomes the entry, then OnClick runs.
  void Choose(std::size_t index);
  void DropDown();
  void CloseUp();
  bool DroppedDown() const;

  // Fired after the selection in the list has changed.
  std::function<void(Object& sender)> OnClick;
  // A typed character (Windows-1251; Enter is 13). Setting it to 0 swallows
  // the key.
  std::function<void(Object& sender, char& key)> OnKeyPress;

  // Layer-internal.
  _GtkWidget* Entry() const;
  bool DeliverKey(char key);  // true when the key was swallowed

 private:
  int drop_down_count_ = 8;
};

}  // namespace platform
