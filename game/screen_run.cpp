#include "game/screen_run.h"

#include "engine/ui/dialog.h"
#include "game/run_log.h"

int RunScreen(Dialog* screen, int id, const char* name) {
  LogLine("screen").Int("id", id).Str("name", name);
  const int result = screen->RunModal();
  LogLine("screen_end").Int("id", id).Int("result", result);
  return result;
}
