/*
 * Holds the one settings object and the current hooks, which are borrowed and must outlive their
 * use here.
 */
#include "runtime/platform_settings.h"

namespace tv {
namespace {

PlatformHooks gWindowless;
PlatformHooks* gHooks = &gWindowless;

}  // namespace

PlatformSettings& Settings() {
  static PlatformSettings settings;
  return settings;
}

void InstallPlatformHooks(PlatformHooks* hooks) { gHooks = hooks != nullptr ? hooks : &gWindowless; }
PlatformHooks& Hooks() { return *gHooks; }

}  // namespace tv
