#include "dialogs/HelpText.h"

#include "Settings.h"

using namespace platform;

namespace dialogs {

std::vector<AnsiString> HelpText() {
  // The blanks at the ends of lines are part of the text: the box wraps the
  // lines, and a line ending in a blank runs on into the next one.
  return {
      "  Итак, уважаемые дамы и господа, "_a,
      "корпорация Ыхр... то есть, я хотел сказать,"_a,
      "Vantrel снова порадовала нас. На этот"_a,
      "раз на рынок выброшен ее знаменитый"_a,
      "VT Intranet Trundel 1.0 (VTIT). Как вы уже"_a,
      "знаете он бесплатно поставляется вместе"_a,
      "с операционной системой Vantrel Окошки"_a,
      "- 9x. :) Ну а если без шуток, то не считая "_a,
      "некоторых приколов, это простой, но "_a,
      "достаточно работоспособный браузер."_a,
      "  Замечания и предложения шлите сюда: "_a,
      Utf8ToAnsi(settings::FeedbackEmailAddress),
      AnsiString(25, ' '),
      "  Вася Пупкин (Vasya Pupkin) и его"_a,
      "сотрудники желают Вам удачи! "_a,
  };
}

}  // namespace dialogs
