/*
 * Puts a GTK text view inside a scrolled frame and translates between the program's ANSI text and
 * the toolkit's UTF-8. The widgets hold the state: the text, wrap mode and editability are read
 * back from them. Text set by SetText, SetLines or SetLine goes through ToBufferText, which
 * reduces line ends to LF; Lines and Text read the buffer through BufferText, and Text puts the CR
 * LF back.
 */
#include "platform/memo.h"

#include <gtk/gtk.h>

#include <string>

#include "platform/errors.h"
#include "platform/access/widget_access.h"

namespace platform {
namespace {

// The text view: the scrolled frame's one child, a scrollable of its own.
GtkWidget* ViewOf(const Memo& memo) { return gtk_bin_get_child(GTK_BIN(WidgetOf(memo))); }
GtkTextBuffer* BufferOf(const Memo& memo) { return gtk_text_view_get_buffer(GTK_TEXT_VIEW(ViewOf(memo))); }

std::string BufferText(const Memo& memo) {
  GtkTextIter start, end;
  gtk_text_buffer_get_bounds(BufferOf(memo), &start, &end);
  // The toolkit hands over a fresh copy, which g_autofree releases on return, after the
  // std::string result has been built from it.
  g_autofree gchar* text = gtk_text_buffer_get_text(BufferOf(memo), &start, &end, TRUE);
  return text;
}

// Program text with any of CR LF, CR or LF as line ends, as the toolkit's
// UTF-8 text with LF.
std::string ToBufferText(const AnsiString& text) {
  std::string lf;
  lf.reserve(text.size());
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '\r') {
      lf += '\n';
      // Skips the LF of a CR LF pair, so that the pair counts as one line end; CR CR still gives
      // two.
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
  // Window leaves the switch to end up here, so a class name comes back on every path.
  return "window-colour";
}

}  // namespace

Memo::Memo(std::string_view name) : Control(name, gtk_scrolled_window_new(nullptr, nullptr)) {
  GtkWidget* frame = WidgetOf(*this);
  GtkWidget* view = gtk_text_view_new();
  // External: no scroll bars, and the box keeps its size whatever the text;
  // the view still scrolls to the caret.
  gtk_scrolled_window_set_policy(GTK_SCROLLED_WINDOW(frame), GTK_POLICY_EXTERNAL, GTK_POLICY_EXTERNAL);
  gtk_scrolled_window_set_overlay_scrolling(GTK_SCROLLED_WINDOW(frame), FALSE);
  gtk_style_context_add_class(gtk_widget_get_style_context(frame), "trundel-memo");
  gtk_style_context_add_class(gtk_widget_get_style_context(view), "trundel-memo");
  gtk_widget_set_name(view, (Name() + "Text").c_str());
  gtk_text_view_set_left_margin(GTK_TEXT_VIEW(view), 1);
  gtk_text_view_set_right_margin(GTK_TEXT_VIEW(view), 1);
  gtk_container_add(GTK_CONTAINER(frame), view);
  gtk_widget_show(view);
  // Has to follow gtk_container_add: SetColour finds the view as the frame's child.
  SetColour(MemoColour::Window);
}

void Memo::SetBorder(MemoBorder border) {
  gtk_scrolled_window_set_shadow_type(GTK_SCROLLED_WINDOW(WidgetOf(*this)),
                                      border == MemoBorder::Single ? GTK_SHADOW_IN : GTK_SHADOW_NONE);
}

void Memo::SetColour(MemoColour colour) {
  // The style context is the one record of the colour: drop whichever the
  // box had before.
  GtkStyleContext* style = gtk_widget_get_style_context(ViewOf(*this));
  for (MemoColour other : {MemoColour::Window, MemoColour::InfoBackground, MemoColour::Menu})
    gtk_style_context_remove_class(style, ColourClass(other));
  gtk_style_context_add_class(style, ColourClass(colour));
}

void Memo::SetReadOnly(bool read_only) {
  gtk_text_view_set_editable(GTK_TEXT_VIEW(ViewOf(*this)), !read_only);
}

bool Memo::ReadOnly() const { return !gtk_text_view_get_editable(GTK_TEXT_VIEW(ViewOf(*this))); }

void Memo::SetWordWrap(bool word_wrap) {
  // With wrapping on, lines break between words, and inside a word only when it is too long for a
  // line by itself.
  gtk_text_view_set_wrap_mode(GTK_TEXT_VIEW(ViewOf(*this)), word_wrap ? GTK_WRAP_WORD_CHAR : GTK_WRAP_NONE);
}

bool Memo::WordWrap() const { return gtk_text_view_get_wrap_mode(GTK_TEXT_VIEW(ViewOf(*this))) != GTK_WRAP_NONE; }

std::vector<AnsiString> Memo::Lines() const {
  AnsiString text = Utf8ToAnsi(BufferText(*this));
  std::vector<AnsiString> lines;
  std::size_t start = 0;
  while (start < text.size()) {
    std::size_t end = text.find('\n', start);
    // The last line may have no line end and then runs to the end of the text. With "a", LF, LF,
    // "b", LF the loop yields "a", an empty line and "b"; start is then 5, the text's size, so the
    // final LF adds nothing.
    if (end == AnsiString::npos) end = text.size();
    lines.push_back(text.substr(start, end - start));
    start = end + 1;
  }
  return lines;
}

void Memo::SetLines(const std::vector<AnsiString>& lines) {
  AnsiString text;
  for (std::size_t i = 0; i < lines.size(); ++i) {
    // LF goes between the lines and not after the last: "a" and "b" become three characters.
    if (i > 0) text += '\n';
    text += lines[i];
  }
  SetText(text);
}

// Rebuilds the whole text through Lines and SetLines, so the caret returns to the beginning. With
// three lines, index 0 to 2 replaces, 3 appends and 4 throws, before anything has changed.
void Memo::SetLine(std::size_t index, const AnsiString& text) {
  std::vector<AnsiString> lines = Lines();
  if (index > lines.size()) throw EListError(ListIndexMessage(index));
  if (index == lines.size()) lines.push_back(text);
  else lines[index] = text;
  SetLines(lines);
}

void Memo::Clear() { gtk_text_buffer_set_text(BufferOf(*this), "", 0); }

AnsiString Memo::Text() const {
  AnsiString text = Utf8ToAnsi(BufferText(*this)), crlf;
  for (char c : text) {
    // Each LF gains a CR before it: "a", LF, "b" is returned as four characters.
    if (c == '\n') crlf += '\r';
    crlf += c;
  }
  return crlf;
}

void Memo::SetText(const AnsiString& text) {
  std::string utf8 = ToBufferText(text);
  // The length is in bytes of UTF-8, not characters, so it is taken from the converted string and
  // not from the ANSI one.
  gtk_text_buffer_set_text(BufferOf(*this), utf8.c_str(), int(utf8.size()));
  // The caret starts at the beginning, as in a freshly filled text box.
  GtkTextIter start;
  gtk_text_buffer_get_start_iter(BufferOf(*this), &start);
  gtk_text_buffer_place_cursor(BufferOf(*this), &start);
}

AnsiString Memo::SelectedText() const {
  GtkTextIter start, end;
  // False means that nothing is selected; the result is then an empty string.
  if (!gtk_text_buffer_get_selection_bounds(BufferOf(*this), &start, &end)) return {};
  g_autofree gchar* text = gtk_text_buffer_get_text(BufferOf(*this), &start, &end, TRUE);
  return Utf8ToAnsi(text);
}

bool Memo::HasFocus() const { return gtk_widget_has_focus(ViewOf(*this)); }
void Memo::SetFocus() { gtk_widget_grab_focus(ViewOf(*this)); }

}  // namespace platform
