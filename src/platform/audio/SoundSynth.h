#pragma once
// The sound synthesiser: makes clips at load time from small JSON recipes in assets/sounds/
// (noise bursts, tones, envelopes, filters, repeats). See assets/sounds/README.md.
#include <memory>
#include <string>

#include "platform/audio/SoundClip.h"

namespace fd {

/// Renders a parsed recipe into a clip. Throws SceneDataError naming the JSON path on bad data.
std::shared_ptr<ClipData> SynthesizeRecipe(const Json& recipe, const std::string& name);

/// The clip of a recipe file's bytes: from the baked cache when it holds it, else synthesised
/// (and baked). Throws like SynthesizeRecipe on bad data.
std::shared_ptr<ClipData> SynthesizeBaked(const std::string& recipeBytes, const std::string& name);
/// A clip as the baked cache stores it, and back; false when the bytes are not a clip.
std::string SerializeClip(const ClipData& clip);
bool DeserializeClip(const std::string& bytes, ClipData& clip);

/// Longest clip a recipe may ask for, in seconds.
constexpr float kMaxRecipeSeconds = 60.0f;

}  // namespace fd
