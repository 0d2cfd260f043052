// An editable combo box with a drop-down list of texts.
#pragma once

#include <functional>
#include <vector>

#include "platform/control.h"

struct _GtkWidget;

namespace platform {

class ComboBox : public Control {
 public:
  explicit ComboBox(std::string_view name);
  ~ComboBox() override;

  // The edit text. The box keeps it whole, as typed or set; one too long to
  // lay out is shown cut, with an ellipsis.
  AnsiString Text() const;  // through the code page
  void SetText(const AnsiString& text);
  // Names the entry too, since the keyboard focus sits there.
  void SetAccessibleName(const AnsiString& name) override;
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
  int DropDownCount() const noexcept { return drop_down_count_; }
  void SetItemHeight(int height) { item_height_ = height; }
  int ItemHeight() const noexcept { return item_height_; }
  // The chosen entry, or -1 once the text has been typed over.
  int ItemIndex() const noexcept { return item_index_; }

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
  _GtkWidget* Entry() const noexcept { return entry_; }
  _GtkWidget* ArrowButton() const noexcept { return button_; }
  _GtkWidget* ListWindow() const noexcept { return popup_; }
  _GtkWidget* ListView() const noexcept { return list_; }
  bool DeliverKey(char key);  // true when the key was swallowed
  void ChooseFromList(int index);
  void TakeTypedText();

 private:
  void ShowText();

  _GtkWidget* entry_;
  _GtkWidget* button_;
  // The open list: a top-level window of its own, which owns the list view
  // and its entries.
  _GtkWidget* popup_;
  _GtkWidget* list_;
  std::string text_;         // the whole edit text, UTF-8
  bool setting_text_ = false;  // the entry changes because the program set it
  int item_index_ = -1;
  int drop_down_count_ = 8;
  int item_height_ = 13;
};

}  // namespace platform
