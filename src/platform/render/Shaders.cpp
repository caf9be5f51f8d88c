/*
 * Holds the GLSL text of each pass; vertex and fragment stages are joined by outputs and inputs of
 * the same name. The lit, outline and debug vertex stages use uView and uProj without declaring
 * them, so kFrameBlock has to stand before them, and before the lit fragment stage as well.
 * INSTANCING must be set alike in both lit stages, and NUM_POINTS, NUM_SPOTS and FOG_MODE need a
 * value because #if tests them. The lit stage squares colours to make them roughly linear, adds up
 * the light, and takes a square root at the end, so later passes receive an encoded picture.
 */
#include "platform/render/Shaders.h"

namespace fd::shaders {

// Only mat4 and vec4 are used, so std140 adds no padding: three matrices take 192 bytes,
// uCameraPos starts at 192, and the whole block is 304. Any change of order or type must be made
// on the C++ side too. Linear fog reads start and end: with 10 and 30, a point 20 away is half
// fog. The exponential modes read density alone. A shadow strength of 0.8 leaves a fully shadowed
// point 0.2 of that light.
const char* const kFrameBlock = R"(
layout(std140) uniform Frame {
  mat4 uView;
  mat4 uProj;
  mat4 uShadowMatrix;
  vec4 uCameraPos;     // xyz
  vec4 uAmbient;       // rgb, linear
  vec4 uFogColor;      // rgb, linear
  vec4 uFogParams;     // density, start, end
  vec4 uDirDir;        // xyz: towards the light
  vec4 uDirColor;      // rgb linear * intensity
  vec4 uShadowParams;  // depth bias, normal offset, texel size, strength
};
)";

// A mat4 attribute fills four locations, so aModel takes 4 to 7 and aColor starts at 8; location 3
// belongs to the outline's smoothed normal. The normal shortcut needs a matrix without shear and
// with no zero scale: under scale (2, 1, 1) the normal (1, 1, 0) becomes (0.5, 1, 0) before
// normalizing. World mapping picks its plane from the largest normal component, so with a scale of
// 0.5 a floor point at x 6 gets u 3. The layer is passed flat because it selects an array slice
// and must not be blended between corners.
const char* const kLitVertex = R"(
layout(location = 0) in vec3 aPosition;
layout(location = 1) in vec3 aNormal;
layout(location = 2) in vec2 aUv;
#ifdef INSTANCING
// Each instance (or batch vertex) its own colour and look, so one draw serves many materials.
layout(location = 4) in mat4 aModel;
layout(location = 8) in vec4 aColor;
layout(location = 9) in vec3 aLayerUv;  // texture layer, world uv scale, mesh uv tiling
layout(location = 10) in vec3 aParams;  // highlight exponent, specular, emission
flat out vec4 vColor;
flat out vec3 vParams;
#else
uniform mat4 uModel;
uniform float uLayer;
uniform vec4 uUvParams;  // x: world uv scale (0: mesh uvs), y: mesh uv tiling
#endif
out vec3 vWorldPos;
out vec3 vNormal;
out vec2 vUv;
flat out float vLayer;  // of the texture array
void main() {
#ifdef INSTANCING
  mat4 model = aModel;
  vColor = aColor;
  vParams = aParams;
  vLayer = aLayerUv.x;
  vec2 uvParams = aLayerUv.yz;
#else
  mat4 model = uModel;
  vLayer = uLayer;
  vec2 uvParams = uUvParams.xy;
#endif
  vec4 world = model * vec4(aPosition, 1.0);
  mat3 m = mat3(model);
  // Inverse-transpose for a TRS matrix without a matrix inverse: divide by the squared scale.
  vec3 s2 = vec3(dot(m[0], m[0]), dot(m[1], m[1]), dot(m[2], m[2]));
  vNormal = normalize(m * (aNormal / s2));
  vWorldPos = world.xyz;
  if (uvParams.x > 0.0) {
    // Map from world position on the face's main plane so walls and floors keep a steady scale.
    vec3 n = abs(vNormal);
    vec2 p = n.y > n.x && n.y > n.z ? world.xz : (n.x > n.z ? world.zy : world.xy);
    vUv = p * uvParams.x;
  } else {
    vUv = aUv * uvParams.y;
  }
  gl_Position = uProj * (uView * world);
}
)";

// Every feature is a compile-time switch: the software rasteriser runs both sides of a
// branch, so a light or fog that is not there must not be in the code either.
//   NUM_POINTS, NUM_SPOTS: the lights of this draw; DIRECTIONAL: the sun or moon;
//   SHADOW_DIR / SHADOW_SPOT: which of them is shadowed (the first spot);
//   FOG_MODE 0 none, 1 linear, 2 exp, 3 exp2; SPECULAR_OFF.
const char* const kLitFragment = R"(
in vec3 vWorldPos;
in vec3 vNormal;
in vec2 vUv;
flat in float vLayer;
uniform mediump sampler2DArray uMainTex;
#ifdef INSTANCING
flat in vec4 vColor;    // sRGB, each instance its own
flat in vec3 vParams;
#define uColor vColor
#define uParams vParams
#else
uniform vec4 uColor;    // sRGB
uniform vec4 uParams;   // highlight exponent, specular, emission
#endif
#if NUM_POINTS > 0
uniform vec4 uPointPos[NUM_POINTS];    // xyz, w: 1 / range
uniform vec4 uPointColor[NUM_POINTS];  // rgb linear * intensity
#endif
#if NUM_SPOTS > 0
uniform vec4 uSpotPos[NUM_SPOTS];      // xyz, w: 1 / range
uniform vec4 uSpotDir[NUM_SPOTS];      // xyz, w: cos of the outer half angle
uniform vec4 uSpotColor[NUM_SPOTS];    // rgb, w: 1 / (cos inner - cos outer)
#endif
#if defined(SHADOW_DIR) || defined(SHADOW_SPOT)
uniform highp sampler2DShadow uShadowMap;
float ShadowAt(vec3 p, vec3 n) {
  vec4 s = uShadowMatrix * vec4(p + n * uShadowParams.y, 1.0);
  vec3 c = s.xyz / s.w * 0.5 + 0.5;
  if (c.x <= 0.0 || c.x >= 1.0 || c.y <= 0.0 || c.y >= 1.0 || c.z >= 1.0) return 1.0;
  c.z -= uShadowParams.x;
  float t = uShadowParams.z;
  float sum = texture(uShadowMap, c + vec3(-t, -t, 0.0)) + texture(uShadowMap, c + vec3(t, -t, 0.0)) +
              texture(uShadowMap, c + vec3(-t, t, 0.0)) + texture(uShadowMap, c + vec3(t, t, 0.0));
  return mix(1.0, sum * 0.25, uShadowParams.w);
}
#endif
out vec4 fragColor;

// Share of a lamp's light that comes back off the room's surfaces, from every side.
const float kBounce = 0.16;

// Schlick's rational stand-in for pow(x, n): one division instead of a log and an exp.
float Highlight(float x, float n) { return x / (n - n * x + x); }

// Adds one light's diffuse and highlight for a surface point.
void AddLight(vec3 N, vec3 V, vec3 L, vec3 color, float shininess, inout vec3 diffuse, inout vec3 specular) {
  float ndl = max(dot(N, L), 0.0);
  diffuse += color * ndl;
#ifndef SPECULAR_OFF
  specular += color * (Highlight(max(dot(N, normalize(L + V)), 0.0), shininess) * ndl);
#endif
}

void main() {
  vec4 tex = texture(uMainTex, vec3(vUv, vLayer));
  // Layer -1: no texture, white whatever array is bound, so such draws need no bind.
  tex = vLayer < 0.0 ? vec4(1.0) : tex;
  vec3 albedo = tex.rgb * tex.rgb * uColor.rgb * uColor.rgb;
  vec3 N = normalize(vNormal);
  // Hemisphere ambient: faces turned up catch a little more of the room's stray light, so no
  // lit surface is a black hole while the mood stays dark.
  vec3 diffuse = uAmbient.rgb * (1.1 + 0.4 * N.y);
  vec3 specular = vec3(0.0);
#if !defined(SPECULAR_OFF) || FOG_MODE > 0
  vec3 toEye = uCameraPos.xyz - vWorldPos;
  float eyeDist = length(toEye);
  vec3 V = toEye / max(eyeDist, 1e-4);
#else
  vec3 V = vec3(0.0, 0.0, 1.0);
#endif
  float shininess = uParams.x;
#ifdef DIRECTIONAL
#ifdef SHADOW_DIR
  AddLight(N, V, uDirDir.xyz, uDirColor.rgb * ShadowAt(vWorldPos, N), shininess, diffuse, specular);
#else
  AddLight(N, V, uDirDir.xyz, uDirColor.rgb, shininess, diffuse, specular);
#endif
#endif
#if NUM_POINTS > 0
  for (int i = 0; i < NUM_POINTS; ++i) {
    vec3 L = uPointPos[i].xyz - vWorldPos;
    float d2 = dot(L, L);
    float inv = inversesqrt(max(d2, 1e-8));
    float t = clamp(1.0 - d2 * inv * uPointPos[i].w, 0.0, 1.0);
    AddLight(N, V, L * inv, uPointColor[i].rgb * (t * t * t), shininess, diffuse, specular);
    // Bounce: a lamp lights its room's walls, which light faces turned away from the lamp.
    diffuse += uPointColor[i].rgb * (t * t * kBounce);
  }
#endif
#if NUM_SPOTS > 0
  for (int i = 0; i < NUM_SPOTS; ++i) {
    vec3 L = uSpotPos[i].xyz - vWorldPos;
    float d2 = dot(L, L);
    float inv = inversesqrt(max(d2, 1e-8));
    L *= inv;
    float cone = clamp((dot(-L, uSpotDir[i].xyz) - uSpotDir[i].w) * uSpotColor[i].w, 0.0, 1.0);
    float t = clamp(1.0 - d2 * inv * uSpotPos[i].w, 0.0, 1.0);
    float att = t * t * t * cone * cone;
#ifdef SHADOW_SPOT
    if (i == 0) att *= ShadowAt(vWorldPos, N);
#endif
    AddLight(N, V, L, uSpotColor[i].rgb * att, shininess, diffuse, specular);
  }
#endif
  vec3 color = albedo * (diffuse + vec3(uParams.z)) + specular * uParams.y;
#if FOG_MODE == 1
  color = mix(uFogColor.rgb, color, clamp((uFogParams.z - eyeDist) / max(uFogParams.z - uFogParams.y, 1e-4), 0.0, 1.0));
#elif FOG_MODE == 2
  color = mix(uFogColor.rgb, color, exp(-uFogParams.x * eyeDist));
#elif FOG_MODE == 3
  float k = uFogParams.x * eyeDist;
  color = mix(uFogColor.rgb, color, exp(-k * k));
#endif
  fragColor = vec4(sqrt(max(color, vec3(0.0))), uColor.a * tex.a);
}
)";

// Position and instance matrix sit at the same locations as in kLitVertex, so the same vertex
// layout can feed both. The light's matrix is a plain uniform, so this stage does not need
// kFrameBlock.
const char* const kDepthVertex = R"(
layout(location = 0) in vec3 aPosition;
#ifdef INSTANCING
layout(location = 4) in mat4 aModel;
#else
uniform mat4 uModel;
#endif
uniform mat4 uLightMatrix;
void main() {
#ifdef INSTANCING
  gl_Position = uLightMatrix * (aModel * vec4(aPosition, 1.0));
#else
  gl_Position = uLightMatrix * (uModel * vec4(aPosition, 1.0));
#endif
}
)";

// The useful result is the depth that GL writes by itself; the colour is a constant. No texture is
// read, so a see-through texel casts the same shadow as a solid one.
const char* const kDepthFragment = R"(
out vec4 fragColor;
void main() { fragColor = vec4(1.0); }
)";

// The normal is projected with w 0 so that translation drops out. Its direction is measured in
// pixels, by multiplying with the viewport size, so the band is equally wide on a picture that
// isn't square. Multiplying by clip.w cancels the later perspective divide: 3 pixels to the right
// at 1200 wide is 2 * 3 / 1200 = 0.005 in normalized units, which is 3 pixels again. A normal
// pointing straight at the eye has no direction on screen and stays put, and width 0 gives the
// plain shape that DrawOutlines uses for marking.
const char* const kOutlineVertex = R"(
layout(location = 0) in vec3 aPosition;
layout(location = 3) in vec3 aSmoothNormal;
uniform mat4 uModel;
uniform vec4 uOutline;  // x: width in pixels, yz: viewport size
void main() {
  vec4 world = uModel * vec4(aPosition, 1.0);
  vec4 clip = uProj * (uView * world);
  vec3 n = mat3(uModel) * aSmoothNormal;
  vec4 clipN = uProj * (uView * vec4(n, 0.0));
  vec2 dir = clipN.xy * uOutline.yz;
  float len = length(dir);
  if (len > 1e-6 && uOutline.x > 0.0) clip.xy += dir / len / uOutline.yz * 2.0 * uOutline.x * clip.w;
  gl_Position = clip;
}
)";

// The colour goes out as given, with no square root as in the lit stage, so it must already be in
// the encoded form of the finished picture. Its alpha has an effect only while the caller has
// blending on.
const char* const kFlatFragment = R"(
uniform vec4 uColor;
out vec4 fragColor;
void main() { fragColor = uColor; }
)";

// The points are already in world space, so there is no model matrix and position is the one
// attribute.
const char* const kDebugVertex = R"(
layout(location = 0) in vec3 aPosition;
void main() { gl_Position = uProj * (uView * vec4(aPosition, 1.0)); }
)";

// Vertex ids 0, 1 and 2 give p as (0, 0), (2, 0) and (0, 2), hence corners at (-1, -1), (3, -1)
// and (-1, 3). Clipping leaves exactly the screen, where vUv runs from 0 to 1, and there is no
// diagonal seam as with two triangles.
const char* const kPostVertex = R"(
out vec2 vUv;
void main() {
  // One triangle that covers the screen.
  vec2 p = vec2(float((gl_VertexID << 1) & 2), float(gl_VertexID & 2));
  vUv = p;
  gl_Position = vec4(p * 2.0 - 1.0, 0.0, 1.0);
}
)";

// pow is undefined for a negative base, which the lit stage avoids by clamping before its square
// root. An exponent of 0.8 turns 0.5 into about 0.57. The scene's alpha is dropped and 1 is
// written.
const char* const kPostFragment = R"(
in vec2 vUv;
uniform sampler2D uScene;
uniform float uGamma;
out vec4 fragColor;
void main() {
  vec3 c = texture(uScene, vUv).rgb;
  fragColor = vec4(pow(c, vec3(uGamma)), 1.0);
}
)";

// Pixels count from the top left, so y is flipped: on a 1280 by 720 screen, (320, 180) becomes
// (-0.5, 0.5). uScreen must match the units of the vertices, not necessarily the size of the
// viewport.
const char* const kOverlayVertex = R"(
layout(location = 0) in vec2 aPos;
layout(location = 1) in vec2 aUv;
layout(location = 2) in vec4 aColor;
uniform vec2 uScreen;
out vec2 vUv;
out vec4 vColor;
void main() {
  vUv = aUv;
  vColor = aColor;
  gl_Position = vec4(aPos.x / uScreen.x * 2.0 - 1.0, 1.0 - aPos.y / uScreen.y * 2.0, 0.0, 1.0);
}
)";

// A batch without an image is drawn with the white texture, which leaves just the vertex colour.
// The result isn't premultiplied by alpha, as the blend factors in DrawOverlayLists expect.
const char* const kOverlayFragment = R"(
in vec2 vUv;
in vec4 vColor;
uniform sampler2D uImage;
out vec4 fragColor;
void main() { fragColor = texture(uImage, vUv) * vColor; }
)";

}  // namespace fd::shaders
