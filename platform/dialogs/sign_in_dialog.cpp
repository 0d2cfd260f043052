#include "platform/dialogs/sign_in_dialog.h"

#include <gtk/gtk.h>

#include <cstring>

#include "platform/control.h"
#include "platform/dispatch.h"
#include "platform/access/widget_access.h"
#include "platform/support/one_line_text.h"

namespace platform {
namespace {

SignInDialogSeam* sign_in_dialog_seam = nullptr;

// The realm and the host are the server's own text: one line of plain
// text each, the realm in quotes, cut short so that a site cannot fill the
// dialog with a message of its own nor push its warning out of sight. At 48
// characters a line, each takes two lines at most.
constexpr std::size_t RealmShownChars = 80;
constexpr std::size_t SiteShownChars = 80;

GtkWidget* TextLabel(const std::string& text, bool bold = false) {
  GtkWidget* label = gtk_label_new(text.c_str());
  gtk_label_set_xalign(GTK_LABEL(label), 0);
  gtk_label_set_line_wrap(GTK_LABEL(label), TRUE);
  gtk_label_set_max_width_chars(GTK_LABEL(label), 48);
  if (bold) {
    PangoAttrList* attributes = pango_attr_list_new();
    pango_attr_list_insert(attributes, pango_attr_weight_new(PANGO_WEIGHT_BOLD));
    gtk_label_set_attributes(GTK_LABEL(label), attributes);
    pango_attr_list_unref(attributes);
  }
  return label;
}

// The toolkit's dialog, modal to the program's window without a nested loop
// of its own: the engine's request waits for the answer, nothing else does.
class DialogQuestion : public SignInQuestion {
 public:
  DialogQuestion(const SignInRequest& request, SignInAnswer answer, const Control& near) : answer_(std::move(answer)) {
    GtkWidget* top = gtk_widget_get_toplevel(WidgetOf(near));
    GtkWindow* parent = GTK_IS_WINDOW(top) ? GTK_WINDOW(top) : nullptr;
    dialog_ = gtk_dialog_new_with_buttons("Вход", parent, GtkDialogFlags(GTK_DIALOG_MODAL | GTK_DIALOG_DESTROY_WITH_PARENT),
                                          "_Отмена",
                                          GTK_RESPONSE_CANCEL, "_Войти", GTK_RESPONSE_OK, nullptr);
    gtk_window_set_resizable(GTK_WINDOW(dialog_), FALSE);
    gtk_dialog_set_default_response(GTK_DIALOG(dialog_), GTK_RESPONSE_OK);
    Fill(request);
    g_signal_connect(dialog_, "response", G_CALLBACK(OnResponse), this);
    g_signal_connect(dialog_, "destroy", G_CALLBACK(OnDestroyed), this);
    gtk_widget_show_all(dialog_);
    // The name is asked for first, unless it is known already. Showing gave
    // the name's field the focus, and that selected its text: the selection
    // goes with the focus. (Set before the dialog shows, the focus would
    // not move on with Tab.)
    if (!request.user.empty()) {
      gtk_widget_grab_focus(password_);
      gtk_editable_select_region(GTK_EDITABLE(user_), 0, 0);
    }
  }
  ~DialogQuestion() override { Close(); }

 private:
  void Fill(const SignInRequest& request) {
    GtkWidget* grid = gtk_grid_new();
    gtk_container_set_border_width(GTK_CONTAINER(grid), 12);
    gtk_grid_set_row_spacing(GTK_GRID(grid), 8);
    gtk_grid_set_column_spacing(GTK_GRID(grid), 12);
    int row = 0;
    auto add_line = [&](GtkWidget* label) { gtk_grid_attach(GTK_GRID(grid), label, 0, row++, 2, 1); };
    add_line(TextLabel((request.proxy ? "Прокси-сервер " : "Сайт ") + internal::OneLineText(request.site, SiteShownChars) +
                       " просит войти.",
                       true));
    if (!request.realm.empty())
      add_line(TextLabel((request.proxy ? "Прокси-сервер сообщает: «" : "Сайт сообщает: «") + internal::OneLineText(request.realm, RealmShownChars) +
                         "»"));
    if (request.retry) add_line(TextLabel("Имя пользователя или пароль не подошли. Попробуйте ещё раз."));
    if (request.in_clear)
      add_line(TextLabel("Соединение не защищено: пароль будет передан по сети в открытом виде."));

    user_ = gtk_entry_new();
    gtk_entry_set_text(GTK_ENTRY(user_), request.user.c_str());
    password_ = gtk_entry_new();
    gtk_entry_set_visibility(GTK_ENTRY(password_), FALSE);
    gtk_entry_set_input_purpose(GTK_ENTRY(password_), GTK_INPUT_PURPOSE_PASSWORD);
    for (GtkWidget* entry : {user_, password_}) {
      gtk_entry_set_activates_default(GTK_ENTRY(entry), TRUE);
      gtk_entry_set_width_chars(GTK_ENTRY(entry), 28);
      gtk_widget_set_hexpand(entry, TRUE);
    }
    gtk_widget_set_name(user_, "SignInUser");
    gtk_widget_set_name(password_, "SignInPassword");
    for (auto [caption, entry] : {std::pair{"_Имя пользователя:", user_}, std::pair{"_Пароль:", password_}}) {
      GtkWidget* label = gtk_label_new_with_mnemonic(caption);
      gtk_label_set_xalign(GTK_LABEL(label), 0);
      gtk_label_set_mnemonic_widget(GTK_LABEL(label), entry);
      gtk_grid_attach(GTK_GRID(grid), label, 0, row, 1, 1);
      gtk_grid_attach(GTK_GRID(grid), entry, 1, row++, 1, 1);
    }
    gtk_container_add(GTK_CONTAINER(gtk_dialog_get_content_area(GTK_DIALOG(dialog_))), grid);
  }

  static void OnResponse(GtkDialog*, int response, gpointer data) {
    auto* self = static_cast<DialogQuestion*>(data);
    std::optional<SignInCredentials> credentials;
    if (response == GTK_RESPONSE_OK)
      credentials.emplace(gtk_entry_get_text(GTK_ENTRY(self->user_)), gtk_entry_get_text(GTK_ENTRY(self->password_)));
    // The answer may drop this question: nothing of it is touched after.
    SignInAnswer answer = std::move(self->answer_);
    self->Close();
    Guarded([&] {
      if (answer) answer(credentials);
    });
  }
  // Gone with its parent window: there is nobody left to answer.
  static void OnDestroyed(GtkWidget*, gpointer data) { static_cast<DialogQuestion*>(data)->dialog_ = nullptr; }

  void Close() {
    if (!dialog_) return;
    g_signal_handlers_disconnect_by_data(dialog_, this);
    // The entry's buffer is wiped as its text is deleted.
    gtk_entry_set_text(GTK_ENTRY(password_), "");
    gtk_widget_destroy(std::exchange(dialog_, nullptr));
  }

  GtkWidget* dialog_ = nullptr;
  GtkWidget* user_ = nullptr;
  GtkWidget* password_ = nullptr;
  SignInAnswer answer_;
};

}  // namespace

SignInCredentials::~SignInCredentials() { WipeSecret(password); }

void WipeSecret(std::string& secret) noexcept {
  if (secret.empty()) return;
  // Through a volatile pointer, so that the stores are not dropped as dead.
  volatile char* bytes = secret.data();
  for (std::size_t i = 0; i < secret.size(); ++i) bytes[i] = 0;
  secret.clear();
}

void SetSignInDialogSeam(SignInDialogSeam* seam) { sign_in_dialog_seam = seam; }

std::unique_ptr<SignInQuestion> AskToSignIn(const SignInRequest& request, SignInAnswer answer, const Control& near) {
  if (sign_in_dialog_seam) return sign_in_dialog_seam->Ask(request, std::move(answer));
  return std::make_unique<DialogQuestion>(request, std::move(answer), near);
}

}  // namespace platform
