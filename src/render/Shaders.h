#pragma once
// Shader bodies without their version line (see GlslHeader): GLSL 3.30 core that also compiles as
// GLSL ES 3.00, so nothing beyond what both allow (no uniform initialisers, explicit precision-free
// code, texture() only, fragment output declared).
namespace hh::render::shaders {

// Surface patterns of the lit shader.
enum Pattern {
  // kLitFragment compares uPattern with plain numbers, not with these names, and also tests
  // ranges: 1 to 5 get darkened tile sides, and 1 to 7 pass through shadeTop where the local
  // normal's y is above 0.9. Renumbering or adding an entry means checking each of those tests.
  // Pattern 0 falls outside them all, so the surface keeps its vertex colour, tinted by uTint in
  // proportion to vColour.a, and gets only the lighting.
  kPatternNone = 0,
  // The top blends the shared noise, sampled at 9 times the local position, with a finer one at 23
  // times, weighted 0.6 to 0.4, and adds a ripple. Grains come from hashing square cells 1/140
  // wide: a hash above 0.93 darkens the cell to 0.86 and one below 0.04 brightens it to 1.08, so
  // roughly 7 and 4 percent of the cells stand out.
  kPatternSand = 1,
  // One cell of cellular() makes one stone: its id sets a brightness factor from 0.86 to 1.06, and
  // the distance to its point darkens it outwards. The joint comes from v.y, full below 0.02 and
  // gone above 0.07. Since specMask becomes 1 minus the joint, stones shine more than the default
  // 0.4 while the joints get no highlight.
  kPatternStone = 2,
  // Planks run along local x and are 0.158 deep in z, counted from z = -0.6. At z = 0 the division
  // gives 0.6 / 0.158 = 3.80, so the point lies in row 3 at 0.80 of its depth, clear of the dark
  // gaps at both edges. The row seeds a hash that gives each plank its own shade and shifts its
  // grain. Sides skip the value noise and take their layers from a sine of the height.
  kPatternWood = 3,
  // Cells are larger than the stones, 4 per unit instead of 6.2. Cracks are mixed in after the
  // brightness changes, so the noise cannot lighten them. The specMask of 1.6, four times the
  // default, covers cracks and rock alike and makes the whole top glossy.
  kPatternBlack = 4,
  // The marker disc needs a top face above local y 0.255 and within 0.37 of the centre. The cell
  // lookup is skipped inside that same radius, so the two 0.37 values must change together. A
  // lower top face inside it keeps the default v = (1, 1, 0.5), which gives a flat factor of 0.92
  // + 0.1 * 0.5 = 0.97 and no cell edges. The symbol is white on the disc, but on upright sides it
  // is filled with uTint inside a white rim.
  kPatternBase = 5,
  // In kLitFragment this number has no branch: shadeTop returns the colour unchanged and the noise
  // stays 0. The glow and the tick or cross are in kHoverFragment, which works from uTint, uSymbol
  // and uTime and reads no pattern. It discards fragments whose local normal does not point up, so
  // a mesh's sides stay clear.
  kPatternHighlight = 6,
  // Boards are 0.12 wide in local x, counted from x = -0.6, and appear only on upward faces below
  // local y 0.25; higher ones stay plain. At x = 0.06 the division gives 0.66 / 0.12 = 5.5, the
  // middle of board 5, while x = 0 lies on a joint and drops to 0.45 of its colour. Upright faces
  // are not darkened, because that step ends at pattern 5.
  kPatternBoat = 7,
  // Being 8, it is kept out of shadeTop by the test for less than 8. The belly highlight is
  // measured in vLocal.xy around (0, 0.3), so depth plays no part, and vLocal is taken before the
  // part's pose, so the highlight moves with a swinging limb or body.
  kPatternCharacter = 8,
  // No test in kLitFragment matches 9, so there the surface shades just as with kPatternNone:
  // tinted vertex colour, default specMask and no noise.
  kPatternRing = 9,
};

// Symbols drawn by the lit shader: 1 circle, 2 triangle, 3 square (the group colours), 4 check, 5 cross.
constexpr int kSymbolCheck = 4;
// Both symbol constants must equal the numbers tested in sdSymbol. The cross is two diagonal
// strokes reaching 0.5 r from the centre on each axis, with a half width of 0.14 r; at the hover
// light's r = 0.2 that is 0.1 and 0.028. A number outside 1 to 5 returns the distance 1e5, which
// every smoothstep treats as far outside, so no symbol is drawn.
constexpr int kSymbolCross = 5;

// The world's programs: the lit surfaces and (with SEA) the sea, on its swell.
// Every mesh is drawn in batches: one instance per copy, with its placement, paint and look (pattern, symbol, alpha, posed
// or not). A posed figure's parts (see CharacterPart) move by
// matrices made here from the pose, the same products the figure's rig is defined by. The pivots
// come in as LEG_PIVOT_Y, LEG_SPACING, ARM_PIVOT_Y and ARM_SPACING.
inline constexpr const char* kLitVertex = R"(
layout(location = 0) in vec3 aPos;
layout(location = 1) in vec3 aNormal;
layout(location = 2) in vec4 aColour;
layout(location = 3) in float aPart;
layout(location = 4) in mat4 iModel;
layout(location = 8) in mat3 iNormalMatrix;
layout(location = 11) in vec4 iTint;
layout(location = 12) in vec4 iLook;
layout(location = 13) in vec4 iPoseA;  // bob, lean, leg swing, arm swing
layout(location = 14) in vec4 iPoseB;  // arm raise, squash, twist
uniform mat4 uViewProj;
#ifdef SEA
uniform float uWaterTime;  // the sea moves on in real time, during a pause too
#endif
out vec3 vWorld;
out vec3 vNormal;
out vec4 vColour;
out vec3 vLocal;
out vec3 vLocalNormal;
flat out vec4 vTint;
flat out vec4 vLook;
#ifdef SEA
// The swell: its height at p and its slope.
float wave(vec2 p, out vec2 grad) {
  float h = 0.0;
  grad = vec2(0.0);
  vec2 d1 = vec2(0.8, 0.6);
  vec2 d2 = vec2(-0.5, 0.86);
  vec2 d3 = vec2(0.2, -0.98);
  float a1 = dot(p, d1) * 1.2 + uWaterTime * 1.1;
  float a2 = dot(p, d2) * 1.9 - uWaterTime * 1.4;
  float a3 = dot(p, d3) * 3.1 + uWaterTime * 2.0;
  h += 0.035 * sin(a1) + 0.022 * sin(a2) + 0.01 * sin(a3);
  grad += 0.035 * 1.2 * cos(a1) * d1 + 0.022 * 1.9 * cos(a2) * d2 + 0.01 * 3.1 * cos(a3) * d3;
  return h;
}
#endif
mat4 moveBy(vec3 t) {
  mat4 m = mat4(1.0);
  m[3] = vec4(t, 1.0);
  return m;
}
mat4 turnX(float a) {
  float c = cos(a);
  float s = sin(a);
  return mat4(1.0, 0.0, 0.0, 0.0, 0.0, c, s, 0.0, 0.0, -s, c, 0.0, 0.0, 0.0, 0.0, 1.0);
}
mat4 turnY(float a) {
  float c = cos(a);
  float s = sin(a);
  return mat4(c, 0.0, -s, 0.0, 0.0, 1.0, 0.0, 0.0, s, 0.0, c, 0.0, 0.0, 0.0, 0.0, 1.0);
}
mat4 turnZ(float a) {
  float c = cos(a);
  float s = sin(a);
  return mat4(c, s, 0.0, 0.0, -s, c, 0.0, 0.0, 0.0, 0.0, 1.0, 0.0, 0.0, 0.0, 0.0, 1.0);
}
// The matrix of part `part` of a figure in pose (a, b), relative to the figure's placement.
mat4 partPose(int part, vec4 a, vec4 b) {
  float bob = a.x;
  float squash = b.y;
  mat4 body = moveBy(vec3(0.0, bob, 0.0)) * turnY(b.z) * turnX(a.y);
  if (part == 1) {
    mat4 s = mat4(1.0);
    s[1][1] = squash;
    return body * s;
  }
  if (part == 2) return body * moveBy(vec3(0.0, 0.3 * (squash - 1.0), 0.0));
  float side = (part == 3 || part == 5) ? 1.0 : -1.0;
  if (part == 3 || part == 4)
    return moveBy(vec3(side * LEG_SPACING, LEG_PIVOT_Y + bob * 0.5, 0.0)) * turnX(side * a.z);
  if (part == 5 || part == 6)
    return body * moveBy(vec3(side * ARM_SPACING, ARM_PIVOT_Y, 0.0)) * turnZ(side * b.x) * turnX(side * a.w);
  return mat4(1.0);
}
void main() {
#ifdef SEA
  mat4 part = mat4(1.0);
#else
  mat4 part = iLook.w > 0.5 ? partPose(int(aPart + 0.5), iPoseA, iPoseB) : mat4(1.0);
#endif
  vec4 w = iModel * (part * vec4(aPos, 1.0));
  vNormal = normalize(iNormalMatrix * (mat3(part) * aNormal));
#ifdef SEA
  vec2 grad;
  w.y += wave(w.xz, grad);
  vNormal = normalize(vec3(-grad.x, 1.0, -grad.y));
#endif
  vWorld = w.xyz;
  vColour = aColour;
  vLocal = aPos;
  vLocalNormal = aNormal;
  vTint = iTint;
  vLook = iLook;
  gl_Position = uViewProj * w;
}
)";

// What the lit fragment programs read of their instance.
inline constexpr const char* kLitInstance = R"(
flat in vec4 vTint;
flat in vec4 vLook;
vec4 inTint;
int inPattern;
int inSymbol;
float inAlpha;
void readInstance() {
  inTint = vTint;
  inPattern = int(vLook.x + 0.5);
  inSymbol = int(vLook.y + 0.5);
  inAlpha = vLook.z;
}
)";

inline constexpr const char* kCommonFunctions = R"(
float hash12(vec2 p) {
  vec3 p3 = fract(vec3(p.xyx) * 0.1031);
  p3 += dot(p3, p3.yzx + 33.33);
  return fract((p3.x + p3.y) * p3.z);
}
vec2 hash22(vec2 p) {
  vec3 p3 = fract(vec3(p.xyx) * vec3(0.1031, 0.1030, 0.0973));
  p3 += dot(p3, p3.yzx + 33.33);
  return fract((p3.xx + p3.yz) * p3.zy);
}
float valueNoise(vec2 p) {
  vec2 i = floor(p);
  vec2 f = fract(p);
  vec2 u = f * f * (3.0 - 2.0 * f);
  float a = hash12(i);
  float b = hash12(i + vec2(1.0, 0.0));
  float c = hash12(i + vec2(0.0, 1.0));
  float d = hash12(i + vec2(1.0, 1.0));
  return mix(mix(a, b, u.x), mix(c, d, u.x), u.y);
}
// Cells of jittered points: x the distance to the nearest point, y how far the next nearest is
// beyond it (small near a cell's edge), z an id of the cell.
vec3 cellular(vec2 p) {
  vec2 n = floor(p);
  vec2 f = fract(p);
  float d1 = 8.0;
  float d2 = 8.0;
  vec2 nearest = vec2(0.0);  // the nearest point's cell; its id is worked out once, after the search
  for (int j = -1; j <= 1; j++) {
    for (int i = -1; i <= 1; i++) {
      vec2 g = vec2(float(i), float(j));
      vec2 r = g + hash22(n + g) * 0.8 + 0.1 - f;
      float d = length(r);
      if (d < d1) {
        d2 = d1;
        d1 = d;
        nearest = g;
      } else if (d < d2) {
        d2 = d;
      }
    }
  }
  return vec3(d1, (d2 - d1) * 0.5, hash12(n + nearest));
}
float sdSegment(vec2 p, vec2 a, vec2 b) {
  vec2 pa = p - a;
  vec2 ba = b - a;
  float h = clamp(dot(pa, ba) / dot(ba, ba), 0.0, 1.0);
  return length(pa - ba * h);
}
float sdTriangle(vec2 p, float r) {
  const float k = 1.7320508;
  p.x = abs(p.x) - r;
  p.y = p.y + r / k;
  if (p.x + k * p.y > 0.0) p = vec2(p.x - k * p.y, -k * p.x - p.y) / 2.0;
  p.x -= clamp(p.x, -2.0 * r, 0.0);
  return -length(p) * sign(p.y);
}
float sdBox(vec2 p, vec2 b, float r) {
  vec2 q = abs(p) - b + vec2(r);
  return length(max(q, 0.0)) + min(max(q.x, q.y), 0.0) - r;
}
// Symbol of size r at the origin; negative inside.
float sdSymbol(int s, vec2 p, float r) {
  if (s == 1) return length(p) - r * 0.8;
  if (s == 2) return sdTriangle(p + vec2(0.0, r * 0.12), r * 0.9);
  if (s == 3) return sdBox(p, vec2(r * 0.72), r * 0.1);
  if (s == 4) return min(sdSegment(p, vec2(-0.55, 0.02) * r, vec2(-0.16, -0.4) * r),
                         sdSegment(p, vec2(-0.16, -0.4) * r, vec2(0.6, 0.48) * r)) - 0.14 * r;
  if (s == 5) return min(sdSegment(p, vec2(-0.5, -0.5) * r, vec2(0.5, 0.5) * r),
                         sdSegment(p, vec2(-0.5, 0.5) * r, vec2(0.5, -0.5) * r)) - 0.14 * r;
  return 1e5;
}
// Pointy-top hexagon with its flats facing +-x.
float sdHex(vec2 p, float apothem) {
  p = abs(p);
  return max(p.x, dot(p, vec2(0.5, 0.8660254))) - apothem;
}
)";

// The opaque surfaces. Each costly function is called from one place with its arguments chosen by
// the pattern: a software renderer runs every branch for every pixel and compiles each call anew.
inline constexpr const char* kLitFragment = R"(
in vec3 vWorld;
in vec3 vNormal;
in vec4 vColour;
in vec3 vLocal;
in vec3 vLocalNormal;
uniform float uTime;
uniform vec3 uLightDir;
uniform vec3 uCameraPos;
out vec4 fragColour;
)"
                                             R"(
// Symbols on a top face: local x is screen right and local z screen up as the camera sees the board.
vec2 topCoords() { return vLocal.xz; }

// `noise` is the pattern's value noise (see main), `symbol` the distance to the base's symbol.
vec3 shadeTop(vec3 base, float noise, float symbol, inout float specMask) {
  vec2 p = vLocal.xz;
  // One cell lookup serves the stone, rock and base patterns.
  vec3 v = vec3(1.0, 1.0, 0.5);
  if (inPattern == 2 || inPattern == 4 || (inPattern == 5 && length(p) >= 0.37))
    v = cellular(inPattern == 2 ? p * 6.2 : (inPattern == 4 ? p * 4.0 + 7.0 : p * 7.0));
  if (inPattern == 1) {
    float n = noise * 0.6 + valueNoise(p * 23.0) * 0.4;
    float ripple = sin(p.x * 21.0 + valueNoise(p * 3.0) * 6.0 + p.y * 6.0);
    float grain = hash12(floor(p * 140.0));
    base *= 0.9 + 0.14 * n + 0.035 * ripple;
    base *= grain > 0.93 ? 0.86 : (grain < 0.04 ? 1.08 : 1.0);
  } else if (inPattern == 2) {
    float mortar = 1.0 - smoothstep(0.02, 0.07, v.y);
    float bulge = 1.0 - 0.35 * v.x;
    base *= (0.86 + 0.2 * v.z) * bulge;
    base = mix(base, base * 0.55, mortar);
    base *= 0.94 + 0.1 * noise;
    specMask = 1.0 - mortar;
  } else if (inPattern == 3) {
    float w = 0.158;
    float row = floor((p.y + 0.6) / w);
    float f = fract((p.y + 0.6) / w);
    float gap = 1.0 - smoothstep(0.04, 0.1, f) * (1.0 - smoothstep(0.9, 0.96, f));
    float h = hash12(vec2(row, 3.0));
    float grain = sin((p.x + h * 4.0) * 3.0 + noise * 5.0);
    base *= 0.86 + 0.22 * h + 0.06 * grain;
    base = mix(base, base * 0.35, gap);
    // Nails near the plank ends.
    vec2 nail = vec2(abs(p.x) - 0.3, (f - 0.5) * w);
    float nd = length(nail);
    base = mix(base, vec3(0.25, 0.22, 0.2), 1.0 - smoothstep(0.012, 0.018, nd));
  } else if (inPattern == 4) {
    float crack = 1.0 - smoothstep(0.015, 0.05, v.y);
    base *= 0.8 + 0.35 * v.z + 0.2 * noise;
    base = mix(base, vec3(0.02), crack);
    specMask = 1.6;
  } else if (inPattern == 5) {
    float r = length(p);
    if (r < 0.37 && vLocal.y > 0.255) {
      // The marker disc: a white ring and the colour's symbol.
      float ring = abs(r - 0.3) - 0.018;
      base = mix(base, vec3(1.0), 1.0 - smoothstep(-0.004, 0.004, ring));
      base = mix(base, base * 0.6, 1.0 - smoothstep(0.004, 0.02, symbol));
      base = mix(base, vec3(1.0), 1.0 - smoothstep(-0.004, 0.004, symbol));
    } else {
      base *= 0.92 + 0.1 * v.z;
      base = mix(base, base * 0.75, 1.0 - smoothstep(0.02, 0.05, v.y));
    }
  } else if (inPattern == 7) {
    if (vLocal.y < 0.25) {
      float w = 0.12;
      float f = fract((p.x + 0.6) / w);
      float row = floor((p.x + 0.6) / w);
      float gap = 1.0 - smoothstep(0.05, 0.12, f) * (1.0 - smoothstep(0.88, 0.95, f));
      base *= 0.9 + 0.18 * hash12(vec2(row, 7.0)) + 0.05 * sin(p.y * 30.0 + row);
      base = mix(base, base * 0.45, gap);
    }
  }
  return base;
}

vec4 shadeSurface() {
  vec3 base = vColour.rgb * mix(vec3(1.0), inTint.rgb, vColour.a);
  float specMask = 0.4;
  bool top = vLocalNormal.y > 0.9;
  // The one value noise every tile pattern reads: of the top's pattern, or of the rock or wood
  // layers on a side.
  vec2 p = vLocal.xz;
  vec2 noiseAt = vec2(atan(vLocal.z, vLocal.x) * 6.0, vLocal.y * 8.0);
  if (top) {
    if (inPattern == 1) noiseAt = p * 9.0;
    else if (inPattern == 2) noiseAt = p * 30.0;
    else if (inPattern == 3) noiseAt = vec2(p.x * 2.5, p.y * 40.0);
    else noiseAt = p * 25.0;
  }
  float noise = inPattern >= 1 && inPattern <= 5 && (top || inPattern != 3) ? valueNoise(noiseAt) : 0.0;
  // The base's colour symbol: on the marker disc of its top, and on each side face, big enough to
  // read from the camera.
  vec2 n = normalize(vLocalNormal.xz);
  vec2 symbolAt = top ? topCoords() : vec2(dot(vLocal.xz, vec2(-n.y, n.x)), vLocal.y + 0.12);
  float symbol = inPattern == 5 ? sdSymbol(inSymbol, symbolAt, top ? 0.15 : 0.19) : 1e5;
  if (top && inPattern > 0 && inPattern < 8) base = shadeTop(base, noise, symbol, specMask);
  if (inPattern == 5 && !top && abs(vLocalNormal.y) < 0.1) {
    base = mix(base, vec3(1.0), 1.0 - smoothstep(0.016, 0.024, symbol));
    base = mix(base, inTint.rgb, 1.0 - smoothstep(-0.004, 0.004, symbol));
  }
  if (inPattern >= 1 && inPattern <= 5 && !top) {
    // Tile sides darken towards the water and show layers of rock or wood.
    float t = smoothstep(-0.8, 0.2, vLocal.y);
    base *= mix(0.5, 1.0, t);
    if (inPattern == 3) base *= 0.9 + 0.1 * sin(vLocal.y * 60.0);
    else base *= 0.94 + 0.06 * noise;
  }
  if (inPattern == 8) {
    // A soft belly highlight keeps the little figures friendly.
    base *= 1.0 + 0.12 * smoothstep(0.25, 0.0, length(vLocal.xy - vec2(0.0, 0.3)));
  }
  vec3 N = normalize(vNormal);
  if (!gl_FrontFacing) N = -N;
  vec3 L = normalize(uLightDir);
  vec3 V = normalize(uCameraPos - vWorld);
  float diffuse = clamp((dot(N, L) + 0.25) / 1.25, 0.0, 1.0);
  vec3 sky = vec3(0.66, 0.76, 0.9);
  vec3 ground = vec3(0.42, 0.4, 0.38);
  vec3 ambient = mix(ground, sky, N.y * 0.5 + 0.5);
  vec3 colour = base * (ambient * 0.62 + vec3(1.0, 0.95, 0.86) * diffuse * 0.6);
  float shine = pow(max(dot(reflect(-L, N), V), 0.0), 28.0);
  colour += vec3(1.0, 0.97, 0.9) * shine * 0.1 * specMask;
  float rim = pow(1.0 - max(dot(N, V), 0.0), 3.0);
  colour += sky * rim * 0.12;
  return vec4(colour, inAlpha);
}
)";

// The hover light on a tile's top: a glowing rim, a bright wash and a tick or a cross, so fits and
// misfits differ by shape as well as by colour, and walls of light rising from its edges, which
// show around the held ring. Light of its own: not shaded by the sun. Part of the flat program,
// drawn alone with its colour and its symbol's two strokes (HoverStrokes) as uniforms; its
// vertex colour is the position on the tile (x, y, z) and the height of the normal (w).
inline constexpr const char* kHoverFragment = R"(
in vec4 vColour;
uniform float uTime;
uniform vec4 uHoverTint;
uniform vec4 uStrokeA;  // the first stroke's ends
uniform vec4 uStrokeB;  // the second's
float sdStroke(vec2 p, vec2 a, vec2 b) {
  vec2 pa = p - a;
  vec2 ba = b - a;
  float h = clamp(dot(pa, ba) / dot(ba, ba), 0.0, 1.0);
  return length(pa - ba * h);
}
vec4 hoverLight() {
  vec4 inTint = uHoverTint;
  vec3 vLocal = vColour.xyz;
  float pulse = 0.9 + 0.1 * sin(uTime * 6.0);
  if (vColour.w <= 0.9) {
    // The walls of light: brightest at the top of the tile, fading upwards.
    float up = clamp((vLocal.y - 0.262) / 0.5, 0.0, 1.0);
    float wall = 1.0 - up * up;
    return vec4(mix(inTint.rgb, vec3(1.0), 0.1 * wall), clamp(inTint.a + 0.4, 0.0, 1.0) * wall * pulse);
  }
  vec2 p = vLocal.xz;
  vec2 h = abs(p);
  float edge = -(max(h.x, dot(h, vec2(0.5, 0.8660254))) - 0.47);
  float glow = 1.0 - smoothstep(0.0, 0.1, edge);
  float alpha = clamp(inTint.a + 0.25, 0.0, 1.0) * (0.7 + 0.3 * glow) * pulse;
  vec3 base = mix(inTint.rgb * 1.1, vec3(1.0), glow * 0.4);
  float s = min(sdStroke(p, uStrokeA.xy, uStrokeA.zw), sdStroke(p, uStrokeB.xy, uStrokeB.zw)) - 0.14 * 0.2;
  float rim = 1.0 - smoothstep(0.01, 0.03, s);
  float inside = 1.0 - smoothstep(-0.006, 0.006, s);
  base = mix(base, inTint.rgb * 0.5, rim);
  base = mix(base, vec3(1.0), inside);
  alpha = max(alpha, max(rim * 0.9, inside));
  return vec4(base, alpha);
}
)";

// The end of the surfaces' program.
inline constexpr const char* kSurfaceMain = R"(
void main() {
  readInstance();
  fragColour = shadeSurface();
}
)";

// What the sea reads besides its instance.
inline constexpr const char* kSeaInputs = R"(
in vec3 vWorld;
in vec3 vNormal;
uniform vec3 uLightDir;
uniform vec3 uCameraPos;
out vec4 fragColour;
)";

inline constexpr const char* kWaterFragment = R"(
uniform float uWaterTime;
uniform sampler2D uShore;
uniform vec4 uShoreRect;  // world x, z of the shore map's corner, and its width and depth
uniform float uShoreRange;
vec4 shadeWater() {
  vec2 p = vWorld.xz;
  vec2 suv = (p - uShoreRect.xy) / uShoreRect.zw;
  float shore = 1.0;
  if (suv.x > 0.0 && suv.y > 0.0 && suv.x < 1.0 && suv.y < 1.0) shore = texture(uShore, suv).r;
  float d = shore * uShoreRange;  // world distance to the island's edge
  // Small ripples bend the normal for the glints (a few crossing waves: cheap and never still).
  vec2 q = p * 2.2 + vec2(uWaterTime * 0.25, -uWaterTime * 0.18);
  vec2 r = vec2(sin(q.x * 1.7 + q.y * 0.9 + uWaterTime * 1.3) + sin(q.y * 2.9 - q.x * 0.6),
                sin(q.y * 1.9 - q.x * 1.1 - uWaterTime * 1.1) + sin(q.x * 3.1 + q.y * 0.4)) * 0.25;
  vec3 N = normalize(vNormal + vec3(r.x, 0.0, r.y) * 0.35);
  vec3 V = normalize(uCameraPos - vWorld);
  vec3 L = normalize(uLightDir);
  vec3 deep = inTint.rgb * vec3(0.55, 0.75, 0.95);
  vec3 shallow = mix(inTint.rgb, vec3(0.45, 0.9, 0.88), 0.55);
  float nearIsland = 1.0 - smoothstep(0.0, 1.6, d);
  vec3 colour = mix(deep, shallow, nearIsland * 0.85);
  // Light streaks drifting over the water.
  float streak = valueNoise(p * vec2(0.9, 3.0) + vec2(uWaterTime * 0.12, uWaterTime * 0.3));
  colour += vec3(0.05, 0.07, 0.08) * smoothstep(0.55, 0.9, streak);
  float fresnel = pow(1.0 - max(dot(N, V), 0.0), 4.0);
  colour = mix(colour, vec3(0.75, 0.86, 0.96), fresnel * 0.5);
  float shine = pow(max(dot(reflect(-L, N), V), 0.0), 90.0);
  colour += vec3(1.0, 0.97, 0.9) * shine * 0.8;
  // Foam: a rim hugging the island and soft rings running out from it (only near the island).
  if (d < 0.75) {
    float wobble = valueNoise(p * 3.0 + uWaterTime * 0.4) * 0.12;
    float rim = 1.0 - smoothstep(0.03, 0.14, d + wobble * 0.5);
    float rings = smoothstep(0.6, 0.95, sin(d * 18.0 - uWaterTime * 2.2 + wobble * 10.0)) * (1.0 - smoothstep(0.15, 0.7, d));
    float foam = clamp(rim + rings * 0.55, 0.0, 1.0) * (0.8 + 0.2 * sin(p.x * 23.0 + p.y * 17.0 + uWaterTime * 3.0));
    colour = mix(colour, vec3(0.95, 0.98, 1.0), foam * 0.85);
  }
  // Far water fades into the haze.
  float far = smoothstep(14.0, 34.0, length(vWorld - uCameraPos));
  colour = mix(colour, vec3(0.55, 0.78, 0.9), far);
  return vec4(colour, 1.0);
}
void main() {
  readInstance();
  fragColour = shadeWater();
}
)";

// The flat program's vertices (QuadVertex): quads of world sprites and billboards, blob shadows,
// screen pictures, letters and boxes, at their place; with uKind 3 the hover light's triangles,
// placed by a view and projection that include the tile's placement (their colour holds the
// position on the tile and the height of the normal).
inline constexpr const char* kFlatVertex = R"(
layout(location = 0) in vec3 aPos;
layout(location = 1) in vec2 aUv;
layout(location = 2) in vec4 aColour;
uniform mat4 uViewProj;
out vec2 vUv;
out vec4 vColour;
void main() {
  vUv = aUv;
  vColour = aColour;
  gl_Position = uViewProj * vec4(aPos, 1.0);
}
)";

// Everything see-through in one program (uKind): 0 a picture (world sprites and billboards, blob shadows,
// screen pictures), 1 letters (signed-distance text with an optional outline), 2 a rounded box of
// the screens (a gradient fill, a border and a soft drop shadow, all from one distance function;
// aUv holds the position relative to the box centre in reference pixels). Pictures are sampled on
// unit 0 and the letters on unit 1, each always from a texture of one kind, so that a software
// renderer compiles the program once for all of them; 3 the hover light (hoverLight above).
inline constexpr const char* kFlatFragment = R"(
in vec2 vUv;
uniform int uKind;
uniform sampler2D uTexture;
uniform sampler2D uFont;
uniform vec4 uOutlineColour;
uniform float uOutline;  // outline width in distance units (0 for none)
uniform vec2 uHalfSize;
uniform float uRadius;
uniform vec4 uTop;
uniform vec4 uBottom;
uniform vec4 uBorder;
uniform float uBorderWidth;
uniform float uSoftness;  // > 0: a blurred shadow instead of a crisp box
uniform float uGloss;
uniform float uFillTo;    // the box is cut off right of this x (relative), for bars
out vec4 fragColour;
vec4 picture() { return texture(uTexture, vUv) * vColour; }
vec4 letters() {
  float d = texture(uFont, vUv).r;
  float w = max(fwidth(d) * 0.75, 0.004);
  float fill = smoothstep(0.5 - w, 0.5 + w, d);
  float outer = smoothstep(0.5 - uOutline - w, 0.5 - uOutline + w, d);
  vec4 outline = vec4(uOutlineColour.rgb, uOutlineColour.a * outer);
  vec4 c = mix(outline, vColour, fill);
  c.a = max(outline.a, vColour.a * fill);
  if (uOutline <= 0.0) c = vec4(vColour.rgb, vColour.a * fill);
  return c;
}
float sdRound(vec2 p, vec2 b, float r) {
  vec2 q = abs(p) - b + vec2(r);
  return length(max(q, 0.0)) + min(max(q.x, q.y), 0.0) - r;
}
vec4 box() {
  float d = sdRound(vUv, uHalfSize, min(uRadius, min(uHalfSize.x, uHalfSize.y)));
  if (uSoftness > 0.0) {
    float a = 1.0 - smoothstep(-uSoftness, uSoftness, d);
    return vec4(uTop.rgb, uTop.a * a * vColour.a);
  }
  float aa = max(fwidth(d), 0.0001);
  float inside = clamp(0.5 - d / aa, 0.0, 1.0);
  float cut = clamp(0.5 - (vUv.x - uFillTo) / max(fwidth(vUv.x), 0.0001), 0.0, 1.0);
  float t = clamp(0.5 + 0.5 * vUv.y / uHalfSize.y, 0.0, 1.0);
  vec4 fill = mix(uBottom, uTop, t);
  // A glossy band over the upper half.
  float gloss = uGloss * smoothstep(0.45, 0.6, t) * (1.0 - smoothstep(0.85, 1.0, t));
  fill.rgb = mix(fill.rgb, vec3(1.0), gloss * 0.25);
  float border = clamp(0.5 - (d + uBorderWidth) / aa, 0.0, 1.0);
  vec4 c = uBorderWidth > 0.0 ? mix(uBorder, fill, border) : fill;
  c.a *= inside * cut * vColour.a;
  return c;
}
void main() {
  vec4 c = uKind == 3 ? hoverLight() : (uKind == 2 ? box() : (uKind == 1 ? letters() : picture()));
  // A soft shadow and the hover light's walls fade out to nothing; everything else drops what it
  // does not cover.
  if (c.a < 0.004 && !(uKind == 2 && uSoftness > 0.0) && uKind != 3) discard;
  fragColour = c;
}
)";

}  // namespace hh::render::shaders
