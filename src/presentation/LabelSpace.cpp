#include "presentation/LabelSpace.h"

#include <algorithm>
#include <cmath>

#include "platform/core/SceneObject.h"
#include "platform/media/Camera.h"
#include "platform/media/Render.h"

namespace hh {

namespace {

// The outline's rim and a hair of room around the glyphs, in ems.
constexpr float kRim = 0.1f;
// Gap between a sum's symbol and its text, in ems.
constexpr float kSymbolGap = 0.15f;

LabelBox Around(Vec2 centre, Vec2 half) { return {centre - half, centre + half}; }

Vec2 OnScreen(const Camera& camera, Vec3 at) {
  const Vec3 s = camera.ToScreen(at);
  return {s.x, s.y};
}

}  // namespace

LabelBox LabelBox::Joined(const LabelBox& o) const {
  if (empty()) return o;
  if (o.empty()) return *this;
  return {glm::min(lo, o.lo), glm::max(hi, o.hi)};
}

float PixelsPerUnit(const Camera& camera, Vec3 at) {
  const Placement& eye = camera.object->placement;
  const float depth = glm::dot(at - eye.position(), eye.forward());
  if (depth <= 0.01f) return 0.0f;
  return camera.screenHeight * 0.5f / (std::tan(camera.fieldOfView * 0.5f * kDegToRad) * depth);
}

float DrawnLabelSize(const Camera& camera, float size, Vec3 at, float capHeight) {
  const float perUnit = PixelsPerUnit(camera, at);
  if (perUnit <= 0.0f) return size;
  // Screen pixels and window pixels differ by one factor over the whole window, so the least
  // height can be worked out in screen pixels over the part of screen space the window shows.
  const ScreenArea v = camera.VisibleArea();
  const float shorter = std::min(v.max.x - v.min.x, v.max.y - v.min.y);
  const float wanted = kMinDigitPixels * shorter / 720.0f;
  const float digits = capHeight * size * perUnit;
  return digits < wanted && digits > 0 ? size * wanted / digits : size;
}

float TextWidthEm(std::string_view text) {
  float width = 0.0f;
  for (char c : text) {
    if (c >= '0' && c <= '9') width += 0.696f;
    else if (c == ' ') width += 0.348f;
    else if (c == '/') width += 0.365f;
    else if (c == 'M') width += 0.995f;
    else if (c == 'a') width += 0.675f;
    else if (c == 'x') width += 0.663f;
    else width += 0.75f;  // wider than most letters of the font, so a box is never short
  }
  return width;
}

LabelBox TextBox(const Camera& camera, Vec3 at, std::string_view text, float size) {
  const float drawn = DrawnLabelSize(camera, size, at);
  const float perUnit = PixelsPerUnit(camera, at);
  if (text.empty() || perUnit <= 0.0f) return {};
  const Vec2 half(TextWidthEm(text) * 0.5f + kRim, kLabelCapHeight * 0.5f + kRim);
  return Around(OnScreen(camera, at), half * drawn * perUnit);
}

LabelBox NumberBox(const Camera& camera, const TextLabel& number, const FlatPicture* badge) {
  const Vec3 at = number.object->placement.position();
  LabelBox box = TextBox(camera, at, number.text, number.size * number.object->placement.worldScale().x);
  if (!badge || !badge->object->shownInTree() || !badge->sprite) return box;
  const float perUnit = PixelsPerUnit(camera, at);
  const float scale = badge->object->placement.worldScale().x;
  const Vec2 centre = OnScreen(camera, badge->object->placement.position());
  box = box.Joined(Around(centre, badge->size * 0.5f * scale * perUnit));
  // A group badge carries its colour's symbol at its upper right.
  const std::string& name = badge->sprite->name;
  const bool group = name.find("Green") != std::string::npos || name.find("Red") != std::string::npos ||
                     name.find("Purple") != std::string::npos;
  if (group) {
    const float r = kTabSize * 0.5f;
    const Vec2 tab = centre + Vec2(badge->size.x * 0.5f + r * 0.6f, badge->size.y * 0.3f) * scale * perUnit;
    box = box.Joined(Around(tab, Vec2(r) * scale * perUnit));
  }
  return box;
}

LabelBox BaseTabBox(const Camera& camera, Vec3 base) {
  const Vec3 at = base + Vec3(0, kBaseTabHeight, 0);
  return Around(OnScreen(camera, at), Vec2(kTabSize * 0.5f * PixelsPerUnit(camera, at)));
}

float SumSymbolSide(float drawnSize) { return drawnSize * (kLabelCapHeight + 2.0f * kRim); }

float SumSymbolOffset(std::string_view text) {
  return -(TextWidthEm(text) * 0.5f + kSymbolGap + (kLabelCapHeight + 2.0f * kRim) * 0.5f);
}

LabelBox SumBox(const Camera& camera, Vec3 at, std::string_view text, float size) {
  const LabelBox words = TextBox(camera, at, text, size);
  if (words.empty()) return words;
  const float em = DrawnLabelSize(camera, size, at) * PixelsPerUnit(camera, at);
  const Vec2 centre = words.centre() + Vec2(SumSymbolOffset(text) * em, 0.0f);
  return words.Joined(Around(centre, Vec2(SumSymbolSide(1.0f) * 0.5f * em)));
}

LabelBox BubbleBox(Vec2 centre, Vec2 size) {
  // The tail hangs 12 + 36 below the panel; the bubble bobs 6 up and down.
  constexpr float kTail = 48.0f, kBob = 6.0f;
  const Vec2 half = size * 0.5f;
  return {centre - Vec2(half.x, half.y + kTail + kBob), centre + Vec2(half.x, half.y + kBob)};
}

}  // namespace hh
