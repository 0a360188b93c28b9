#include "game/screen_run.h"

#include "engine/ui/dialog.h"
#include "game/run_log.h"

int RunScreen(Dialog* screen, int id, const char* name) {
  // With the dialog watch installed, the modal loop logs its own lines.
  const bool watched = dialogWatch.started != nullptr;
  if (!watched) LogLine("screen").Int("id", id).Str("name", name);
  const int result = screen->RunModal();
  if (!watched) LogLine("screen_end").Int("id", id).Int("result", result);
  return result;
}
