// The engine's own texts that a page shows, in Russian: the form check's
// messages (in the bubble by a field, and the page's validationMessage) and
// the file field's labels. The engine's Russian catalogue leaves them in
// English; the program's module points the engine at a copy with them, in
// every web process, the sandboxed ones included.
#include <glib.h>
#include <libintl.h>

#include <clocale>
#include <cstdlib>
#include <string>

#include "browser/WebUnit.h"
#include "platform/testing.h"
#include "support/PageScript.h"
#include "support/Program.h"

using namespace platform;
using testing_support::EvaluateInPage;
using testing_support::ProgramTest;

namespace {

const std::string Form =
    "<form>"
    "<input id=required required>"
    "<input id=box type=checkbox required>"
    "<select id=list required><option value=''>—</option><option>один</option></select>"
    "<input id=mail type=email value='not an address'>"
    "<input id=web type=url value='not an address'>"
    "<input id=digits pattern='[0-9]+' value='abc'>"
    "<input id=low type=number min=5 value=1>"
    "<input id=high type=number max=5 value=9>"
    "<input id=step type=number min=0 step=2 value=3>"
    "</form>";

struct Message {
  const char* field;
  const char* text;
};

const Message Messages[] = {
    {"required", "Заполните это поле"},
    {"box", "Отметьте этот флажок"},
    {"list", "Выберите пункт списка"},
    {"mail", "Введите адрес электронной почты"},
    {"web", "Введите веб-адрес"},
    {"digits", "Введите значение в нужном формате"},
    {"low", "Значение должно быть не меньше 5"},
    {"high", "Значение должно быть не больше 5"},
    {"step", "Введите допустимое значение"},
};

class EngineTextsTest : public ProgramTest {
 protected:
  void SetUp() override {
    ProgramTest::SetUp();
    server_.AddHtml("/form", "Form", Form);
    WriteRemarkFile("remark\r\n");
  }
};

TEST_F(EngineTextsTest, TheFormChecksMessagesAreInRussian) {
  StartProgramAndSettle();
  LoadAndWait(server_.Url("/form"));
  for (const Message& message : Messages) {
    SCOPED_TRACE(message.field);
    const std::string script = std::string("document.getElementById('") + message.field + "').validationMessage";
    EXPECT_EQ(EvaluateInPage(Main().WebBrowser, script.c_str()), message.text);
  }
}

// The copy keeps the engine's own translations and adds the program's where
// the engine has none, as the web process reads it.
TEST(EngineTextCatalogueTest, KeepsTheEnginesTranslationsAndAddsTheMissingOnes) {
  const std::string folder = std::string(TRUNDEL_ENGINE_TEXTS_LOCALE);
  ASSERT_TRUE(g_file_test((folder + "/ru/LC_MESSAGES/" TRUNDEL_ENGINE_TEXT_DOMAIN ".mo").c_str(), G_FILE_TEST_IS_REGULAR));
  const char* saved_language = std::getenv("LANGUAGE");
  const std::string language = saved_language ? saved_language : "";
  const std::string saved_messages = std::setlocale(LC_MESSAGES, nullptr);
  setenv("LANGUAGE", "ru", 1);
  std::setlocale(LC_MESSAGES, "C.UTF-8");
  bindtextdomain(TRUNDEL_ENGINE_TEXT_DOMAIN, folder.c_str());
  bind_textdomain_codeset(TRUNDEL_ENGINE_TEXT_DOMAIN, "UTF-8");
  struct Case {
    const char* english;
    const char* russian;
  };
  const Case cases[] = {
      {"Submit", "Отправить"},              // the engine's own
      {"Choose File", "Выбрать файл"},      // the engine's own
      {"Choose Files", "Выбрать файлы"},    // the program's
      {"no file selected", "файл не выбран"},
      {"%d files", "файлов: %d"},
      {"Use at least %d characters", "Наименьшее число символов: %d"},
  };
  for (const Case& c : cases) EXPECT_STREQ(dgettext(TRUNDEL_ENGINE_TEXT_DOMAIN, c.english), c.russian) << c.english;
  std::setlocale(LC_MESSAGES, saved_messages.c_str());
  if (saved_language) setenv("LANGUAGE", language.c_str(), 1);
  else unsetenv("LANGUAGE");
}

}  // namespace
