// What the status line says about a file that a page sent to be saved.
#include <string>

#include "browser/WebUnit.h"

using namespace platform;

namespace {

// "45 %" when the size is known, else what has come so far.
AnsiString Amount(const FileDownload& download) {
  if (download.total > 0) return std::to_string(download.received * 100 / download.total) + " %";
  return std::to_string(download.received / 1024) + " КБ"_a;
}

}  // namespace

void TWebMain::WebBrowserFileDownload(Object&, const FileDownload& download) {
  AnsiString name = WideToAnsi(download.file_name);
  AnsiString named = name.empty() ? AnsiString() : " " + name;
  switch (download.state) {
    case FileDownload::State::Refused:
      SetStatusText("Сохранение файла отклонено"_a);
      break;
    case FileDownload::State::Saving:
      SetStatusText("Сохранение файла"_a + named + "..."_a);
      break;
    case FileDownload::State::Progress:
      SetStatusText("Сохранение файла"_a + named + ": "_a + Amount(download));
      break;
    case FileDownload::State::Saved:
      SetStatusText("Файл"_a + named + " сохранён"_a);
      break;
    case FileDownload::State::Cancelled:
      SetStatusText("Сохранение файла отменено"_a);
      break;
    case FileDownload::State::Stopped:
      SetStatusText("Сохранение файла"_a + named + " остановлено"_a);
      break;
    case FileDownload::State::Failed:
      SetStatusText("Не удалось сохранить файл"_a + named +
                    (download.disk_error ? ": ошибка записи на диск"_a : ": ошибка сети"_a));
      break;
  }
}
