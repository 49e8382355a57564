/*
 * Supplies the GPU side of meshes, shadow depth, masks, batched draw lists and outlines. Both mesh
 * vertex stages read the instance's matrix from locations 3 to 6, so one vertex layout can feed
 * either. The mask stage writes what the outline stage later reads back from the red channel,
 * searching 16 directions for at most 16 pixels. Each string has to start with its version
 * directive right after the opening parenthesis, because GLSL ES 3.00 accepts it only on the first
 * line.
 */
#pragma once
// Private to engine/render: the shader sources, in the GLES 3.0 dialect (also WebGL2's).

namespace engine::shaders {

// Rebuilds the model matrix from its four columns, one set per instance. The inverse transpose
// keeps normals perpendicular to the surface under uneven scale: a scale of (2, 1, 1) halves a
// normal's x instead of doubling it. That needs an invertible matrix, so no axis may be scaled to
// zero. The normal's length is left as it comes out, since the fragment stage normalises it after
// interpolation.
inline constexpr const char* MESH_VS = R"(#version 300 es
layout(location = 0) in vec3 aPos;
layout(location = 1) in vec3 aNormal;
layout(location = 2) in vec2 aUv;
layout(location = 3) in vec4 aM0;
layout(location = 4) in vec4 aM1;
layout(location = 5) in vec4 aM2;
layout(location = 6) in vec4 aM3;
layout(location = 7) in vec4 aColor;
layout(location = 8) in vec2 aFlags;  // receives shadows, samples the texture
uniform mat4 uViewProj;
uniform mat4 uLightViewProj;
out vec3 vNormal;
out vec2 vUv;
out vec4 vColor;
out vec4 vLightPos;
out float vReceive;
out float vTextured;
void main() {
  mat4 m = mat4(aM0, aM1, aM2, aM3);
  vec4 world = m * vec4(aPos, 1.0);
  vNormal = transpose(inverse(mat3(m))) * aNormal;
  vUv = aUv;
  vColor = aColor;
  vLightPos = uLightViewProj * world;
  vReceive = aFlags.x;
  vTextured = aFlags.y;
  gl_Position = uViewProj * world;
}
)";

// uToLight must have unit length, as its dot product with the normal is used as a cosine. Points
// beside or beyond the shadow map count as lit. The bias grows from 0.0015 facing the light to
// 0.0045 edge-on, which keeps a surface from shadowing itself. Nine lookups are averaged to soften
// the edge: four lit and five dark give 0.44, and at strength 0.5 the light is scaled by 0.72.
// Ambient light is never shadowed, and shading 2 is lit but takes no shadow.
inline constexpr const char* MESH_FS = R"(#version 300 es
precision highp float;
precision highp sampler2DShadow;
in vec3 vNormal;
in vec2 vUv;
in vec4 vColor;
in vec4 vLightPos;
in float vReceive;
in float vTextured;
uniform vec3 uToLight;
uniform vec3 uLightColor;
uniform vec3 uAmbient;
uniform float uShadowStrength;
uniform int uShading;  // 0 lit, 1 unlit, 2 transparent
uniform int uUseShadow;
uniform float uShadowTexel;
uniform sampler2DShadow uShadowMap;
uniform sampler2D uTex;
out vec4 fragColor;
float Shadow(float ndl) {
  vec3 p = vLightPos.xyz / vLightPos.w * 0.5 + 0.5;
  if (p.x < 0.0 || p.x > 1.0 || p.y < 0.0 || p.y > 1.0 || p.z > 1.0) return 1.0;
  float bias = 0.0015 + 0.003 * (1.0 - ndl);
  float lit = 0.0;
  for (int y = -1; y <= 1; ++y)
    for (int x = -1; x <= 1; ++x)
      lit += texture(uShadowMap, vec3(p.xy + vec2(float(x), float(y)) * uShadowTexel, p.z - bias));
  return lit / 9.0;
}
void main() {
  vec4 base = vColor * mix(vec4(1.0), texture(uTex, vUv), vTextured);
  if (uShading == 1) { fragColor = base; return; }
  vec3 n = normalize(vNormal);
  float ndl = max(dot(n, uToLight), 0.0);
  float lit = 1.0;
  if (uShading == 0 && uUseShadow == 1 && vReceive > 0.5) lit = mix(1.0, Shadow(ndl), uShadowStrength);
  vec3 c = base.rgb * (uAmbient + uLightColor * ndl * lit);
  fragColor = vec4(c, base.a);
}
)";

// Keeps the attribute locations of MESH_VS for the position and matrix, so a location changed in
// one has to change in the other. It has no outputs, so a fragment stage linked to it cannot read
// any varyings.
inline constexpr const char* SHADOW_VS = R"(#version 300 es
layout(location = 0) in vec3 aPos;
layout(location = 3) in vec4 aM0;
layout(location = 4) in vec4 aM1;
layout(location = 5) in vec4 aM2;
layout(location = 6) in vec4 aM3;
uniform mat4 uViewProj;
void main() { gl_Position = uViewProj * mat4(aM0, aM1, aM2, aM3) * vec4(aPos, 1.0); }
)";

// Empty because depth is written without the shader's help, yet it must exist: a GLES program does
// not link without a fragment stage.
inline constexpr const char* SHADOW_FS = R"(#version 300 es
precision mediump float;
void main() {}
)";

// The outline stage counts a pixel as masked when red is above 0.5, so the mask has to be cleared
// below that before this draws.
inline constexpr const char* MASK_FS = R"(#version 300 es
precision mediump float;
out vec4 fragColor;
void main() { fragColor = vec4(1.0); }
)";

// Draw lists: each vertex names its picture as a page, an array slot times 4096 plus a layer
// (below 0: plain white). Both arrays are sampled and one is kept, so the lookups stay in
// uniform control flow and keep their mipmap level. A screen overlay's vertices (aPage.y = 1)
// take the overlay's matrix and lie on the near plane, where they pass any depth test.
inline constexpr const char* BATCH_VS = R"(#version 300 es
layout(location = 0) in vec3 aPos;
layout(location = 1) in vec2 aUv;
layout(location = 2) in vec4 aColor;
layout(location = 3) in vec2 aPage;
uniform mat4 uMatrix;
uniform mat4 uOverlayMatrix;
out vec2 vUv;
out vec4 vColor;
flat out float vSlot;
flat out highp float vLayer;
void main() {
  vUv = aUv;
  vColor = aColor;
  vSlot = aPage.x < 0.0 ? -1.0 : floor(aPage.x / 4096.0);
  vLayer = aPage.x < 0.0 ? 0.0 : aPage.x - vSlot * 4096.0;
  if (aPage.y > 0.5) {
    gl_Position = uOverlayMatrix * vec4(aPos, 1.0);
    gl_Position.z = -gl_Position.w;
  } else {
    gl_Position = uMatrix * vec4(aPos, 1.0);
  }
}
)";

// The slot arrives as -1, 0 or 1 and is compared halfway between those values. Page 4099, for
// example, is slot 1, layer 3, so the second array's colour is kept; the fetch from the other
// array is thrown away, whatever it holds. Fragments with alpha under 0.004, about one step of 8
// bits, are discarded and so leave depth untouched too.
inline constexpr const char* BATCH_FS = R"(#version 300 es
precision mediump float;
precision mediump sampler2DArray;
in vec2 vUv;
in vec4 vColor;
flat in float vSlot;
flat in highp float vLayer;
uniform sampler2DArray uPictures0;
uniform sampler2DArray uPictures1;
out vec4 fragColor;
void main() {
  vec4 first = texture(uPictures0, vec3(vUv, vLayer));
  vec4 second = texture(uPictures1, vec3(vUv, vLayer));
  vec4 picture = vSlot < -0.5 ? vec4(1.0) : (vSlot < 0.5 ? first : second);
  vec4 c = vColor * picture;
  if (c.a < 0.004) discard;
  fragColor = c;
}
)";

// Needs no vertex buffer, only a draw of three vertices starting at 0. Their ids give p = (0,0),
// (2,0) and (0,2), which become the clip corners (-1,-1), (3,-1) and (-1,3): one triangle that
// covers the whole viewport without a diagonal seam.
inline constexpr const char* FULLSCREEN_VS = R"(#version 300 es
void main() {
  vec2 p = vec2(float((gl_VertexID << 1) & 2), float(gl_VertexID & 2));
  gl_Position = vec4(p * 2.0 - 1.0, 0.0, 1.0);
}
)";

// Marks the pixels outside the mask that have a masked pixel within uWidth pixels.
inline constexpr const char* OUTLINE_FS = R"(#version 300 es
precision highp float;
uniform sampler2D uMask;
uniform vec2 uOrigin;  // the viewport's corner in window pixels
uniform vec4 uColor;
uniform float uWidth;
out vec4 fragColor;
void main() {
  ivec2 p = ivec2(gl_FragCoord.xy - uOrigin);
  ivec2 size = textureSize(uMask, 0);
  if (texelFetch(uMask, p, 0).r > 0.5) discard;
  float best = 1e9;
  int r = int(ceil(uWidth));
  for (int i = 0; i < 16; ++i) {
    float a = float(i) * 0.39269908;
    vec2 dir = vec2(cos(a), sin(a));
    for (int s = 1; s <= 16; ++s) {
      if (s > r) break;
      ivec2 q = clamp(p + ivec2(round(dir * float(s))), ivec2(0), size - 1);
      if (texelFetch(uMask, q, 0).r > 0.5) { best = min(best, float(s)); break; }
    }
  }
  if (best > uWidth) discard;
  float edge = clamp(uWidth - best + 1.0, 0.0, 1.0);
  fragColor = vec4(uColor.rgb, uColor.a * edge);
}
)";

}  // namespace engine::shaders
