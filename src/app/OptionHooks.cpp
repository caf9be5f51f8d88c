/*
 * Carries option values from the command line and the settings store to the engine parts that use
 * them. Keys are defined first, --option texts are checked while the command line is parsed, and
 * StartOptions then loads, overlays and watches. The callbacks hold plain pointers to the sound,
 * input and window objects, so StopOptions has to run before those are destroyed. All watches
 * share the address of kOwner as their key, which lets one call drop them together.
 */
#include "app/OptionHooks.h"

#include "platform/audio/AudioDevice.h"
#include "platform/core/Engine.h"
#include "platform/core/GameOptions.h"
#include "platform/core/SettingsStore.h"
#include "platform/input/InputDevices.h"
#include "platform/render/Camera.h"
#include "platform/render/QualitySettings.h"
#include "platform/render/Window.h"
#include "player/PlayerOptions.h"

namespace fd::app {
namespace {

// The owner key of every watch made here.
const int kOwner = 0;

// Splits at the first equals sign: "fov=90" gives fov and 90, and "a=b=c" gives a and "b=c". An
// empty key is refused, but an empty value passes and is left to GameOptions to judge.
bool SplitArg(const std::string& arg, std::string* key, std::string* value) {
  auto eq = arg.find('=');
  if (eq == std::string::npos || eq == 0) return false;
  *key = arg.substr(0, eq);
  *value = arg.substr(eq + 1);
  return true;
}

}  // namespace

void DefineOptions() { DefineGameOptions(GameOptions::Get()); }

bool CheckOptionArgs(const std::vector<std::string>& args, std::string* error) {
  for (const std::string& a : args) {
    std::string key, value, text, why;
    float number = 0;
    if (!SplitArg(a, &key, &value)) {
      *error = "--option needs KEY=VALUE, for example --option fov=90, not '" + a + "'";
      return false;
    }
    // Only the verdict counts here: number and text are dropped, and StartOptions splits the
    // argument again to apply it.
    if (!GameOptions::Get().Parse(key, value, &number, &text, &why)) {
      *error = "--option " + a + ": " + why;
      return false;
    }
  }
  return true;
}

void StartOptions(Engine& engine, const Options& o, Window* window, SettingsStore* store) {
  GameOptions& opts = GameOptions::Get();
  opts.Load(store ? *store : fd::Options());
  // The command line's own switches count as options of this run.
  std::string why;
  // Only a switch that departs from its default is laid over, so without --no-vsync the loaded
  // setting stands.
  if (!o.vsync) opts.SetForRun(opt::kVsync, "off", &why);
  if (o.fullscreen) opts.SetForRun(opt::kFullscreen, "on", &why);
  for (const std::string& a : o.optionArgs) {
    std::string key, value;
    if (SplitArg(a, &key, &value)) opts.SetForRun(key, value, &why);
  }

  if (AudioDevice* audio = engine.Module<AudioDevice>()) {
    // One callback serves all three volumes and reads each afresh, so it need not know which one
    // changed.
    opts.Watch(&kOwner, {opt::kMasterVolume, opt::kMusicVolume, opt::kEffectsVolume}, [audio, &opts] {
      audio->SetMasterVolume(opts.Number(opt::kMasterVolume));
      audio->SetVolume(SoundCategory::Music, opts.Number(opt::kMusicVolume));
      audio->SetVolume(SoundCategory::Effects, opts.Number(opt::kEffectsVolume));
    });
  }
  opts.Watch(&kOwner, {opt::kBrightness}, [&opts] { QualitySettings::SetBrightness(opts.Number(opt::kBrightness)); });
  opts.Watch(&kOwner, {opt::kRenderScale}, [&opts] { QualitySettings::SetRenderScale(opts.Number(opt::kRenderScale)); });
  opts.Watch(&kOwner, {opt::kFov}, [&opts] {
    // The default leaves each camera's own field of view untouched.
    Camera::mainFieldOfView = opts.IsDefault(opt::kFov) ? 0.0f : opts.Number(opt::kFov);
  });
  if (InputDevices* input = engine.Module<InputDevices>()) {
    opts.Watch(&kOwner, {opt::kPadDeadZone}, [input, &opts] { input->SetStickDeadZone(opts.Number(opt::kPadDeadZone)); });
  }
  if (window) {
    // A screenshot run never waits for the display.
    bool shot = !o.screenshot.empty();
    // shot is copied because the callback outlives this function's locals.
    opts.Watch(&kOwner, {opt::kVsync}, [window, shot, &opts] { window->SetVsync(opts.Flag(opt::kVsync) && !shot); });
    opts.Watch(&kOwner, {opt::kFullscreen}, [window, &opts] {
      // The comparison stops an echo: when SyncWindowOptions copies the window's state into the
      // option, both already agree and the window is not switched again.
      if (window->fullscreen() != opts.Flag(opt::kFullscreen)) window->SetFullscreen(opts.Flag(opt::kFullscreen));
    });
  }
}

void SyncWindowOptions(const Window& window) {
  GameOptions& opts = GameOptions::Get();
  if (window.fullscreen() != opts.Flag(opt::kFullscreen)) opts.SetFlag(opt::kFullscreen, window.fullscreen());
}

void StopOptions() {
  GameOptions::Get().Unwatch(&kOwner);
  // The field of view and render scale are static state that outlives the engine, so they go back
  // to neutral once no watch can set them.
  Camera::mainFieldOfView = 0.0f;
  QualitySettings::SetRenderScale(1.0f);
}

}  // namespace fd::app
