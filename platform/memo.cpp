#include "platform/memo.h"

#include <gtk/gtk.h>

#include <string>

#include "platform/errors.h"
#include "platform/internal/widget.h"

namespace platform {
namespace {

GtkTextBuffer* BufferOf(GtkWidget* view) { return gtk_text_view_get_buffer(GTK_TEXT_VIEW(view)); }

std::string BufferText(GtkWidget* view) {
  GtkTextIter start, end;
  gtk_text_buffer_get_bounds(BufferOf(view), &start, &end);
  gchar* text = gtk_text_buffer_get_text(BufferOf(view), &start, &end, TRUE);
  std::string result = text;
  g_free(text);
  return result;
}

// Program text with any of CR LF, CR or LF as line ends, as the toolkit's
// UTF-8 text with LF.
std::string ToBufferText(const AnsiString& text) {
  std::string lf;
  lf.reserve(text.size());
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '\r') {
      lf += '\n';
      if (i + 1 < text.size() && text[i + 1] == '\n') ++i;
    } else {
      lf += text[i];
    }
  }
  return AnsiToUtf8(lf);
}

const char* ColourClass(MemoColour colour) {
  switch (colour) {
    case MemoColour::InfoBackground: return "info-background";
    case MemoColour::Menu: return "menu-colour";
    case MemoColour::Window: break;
  }
  return "window-colour";
}

}  // namespace

Memo::Memo(std::string_view name)
    : Control(name, gtk_scrolled_window_new(nullptr, nullptr)), view_(gtk_text_view_new()) {
  GtkWidget* frame = WidgetOf(*this);
  // External: no scroll bars, and the box keeps its size whatever the text;
  // the view still scrolls to the caret.
  gtk_scrolled_window_set_policy(GTK_SCROLLED_WINDOW(frame), GTK_POLICY_EXTERNAL, GTK_POLICY_EXTERNAL);
  gtk_scrolled_window_set_overlay_scrolling(GTK_SCROLLED_WINDOW(frame), FALSE);
  gtk_style_context_add_class(gtk_widget_get_style_context(frame), "trundel-memo");
  gtk_style_context_add_class(gtk_widget_get_style_context(view_), "trundel-memo");
  gtk_widget_set_name(view_, (Name() + "Text").c_str());
  gtk_text_view_set_left_margin(GTK_TEXT_VIEW(view_), 1);
  gtk_text_view_set_right_margin(GTK_TEXT_VIEW(view_), 1);
  gtk_container_add(GTK_CONTAINER(frame), view_);
  gtk_widget_show(view_);
  SetColour(MemoColour::Window);
}

void Memo::SetBorder(MemoBorder border) {
  border_ = border;
  gtk_scrolled_window_set_shadow_type(GTK_SCROLLED_WINDOW(WidgetOf(*this)),
                                      border == MemoBorder::Single ? GTK_SHADOW_IN : GTK_SHADOW_NONE);
}

void Memo::SetColour(MemoColour colour) {
  GtkStyleContext* style = gtk_widget_get_style_context(view_);
  gtk_style_context_remove_class(style, ColourClass(colour_));
  colour_ = colour;
  gtk_style_context_add_class(style, ColourClass(colour_));
}

void Memo::SetReadOnly(bool read_only) {
  gtk_text_view_set_editable(GTK_TEXT_VIEW(view_), !read_only);
}

bool Memo::ReadOnly() const { return !gtk_text_view_get_editable(GTK_TEXT_VIEW(view_)); }

void Memo::SetWordWrap(bool word_wrap) {
  gtk_text_view_set_wrap_mode(GTK_TEXT_VIEW(view_), word_wrap ? GTK_WRAP_WORD_CHAR : GTK_WRAP_NONE);
}

bool Memo::WordWrap() const { return gtk_text_view_get_wrap_mode(GTK_TEXT_VIEW(view_)) != GTK_WRAP_NONE; }

std::vector<AnsiString> Memo::Lines() const {
  AnsiString text = Utf8ToAnsi(BufferText(view_));
  std::vector<AnsiString> lines;
  std::size_t start = 0;
  while (start < text.size()) {
    std::size_t end = text.find('\n', start);
    if (end == AnsiString::npos) end = text.size();
    lines.push_back(text.substr(start, end - start));
    start = end + 1;
  }
  return lines;
}

void Memo::SetLines(const std::vector<AnsiString>& lines) {
  AnsiString text;
  for (std::size_t i = 0; i < lines.size(); ++i) {
    if (i > 0) text += '\n';
    text += lines[i];
  }
  SetText(text);
}

std::size_t Memo::LineCount() const { return Lines().size(); }

void Memo::SetLine(std::size_t index, const AnsiString& text) {
  std::vector<AnsiString> lines = Lines();
  if (index > lines.size()) throw EListError(ListIndexMessage(index));
  if (index == lines.size()) lines.push_back(text);
  else lines[index] = text;
  SetLines(lines);
}

void Memo::Clear() { gtk_text_buffer_set_text(BufferOf(view_), "", 0); }

AnsiString Memo::Text() const {
  AnsiString text = Utf8ToAnsi(BufferText(view_)), crlf;
  for (char c : text) {
    if (c == '\n') crlf += '\r';
    crlf += c;
  }
  return crlf;
}

void Memo::SetText(const AnsiString& text) {
  std::string utf8 = ToBufferText(text);
  gtk_text_buffer_set_text(BufferOf(view_), utf8.c_str(), int(utf8.size()));
  // The caret starts at the beginning, as in a freshly filled text box.
  GtkTextIter start;
  gtk_text_buffer_get_start_iter(BufferOf(view_), &start);
  gtk_text_buffer_place_cursor(BufferOf(view_), &start);
}

AnsiString Memo::SelectedText() const {
  GtkTextIter start, end;
  if (!gtk_text_buffer_get_selection_bounds(BufferOf(view_), &start, &end)) return {};
  gchar* text = gtk_text_buffer_get_text(BufferOf(view_), &start, &end, TRUE);
  AnsiString result = Utf8ToAnsi(text);
  g_free(text);
  return result;
}

bool Memo::HasFocus() const { return gtk_widget_has_focus(view_); }
void Memo::SetFocus() { gtk_widget_grab_focus(view_); }

}  // namespace platform
