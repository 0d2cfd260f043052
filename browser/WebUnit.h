// The main window: toolbar, address box, page area, status line and menus.
#pragma once

#include <functional>

#include "platform/animation.h"
#include "platform/combo_box.h"
#include "platform/flat_button.h"
#include "platform/form.h"
#include "platform/menu.h"
#include "platform/dialogs/open_dialog.h"
#include "platform/panel.h"
#include "platform/status_bar.h"
#include "platform/web_browser.h"

class TWebMain : public platform::Form {
 public:
  TWebMain();

  // Controls, top to bottom.
  platform::Panel Panel1{"Panel1"};
  platform::Animation Animate1{"Animate1"};
  platform::ComboBox ComboBox{"ComboBox"};
  platform::FlatButton GoButton{"GoButton"};
  platform::FlatButton BackButton{"BackButton"};
  platform::FlatButton DirButton{"DirButton"};
  platform::FlatButton StopButton{"StopButton"};
  platform::FlatButton ReloadButton{"ReloadButton"};
  platform::FlatButton HomeButton{"HomeButton"};
  platform::FlatButton OpenButton{"OpenButton"};
  platform::TWebBrowser WebBrowser{"WebBrowser"};
  platform::StatusBar StatusBar{"StatusBar"};

  // Menu images and the main menu, in menu order. The constructor gives the
  // items their captions, BuildMenu's table their places, pictures and
  // handlers.
  platform::ImageList ImageList{"ImageList", 16, 16};
  platform::MainMenu MainMenu{"MainMenu"};
  platform::MenuItem File1;
  platform::MenuItem New1;
  platform::MenuItem Open1;
  platform::MenuItem N1;
  platform::MenuItem Exit1;
  platform::MenuItem Go1;
  platform::MenuItem Home1;
  platform::MenuItem N4;
  platform::MenuItem Back1;
  platform::MenuItem Dir1;
  platform::MenuItem N6;
  platform::MenuItem Start1;
  platform::MenuItem Stop1;
  platform::MenuItem Reload1;
  platform::MenuItem Help1;
  platform::MenuItem Contents1;
  platform::MenuItem Auto1;
  platform::MenuItem N2;
  platform::MenuItem N3;
  platform::MenuItem About1;

  platform::OpenDialog OpenDialog{"OpenDialog"};

  // Shared operations of the commands and the browser events.
  void SetStatusText(const platform::AnsiString& text);
  void StartAnimation();
  void StopAnimation();

  // Start-up.
  void FormCreate(platform::Object& sender);
  void FormShow(platform::Object& sender);

  // The address box.
  void ComboBoxKeyPress(platform::Object& sender, char& key);
  void ComboBoxClick(platform::Object& sender);

  // The menu's commands, in menu order; the toolbar's buttons share them.
  // File.
  void New1Click(platform::Object& sender);
  void Open1Click(platform::Object& sender);
  void Exit1Click(platform::Object& sender);
  // Go.
  void HomeButtonClick(platform::Object& sender);
  void BackButtonClick(platform::Object& sender);
  void DirButtonClick(platform::Object& sender);
  void GoButtonClick(platform::Object& sender);
  void StopButtonClick(platform::Object& sender);
  void ReloadButtonClick(platform::Object& sender);
  // Help.
  void Contents1Click(platform::Object& sender);
  void Auto1Click(platform::Object& sender);
  void N2Click(platform::Object& sender);
  void About1Click(platform::Object& sender);

  // Browser events.
  void WebBrowserBeforeNavigate(platform::Object& sender, const platform::WideString& URL);
  void WebBrowserDownloadBegin(platform::Object& sender);
  void WebBrowserDownloadComplete(platform::Object& sender);
  void WebBrowserFileDownload(platform::Object& sender, const platform::FileDownload& download);

 private:
  using Handler = void (TWebMain::*)(platform::Object& sender);
  // The handler as an event of a control or menu item.
  std::function<void(platform::Object&)> Bind(Handler handler);
  void BuildLayout();
  void BuildMenu();
  void BindHandlers();
};

extern TWebMain* WebMain;
