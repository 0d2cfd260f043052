#include "browser/WebUnit.h"

#include "app/RandomGenerator.h"

using namespace platform;

TWebMain* WebMain = nullptr;

TWebMain::TWebMain()
    : Form("WebMain"),
      File1("File1", "&Файл"_a),
      New1("New1", "&Новое окно"_a, 11),
      Open1("Open1", "&Открыть..."_a, 12),
      N1("N1", "-"),
      Exit1("Exit1", "&Выход"_a, 10),
      Go1("Go1", "П&ереход"_a),
      Home1("Home1", "&Домашняя страница"_a, 3),
      N4("N4", "-"),
      Back1("Back1", "&Назад"_a, 5),
      Dir1("Dir1", "&Вперед"_a, 6),
      N6("N6", "-"),
      Start1("Start1", "&Старт!"_a, 0),
      Stop1("Stop1", "С&топ"_a, 1),
      Reload1("Reload1", "&Обновить"_a, 2),
      Help1("Help1", "&Помощь"_a),
      Contents1("Contents1", "&Содержание"_a, 9),
      Auto1("Auto1", "&Авторская поддержка..."_a, 7),
      N2("N2", "&Реплика дня..."_a, 4),
      N3("N3", "-"),
      About1("About1", "&О программе..."_a, 8) {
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
  Animate1.SetClip("findcomp.xpm");
  Panel1.Put(ComboBox, {48, 0, 457, 21});
  ComboBox.SetItemHeight(13);
  ComboBox.SetDropDownCount(8);

  struct ButtonRow {
    FlatButton& button;
    const char* glyph;
    AnsiString caption;
    Bounds bounds;
  };
  const ButtonRow buttons[] = {
      {GoButton, "go.xpm", "Старт!"_a, {504, 0, 81, 22}},
      {BackButton, "back.xpm", "Назад"_a, {48, 24, 65, 22}},
      {DirButton, "forward.xpm", "Вперед"_a, {120, 24, 65, 22}},
      {StopButton, "stop.xpm", "Стоп"_a, {192, 24, 81, 22}},
      {ReloadButton, "reload.xpm", "Обновить"_a, {280, 24, 81, 22}},
      {HomeButton, "home.xpm", "Домой"_a, {368, 24, 81, 22}},
      {OpenButton, "open.xpm", "Открыть"_a, {456, 24, 81, 22}},
  };
  for (const ButtonRow& row : buttons) {
    Panel1.Put(row.button, row.bounds);
    row.button.SetCaption(row.caption);
    row.button.SetGlyph(row.glyph);
  }

  DockBottom(StatusBar, 19);
  Fill(WebBrowser);

  OpenDialog.SetFilter("HTML файлы (*.htm;*.html)|*.htm;*.html|Все файлы (*.*)|*.*"_a);
  OpenDialog.SetFilterIndex(1);
  OpenDialog.SetResizable(true);
}

void TWebMain::BuildMenu() {
  for (const char* picture :
       {"menu-go.xpm", "menu-stop.xpm", "menu-reload.xpm", "menu-home.xpm", "menu-book.xpm", "menu-back.xpm",
        "menu-forward.xpm", "menu-handshake.xpm", "menu-about.xpm", "menu-contents.xpm", "menu-exit.xpm",
        "menu-new.xpm", "menu-open.xpm"})
    ImageList.Add(picture);

  for (MenuItem* item : {&New1, &Open1, &N1, &Exit1}) File1.Add(*item);
  for (MenuItem* item : {&Home1, &N4, &Back1, &Dir1, &N6, &Start1, &Stop1, &Reload1}) Go1.Add(*item);
  for (MenuItem* item : {&Contents1, &Auto1, &N2, &N3, &About1}) Help1.Add(*item);
  for (MenuItem* item : {&File1, &Go1, &Help1}) MainMenu.Add(*item);
  MainMenu.SetImages(ImageList);
  SetMenu(MainMenu);
}

void TWebMain::BindHandlers() {
  OnCreate = [this](Object& sender) { FormCreate(sender); };
  OnShow = [this](Object& sender) { FormShow(sender); };

  ComboBox.OnKeyPress = [this](Object& sender, char& key) { ComboBoxKeyPress(sender, key); };
  ComboBox.OnClick = [this](Object& sender) { ComboBoxClick(sender); };

  // A toolbar button and the menu item that do the same share one handler.
  auto bind = [this](void (TWebMain::*handler)(Object&)) {
    return [this, handler](Object& sender) { (this->*handler)(sender); };
  };
  GoButton.OnClick = Start1.OnClick = bind(&TWebMain::GoButtonClick);
  BackButton.OnClick = Back1.OnClick = bind(&TWebMain::BackButtonClick);
  DirButton.OnClick = Dir1.OnClick = bind(&TWebMain::DirButtonClick);
  StopButton.OnClick = Stop1.OnClick = bind(&TWebMain::StopButtonClick);
  ReloadButton.OnClick = Reload1.OnClick = bind(&TWebMain::ReloadButtonClick);
  HomeButton.OnClick = Home1.OnClick = bind(&TWebMain::HomeButtonClick);
  OpenButton.OnClick = Open1.OnClick = bind(&TWebMain::Open1Click);
  Exit1.OnClick = bind(&TWebMain::Exit1Click);
  New1.OnClick = bind(&TWebMain::New1Click);
  Auto1.OnClick = bind(&TWebMain::Auto1Click);
  Contents1.OnClick = bind(&TWebMain::Contents1Click);
  N2.OnClick = bind(&TWebMain::N2Click);
  About1.OnClick = bind(&TWebMain::About1Click);

  WebBrowser.OnBeforeNavigate = [this](Object& sender, const WideString& URL) {
    WebBrowserBeforeNavigate(sender, URL);
  };
  WebBrowser.OnDownloadBegin = bind(&TWebMain::WebBrowserDownloadBegin);
  WebBrowser.OnDownloadComplete = bind(&TWebMain::WebBrowserDownloadComplete);
  WebBrowser.OnFileDownload = [this](Object& sender, const FileDownload& download) {
    WebBrowserFileDownload(sender, download);
  };
}

void TWebMain::FormCreate(Object&) {
  app::Random().Seed(app::MillisecondsSinceUtcMidnight());
}

void TWebMain::SetStatusText(const AnsiString& text) { StatusBar.SetSimpleText(text); }

void TWebMain::StartAnimation() { Animate1.Start(1, 8); }

void TWebMain::StopAnimation() { Animate1.Stop(); }
