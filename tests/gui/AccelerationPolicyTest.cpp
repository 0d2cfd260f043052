// Where OpenGL can only be a software renderer the page is drawn without the
// engine's hardware acceleration, which there costs start-up time and memory;
// the page still loads.
#include <glib.h>
#include <webkit2/webkit2.h>

#include <cstdlib>
#include <filesystem>
#include <ostream>
#include <utility>
#include <vector>

#include "browser/WebUnit.h"
#include "support/Program.h"
#include "platform/testing.h"

using testing_support::ProgramTest;

namespace {

bool RenderNodePresent() {
  std::error_code ignored;
  for (const auto& entry : std::filesystem::directory_iterator("/dev/dri", ignored))
    if (entry.path().filename().string().rfind("renderD", 0) == 0) return true;
  return false;
}

struct Case {
  const char* name;
  std::vector<std::pair<const char*, const char*>> environment;  // set before start-up
  bool software_only;  // else: only without a render node
  const char* renderer_variable;  // WEBKIT_DISABLE_DMABUF_RENDERER afterwards, when drawing without GL
};

void PrintTo(const Case& row, std::ostream* out) { *out << row.name; }

class AccelerationPolicyTest : public ProgramTest, public ::testing::WithParamInterface<Case> {};

TEST_P(AccelerationPolicyTest, IsNeverWhereOnlySoftwareGLIsAtHand) {
  const Case& row = GetParam();
  g_unsetenv("WEBKIT_DISABLE_DMABUF_RENDERER");
  for (const auto& [variable, value] : row.environment) g_setenv(variable, value, TRUE);
  WriteRemarkFile("Remark\r\n");
  StartProgramAndSettle();
  WebKitSettings* settings = webkit_web_view_get_settings(platform::ViewOf(Main().WebBrowser));
  WebKitHardwareAccelerationPolicy policy = webkit_settings_get_hardware_acceleration_policy(settings);
  if (row.software_only || !RenderNodePresent()) {
    EXPECT_EQ(policy, WEBKIT_HARDWARE_ACCELERATION_POLICY_NEVER);
    // Nor does the engine set up its GPU buffer-sharing renderer.
    EXPECT_STREQ(g_getenv("WEBKIT_DISABLE_DMABUF_RENDERER"), row.renderer_variable);
  } else {
    EXPECT_EQ(g_getenv("WEBKIT_DISABLE_DMABUF_RENDERER"), nullptr);
    // Hardware GL may be there: the engine's own choice stands.
    g_autoptr(WebKitSettings) fresh = webkit_settings_new();
    EXPECT_EQ(policy, webkit_settings_get_hardware_acceleration_policy(fresh));
  }
}

INSTANTIATE_TEST_SUITE_P(
    Machines, AccelerationPolicyTest,
    ::testing::Values(Case{"MesaToldToRenderInSoftware", {{"LIBGL_ALWAYS_SOFTWARE", "1"}}, true, "1"},
                      Case{"MesaToldToUseLlvmpipe", {{"GALLIUM_DRIVER", "llvmpipe"}}, true, "1"},
                      Case{"RendererChosenByTheUserStands",
                           {{"LIBGL_ALWAYS_SOFTWARE", "1"}, {"WEBKIT_DISABLE_DMABUF_RENDERER", "0"}}, true, "0"},
                      Case{"MesaLeftToChoose", {{"LIBGL_ALWAYS_SOFTWARE", "0"}}, false, "1"}),
    [](const ::testing::TestParamInfo<Case>& info) { return std::string(info.param.name); });

}  // namespace
