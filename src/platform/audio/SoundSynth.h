#pragma once
// The sound synthesiser: makes clips at load time from small JSON recipes in assets/sounds/
// (noise bursts, tones, envelopes, filters, repeats). See assets/sounds/README.md.
#include <memory>
#include <string>

#include "platform/audio/SoundClip.h"

namespace fd {

/// Renders a parsed recipe into a clip. Throws SceneDataError naming the JSON path on bad data.
std::shared_ptr<ClipData> SynthesizeRecipe(const Json& recipe, const std::string& name);

/// Longest clip a recipe may ask for, in seconds.
constexpr float kMaxRecipeSeconds = 60.0f;

}  // namespace fd
