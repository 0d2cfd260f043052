#include "platform/web/web_context_menu.h"

#include <vector>

#include "platform/support/gobject_ptr.h"

namespace platform::internal {

const char* ContextMenuLabel(WebKitContextMenuAction action) {
  switch (action) {
    // Here the link opens in this window: "Open link" does just that.
    case WEBKIT_CONTEXT_MENU_ACTION_OPEN_LINK: return "Открыть ссылку";
    case WEBKIT_CONTEXT_MENU_ACTION_COPY_LINK_TO_CLIPBOARD: return "Копировать адрес ссылки";
    // These downloads reach no navigation policy, but every download of the
    // engine passes the save question: the file goes only where the user says.
    case WEBKIT_CONTEXT_MENU_ACTION_DOWNLOAD_LINK_TO_DISK: return "Сохранить объект как…";
    case WEBKIT_CONTEXT_MENU_ACTION_DOWNLOAD_IMAGE_TO_DISK: return "Сохранить изображение как…";
    case WEBKIT_CONTEXT_MENU_ACTION_DOWNLOAD_VIDEO_TO_DISK: return "Сохранить видео как…";
    case WEBKIT_CONTEXT_MENU_ACTION_DOWNLOAD_AUDIO_TO_DISK: return "Сохранить звук как…";
    case WEBKIT_CONTEXT_MENU_ACTION_COPY_IMAGE_TO_CLIPBOARD: return "Копировать изображение";
    case WEBKIT_CONTEXT_MENU_ACTION_COPY_IMAGE_URL_TO_CLIPBOARD: return "Копировать адрес изображения";
    // As the program's own buttons say.
    case WEBKIT_CONTEXT_MENU_ACTION_GO_BACK: return "Назад";
    case WEBKIT_CONTEXT_MENU_ACTION_GO_FORWARD: return "Вперед";
    case WEBKIT_CONTEXT_MENU_ACTION_STOP: return "Стоп";
    case WEBKIT_CONTEXT_MENU_ACTION_RELOAD: return "Обновить";
    case WEBKIT_CONTEXT_MENU_ACTION_COPY: return "Копировать";
    case WEBKIT_CONTEXT_MENU_ACTION_CUT: return "Вырезать";
    case WEBKIT_CONTEXT_MENU_ACTION_PASTE: return "Вставить";
    case WEBKIT_CONTEXT_MENU_ACTION_PASTE_AS_PLAIN_TEXT: return "Вставить как простой текст";
    case WEBKIT_CONTEXT_MENU_ACTION_DELETE: return "Удалить";
    case WEBKIT_CONTEXT_MENU_ACTION_SELECT_ALL: return "Выделить всё";
    case WEBKIT_CONTEXT_MENU_ACTION_INSERT_EMOJI: return "Вставить эмодзи";
    case WEBKIT_CONTEXT_MENU_ACTION_NO_GUESSES_FOUND: return "Вариантов нет";
    case WEBKIT_CONTEXT_MENU_ACTION_IGNORE_SPELLING: return "Пропустить слово";
    case WEBKIT_CONTEXT_MENU_ACTION_IGNORE_GRAMMAR: return "Пропустить";
    case WEBKIT_CONTEXT_MENU_ACTION_BOLD: return "Полужирный";
    case WEBKIT_CONTEXT_MENU_ACTION_ITALIC: return "Курсив";
    case WEBKIT_CONTEXT_MENU_ACTION_UNDERLINE: return "Подчёркнутый";
    case WEBKIT_CONTEXT_MENU_ACTION_OUTLINE: return "Контур";
    case WEBKIT_CONTEXT_MENU_ACTION_COPY_VIDEO_LINK_TO_CLIPBOARD: return "Копировать адрес видео";
    case WEBKIT_CONTEXT_MENU_ACTION_COPY_AUDIO_LINK_TO_CLIPBOARD: return "Копировать адрес звука";
    case WEBKIT_CONTEXT_MENU_ACTION_TOGGLE_MEDIA_CONTROLS: return "Показывать элементы управления";
    case WEBKIT_CONTEXT_MENU_ACTION_TOGGLE_MEDIA_LOOP: return "Повторять";
    case WEBKIT_CONTEXT_MENU_ACTION_ENTER_VIDEO_FULLSCREEN: return "Во весь экран";
    case WEBKIT_CONTEXT_MENU_ACTION_MEDIA_PLAY: return "Воспроизвести";
    case WEBKIT_CONTEXT_MENU_ACTION_MEDIA_PAUSE: return "Приостановить";
    case WEBKIT_CONTEXT_MENU_ACTION_MEDIA_MUTE: return "Выключить звук";
    // A second window does not exist here; the engine's own item for it
    // reaches no policy of ours and would open nothing or a stray view.
    case WEBKIT_CONTEXT_MENU_ACTION_OPEN_LINK_IN_NEW_WINDOW:
    case WEBKIT_CONTEXT_MENU_ACTION_OPEN_IMAGE_IN_NEW_WINDOW:
    case WEBKIT_CONTEXT_MENU_ACTION_OPEN_FRAME_IN_NEW_WINDOW:
    case WEBKIT_CONTEXT_MENU_ACTION_OPEN_VIDEO_IN_NEW_WINDOW:
    case WEBKIT_CONTEXT_MENU_ACTION_OPEN_AUDIO_IN_NEW_WINDOW:
    // The word would go into a dictionary file on the user's disk.
    case WEBKIT_CONTEXT_MENU_ACTION_LEARN_SPELLING:
    case WEBKIT_CONTEXT_MENU_ACTION_INSPECT_ELEMENT:
    // Submenus whose items carry the toolkit's texts, which follow the
    // locale and which no stock action names.
    case WEBKIT_CONTEXT_MENU_ACTION_INPUT_METHODS:
    case WEBKIT_CONTEXT_MENU_ACTION_UNICODE:
    case WEBKIT_CONTEXT_MENU_ACTION_FONT_MENU:
    default: return nullptr;
  }
}

void EditContextMenu(WebKitContextMenu* menu) {
  // The new menu's items, in order; null stands for a separator.
  std::vector<GObjectPtr<WebKitContextMenuItem>> kept;
  bool separator_due = false;
  for (GList* link = webkit_context_menu_get_items(menu); link; link = link->next) {
    auto* item = static_cast<WebKitContextMenuItem*>(link->data);
    if (webkit_context_menu_item_is_separator(item)) {
      separator_due = !kept.empty();
      continue;
    }
    WebKitContextMenuAction action = webkit_context_menu_item_get_stock_action(item);
    GObjectPtr<WebKitContextMenuItem> replacement;
    // A spelling suggestion is labelled with the word itself.
    if (action == WEBKIT_CONTEXT_MENU_ACTION_SPELLING_GUESS) {
      replacement = GObjectPtr<WebKitContextMenuItem>::Retain(item);
    } else if (const char* label = ContextMenuLabel(action)) {
      replacement = GObjectPtr<WebKitContextMenuItem>::Retain(
          webkit_context_menu_item_new_from_stock_action_with_label(action, label));
    }
    if (!replacement) continue;
    if (separator_due) kept.emplace_back();
    separator_due = false;
    kept.push_back(std::move(replacement));
  }
  // The items kept as they were hold a reference of ours while the menu
  // drops its own.
  webkit_context_menu_remove_all(menu);
  for (const auto& item : kept)
    webkit_context_menu_append(menu, item ? item.get() : webkit_context_menu_item_new_separator());
}

}  // namespace platform::internal
