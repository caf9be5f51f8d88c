#pragma once
// The one place that includes the GL API. Desktop builds load GL 3.3 core entry points
// through libepoxy; a phone build would point this at GLES 3.0 headers instead, which is
// why the renderer uses only what both have.
#include <epoxy/gl.h>

#include <string>

namespace fd::gl {

/// The GLSL version line for the running context ("#version 330 core" or "#version 300 es").
const char* VersionLine();
/// True when the context is GLES.
bool IsEs();
/// Logs (once per site) and clears any pending GL error; returns true when there was one.
bool CheckError(const char* where);
/// True when the context offers an extension.
bool HasExtension(const char* name);

}  // namespace fd::gl
