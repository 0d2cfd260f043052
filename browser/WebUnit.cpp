#include "browser/WebUnit.h"

#include <algorithm>
#include <iterator>
#include <string_view>

#include "app/RandomGenerator.h"

using namespace platform;

// Null until StartUp passes it to CreateForm. ShellOpen names this window as the owner of every
// request.
TWebMain* WebMain = nullptr;

TWebMain::TWebMain()
    : Form("WebMain"),
      File1("File1", "&Файл"_a),
      New1("New1", "&Новое окно"_a),
      Open1("Open1", "&Открыть..."_a),
      N1("N1", "-"),
      Exit1("Exit1", "&Выход"_a),
      Go1("Go1", "П&ереход"_a),
      Home1("Home1", "&Домашняя страница"_a),
      N4("N4", "-"),
      Back1("Back1", "&Назад"_a),
      Dir1("Dir1", "&Вперед"_a),
      N6("N6", "-"),
      Start1("Start1", "&Старт!"_a),
      Stop1("Stop1", "С&топ"_a),
      Reload1("Reload1", "&Обновить"_a),
      Help1("Help1", "&Помощь"_a),
      Contents1("Contents1", "&Содержание"_a),
      Auto1("Auto1", "&Авторская поддержка..."_a),
      N2("N2", "&Реплика дня..."_a),
      N3("N3", "-"),
      About1("About1", "&О программе..."_a) {
  // The members all exist by now, so the three steps can hand out references to them and capture
  // this.
  BuildLayout();
  BuildMenu();
  BindHandlers();
}

void TWebMain::BuildLayout() {
  SetCaption("Vantrel Intranet Trundel"_a);
  SetBorderStyle(BorderStyle::Sizeable);
  SetClientSize(611, 395);
  EnableScaling();

  DockTop(Panel1, 49);
  Panel1.Put(Animate1, {0, 0, 41, 41});
  Animate1.SetClip("findcomp.png");
  Animate1.SetAccessibleName("Индикатор загрузки"_a);
  Panel1.Put(ComboBox, {48, 0, 457, 21});
  ComboBox.SetItemHeight(13);
  ComboBox.SetAccessibleName("Адрес"_a);
  ComboBox.SetDropDownCount(8);

  struct ButtonRow {
    FlatButton& button;
    const char* glyph;
    AnsiString caption;
    Bounds bounds;
  };
  // The first button ends the address box's row: its left edge at 504 lies one pixel inside the
  // box's right edge, 48 + 457 = 505. The others form a second row with gaps of 7 pixels, as from
  // 48 + 65 = 113 to 120.
  const ButtonRow buttons[] = {
      {GoButton, "go.png", "Старт!"_a, {504, 0, 81, 22}},
      {BackButton, "back.png", "Назад"_a, {48, 24, 65, 22}},
      {DirButton, "forward.png", "Вперед"_a, {120, 24, 65, 22}},
      {StopButton, "stop.png", "Стоп"_a, {192, 24, 81, 22}},
      {ReloadButton, "reload.png", "Обновить"_a, {280, 24, 81, 22}},
      {HomeButton, "home.png", "Домой"_a, {368, 24, 81, 22}},
      {OpenButton, "open.png", "Открыть"_a, {456, 24, 81, 22}},
  };
  for (const ButtonRow& row : buttons) {
    Panel1.Put(row.button, row.bounds);
    row.button.SetCaption(row.caption);
    row.button.SetGlyph(row.glyph);
  }

  DockBottom(StatusBar, 19);
  // The page gets what the docked bars leave: 395 - 49 - 19 = 327 pixels of height at the designed
  // size.
  Fill(WebBrowser);

  OpenDialog.SetFilter("HTML файлы (*.htm;*.html)|*.htm;*.html|Все файлы (*.*)|*.*"_a);
  OpenDialog.SetFilterIndex(1);
  OpenDialog.SetResizable(true);
}

void TWebMain::BuildMenu() {
  // The image list in its designed order: an item's picture is known by its
  // place in the list.
  const char* const pictures[] = {"menu-go.png",    "menu-stop.png",     "menu-reload.png",  "menu-home.png",
                                  "menu-book.png",  "menu-back.png",     "menu-forward.png", "menu-handshake.png",
                                  "menu-about.png", "menu-contents.png", "menu-exit.png",    "menu-new.png",
                                  "menu-open.png"};
  for (const char* picture : pictures) ImageList.Add(picture);

  // Every item in menu order: a top-level item has no parent, a separator no
  // picture and no handler. A toolbar button and the menu item that do the
  // same share one handler.
  struct MenuRow {
    MenuItem& item;
    // A pointer rather than a reference, so that null can mark a top-level item.
    MenuItem* parent;
    const char* picture;
    Handler handler;
  };
  const MenuRow rows[] = {
      {File1, nullptr, nullptr, nullptr},
      {New1, &File1, "menu-new.png", &TWebMain::New1Click},
      {Open1, &File1, "menu-open.png", &TWebMain::Open1Click},
      {N1, &File1, nullptr, nullptr},
      {Exit1, &File1, "menu-exit.png", &TWebMain::Exit1Click},
      {Go1, nullptr, nullptr, nullptr},
      {Home1, &Go1, "menu-home.png", &TWebMain::HomeButtonClick},
      {N4, &Go1, nullptr, nullptr},
      {Back1, &Go1, "menu-back.png", &TWebMain::BackButtonClick},
      {Dir1, &Go1, "menu-forward.png", &TWebMain::DirButtonClick},
      {N6, &Go1, nullptr, nullptr},
      {Start1, &Go1, "menu-go.png", &TWebMain::GoButtonClick},
      {Stop1, &Go1, "menu-stop.png", &TWebMain::StopButtonClick},
      {Reload1, &Go1, "menu-reload.png", &TWebMain::ReloadButtonClick},
      {Help1, nullptr, nullptr, nullptr},
      {Contents1, &Help1, "menu-contents.png", &TWebMain::Contents1Click},
      {Auto1, &Help1, "menu-handshake.png", &TWebMain::Auto1Click},
      {N2, &Help1, "menu-book.png", &TWebMain::N2Click},
      {N3, &Help1, nullptr, nullptr},
      {About1, &Help1, "menu-about.png", &TWebMain::About1Click},
  };
  // Items are added in table order, so moving a row moves its item within its menu.
  for (const MenuRow& row : rows) {
    if (row.parent)
      row.parent->Add(row.item);
    else
      MainMenu.Add(row.item);
    if (row.picture) {
      // Compared as string_view because == on two char pointers would compare addresses, not text.
      // The position found is the image index: "menu-new.png" gives 11. A row's picture must be
      // listed in pictures, since a name not found would give 13, one past the last place.
      auto place = std::ranges::find_if(pictures, [&](const char* p) { return std::string_view(p) == row.picture; });
      row.item.SetImageIndex(static_cast<int>(place - std::begin(pictures)));
    }
    if (row.handler) row.item.OnClick = Bind(row.handler);
  }
  MainMenu.SetImages(ImageList);
  SetMenu(MainMenu);
}

// Wraps a member function as an event for this window. The result holds a bare this, so it must
// not be called after the window is gone. The handler must not be null; BuildMenu tests for that
// before calling.
std::function<void(Object&)> TWebMain::Bind(Handler handler) {
  return [this, handler](Object& sender) { (this->*handler)(sender); };
}

void TWebMain::BindHandlers() {
  OnCreate = [this](Object& sender) { FormCreate(sender); };
  OnShow = [this](Object& sender) { FormShow(sender); };

  ComboBox.OnKeyPress = [this](Object& sender, char& key) { ComboBoxKeyPress(sender, key); };
  ComboBox.OnClick = [this](Object& sender) { ComboBoxClick(sender); };

  // The toolbar's buttons run the handlers of their menu items (BuildMenu).
  GoButton.OnClick = Bind(&TWebMain::GoButtonClick);
  BackButton.OnClick = Bind(&TWebMain::BackButtonClick);
  DirButton.OnClick = Bind(&TWebMain::DirButtonClick);
  StopButton.OnClick = Bind(&TWebMain::StopButtonClick);
  ReloadButton.OnClick = Bind(&TWebMain::ReloadButtonClick);
  HomeButton.OnClick = Bind(&TWebMain::HomeButtonClick);
  OpenButton.OnClick = Bind(&TWebMain::Open1Click);

  WebBrowser.OnBeforeNavigate = [this](Object& sender, const WideString& URL) {
    WebBrowserBeforeNavigate(sender, URL);
  };
  WebBrowser.OnDownloadBegin = Bind(&TWebMain::WebBrowserDownloadBegin);
  WebBrowser.OnDownloadComplete = Bind(&TWebMain::WebBrowserDownloadComplete);
  WebBrowser.OnFileDownload = [this](Object& sender, const FileDownload& download) {
    WebBrowserFileDownload(sender, download);
  };
  // The page's own Back and Forward keys and buttons are the toolbar's.
  WebBrowser.OnGoBackAsked = Bind(&TWebMain::BackButtonClick);
  WebBrowser.OnGoForwardAsked = Bind(&TWebMain::DirButtonClick);
}

// Has to run before RepBox draws its first remark, which is why StartUp creates this window first.
// Unseeded, the generator would start from 0 and repeat the same sequence in every run. One minute
// past midnight UTC gives the seed 60000.
void TWebMain::FormCreate(Object&) {
  app::Random().Seed(app::MillisecondsSinceUtcMidnight());
}

void TWebMain::SetStatusText(const AnsiString& text) { StatusBar.SetSimpleText(text); }

void TWebMain::StartAnimation() { Animate1.Start(1, 8); }

// Reached both from the Stop command and from the browser's download-complete event, whichever
// ends the loading.
void TWebMain::StopAnimation() { Animate1.Stop(); }
