/*
 * Draws the two-dimensional screens from the world's objects, with the ad layer on top. Draw sets
 * the frame's clip matrix and visible rectangle, keeps a list of drawable objects and sends them
 * to DrawButton, DrawBar or DrawImage, with Label for loose text. These build their looks from
 * Shape, Shadow, Picture and Text, which read clip_ and so belong inside a Draw. Nothing is
 * sorted: what is drawn later lies on top. Words in object and sprite names choose much of the
 * look. Init must succeed before the first Draw.
 */
#include "render/UiRenderer.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdlib>
#include <string>
#include <vector>

#include "render/Shaders.h"
#include "platform/core/SceneObject.h"
#include "platform/world/World.h"
#include "platform/media/UI.h"

namespace hh::render {

namespace {

glm::vec4 ToVec(Color c) { return {c.r, c.g, c.b, c.a}; }

// Only the name is lowered, so the word must be given in lower case. It matches anywhere in the
// name: "PlayButton" has "play".
bool Has(const std::string& name, const char* word) {
  std::string lower(name);
  // The unsigned char parameter matters: std::tolower is undefined for the negative values a plain
  // char can hold.
  std::transform(lower.begin(), lower.end(), lower.begin(), [](unsigned char c) { return std::tolower(c); });
  return lower.find(word) != std::string::npos;
}

// A factor below 1 darkens and one above 1 brightens up to white at most; the alpha is left alone
// so that see-through colours stay so.
glm::vec4 Shade(glm::vec4 c, float k) { return {glm::min(glm::vec3(c) * k, glm::vec3(1.0f)), c.a}; }
glm::vec4 Lighten(glm::vec4 c, float k) { return {glm::mix(glm::vec3(c), glm::vec3(1.0f), k), c.a}; }

// The weights add up to 1, so white gives 1 and black 0. It greys disabled buttons and decides
// which labels get an outline.
float Luminance(glm::vec4 c) { return 0.299f * c.r + 0.587f * c.g + 0.114f * c.b; }

const glm::vec4 kInk(0.12f, 0.18f, 0.27f, 1);

}  // namespace

UiRenderer::UiRenderer() = default;
UiRenderer::~UiRenderer() = default;

bool UiRenderer::Init(Programs& programs, const FontAtlas* bold, const Texture* boldTexture, const FontAtlas* regular,
                      const Texture* regularTexture, PictureBook* pictures, std::string& error) {
  // The pointers are kept, not the things they point to, so fonts, textures, pictures and programs
  // must outlive the renderer.
  pictures_ = pictures;
  bold_ = bold;
  boldTexture_ = boldTexture;
  // Font and texture fall back separately, so the regular pair has to be given or left out
  // together: glyph positions from one font fit only its own texture.
  regular_ = regular ? regular : bold;
  regularTexture_ = regularTexture ? regularTexture : boldTexture;
  programs_ = &programs;
  // Every screen has panels or buttons.
  if (!programs.Build(Program::Flat, error)) return false;
  quads_.Init();
  return true;
}

// The search begins at the object itself and climbs, so a caption without a rectangle takes its
// nearest ancestor's. Null means there is none, and Draw then skips the object.
const ScreenRect* UiRenderer::RectOf(const SceneObject& object) {
  for (const Placement* t = &object.placement; t; t = t->parent())
    if (const auto* rect = t->object->Find<ScreenRect>()) return rect;
  return nullptr;
}

glm::vec4 UiRenderer::AdCloseButton(const ScreenFit& fit) {
  const glm::vec4 v = fit.VisibleReference();
  // Centre and full size. With a visible corner at (1080, 1920) the centre is (990, 1830), 30
  // units clear of both edges; a wider or taller window does not move it further out.
  return {std::min(v.z, 1080.0f) - 90.0f, std::min(v.w, 1920.0f) - 90.0f, 120.0f, 120.0f};
}

glm::vec4 UiRenderer::AdBannerArea(const ScreenFit& fit) {
  const glm::vec4 v = fit.VisibleReference();
  // Also centre and full size: a strip 150 high along the bottom of the visible area, hence the
  // centre 75 above its lower edge.
  return {(v.x + v.z) * 0.5f, v.y + 75.0f, v.z - v.x, 150.0f};
}

// Draws one rounded box. The vertices carry their offset from the box's centre as texture
// coordinates, in the same units as uHalfSize, rather than the usual 0 to 1.
void UiRenderer::Shape(const Box& box, float radius, glm::vec4 top, glm::vec4 bottom, glm::vec4 border,
                       float borderWidth, float gloss, float fillTo) {
  ShaderProgram& program = programs_->UseFlat(Flat::Box, clip_, nullptr, boldTexture_);
  program.Set("uHalfSize", box.half);
  program.Set("uRadius", radius);
  program.Set("uTop", top);
  program.Set("uBottom", bottom);
  program.Set("uBorder", border);
  program.Set("uBorderWidth", borderWidth);
  // Shadow draws with the same Flat::Box and sets a softness of its own, so it is put back to 0
  // here.
  program.Set("uSoftness", 0.0f);
  program.Set("uGloss", gloss);
  program.Set("uFillTo", fillTo);
  // The quad reaches 2 units past the box on each side, so the shape's edge does not fall on the
  // quad's edge.
  const glm::vec2 h = box.half + glm::vec2(2.0f);
  const glm::vec4 c(1);
  auto at = [&](float x, float y) { return QuadVertex{{box.centre.x + x, box.centre.y + y, 0}, {x, y}, c}; };
  quads_.Draw({at(-h.x, -h.y), at(h.x, -h.y), at(h.x, h.y), at(-h.x, -h.y), at(h.x, h.y), at(-h.x, h.y)});
  ++drawn_;
}

void UiRenderer::Shadow(const Box& box, float radius, float softness, glm::vec4 colour) {
  ShaderProgram& program = programs_->UseFlat(Flat::Box, clip_, nullptr, boldTexture_);
  program.Set("uHalfSize", box.half);
  program.Set("uRadius", radius);
  program.Set("uTop", colour);
  program.Set("uSoftness", softness);
  // The quad grows by twice the softness on each side to give the blur room: a softness of 16 adds
  // 32 units. Unlike Shape, Picture and Text, a shadow is not counted in drawn_.
  const glm::vec2 h = box.half + glm::vec2(softness * 2.0f);
  const glm::vec4 c(1);
  auto at = [&](float x, float y) { return QuadVertex{{box.centre.x + x, box.centre.y + y, 0}, {x, y}, c}; };
  quads_.Draw({at(-h.x, -h.y), at(h.x, -h.y), at(h.x, h.y), at(-h.x, -h.y), at(h.x, h.y), at(-h.x, h.y)});
}

void UiRenderer::Picture(const Texture& texture, const Box& box, glm::vec4 colour) {
  programs_->UseFlat(Flat::Picture, clip_, &texture, boldTexture_);
  // The texture's v runs from 1 at the bottom to 0 at the top, as y points up. A negative half
  // height swaps lo and hi and so turns the picture over, which the speech bubble's tail relies
  // on.
  const glm::vec2 lo = box.centre - box.half, hi = box.centre + box.half;
  const QuadVertex a{{lo.x, lo.y, 0}, {0, 1}, colour}, b{{hi.x, lo.y, 0}, {1, 1}, colour},
      c{{hi.x, hi.y, 0}, {1, 0}, colour}, d{{lo.x, hi.y, 0}, {0, 0}, colour};
  quads_.Draw({a, b, c, a, c, d});
  ++drawn_;
}

// Splits the text at line breaks, cuts lines that are far too wide in two, and stacks the result
// about the centre. Text does the drawing and shrinks whatever is still too wide.
void UiRenderer::Label(const std::string& text, float size, glm::vec2 centre, float maxWidth, glm::vec4 colour,
                       bool outline) {
  std::vector<std::string> lines;
  for (size_t start = 0;;) {
    const size_t end = text.find('\n', start);
    lines.push_back(text.substr(start, end == std::string::npos ? std::string::npos : end - start));
    if (end == std::string::npos) break;
    start = end + 1;
  }
  if (bold_ && maxWidth > 0) {
    std::vector<std::string> wrapped;
    for (const std::string& line : lines) {
      const float width = bold_->Measure(line, size);
      size_t cut = std::string::npos;
      if (width > maxWidth * 1.25f) {
        // The space nearest the middle.
        for (size_t i = 0; i < line.size(); ++i)
          if (line[i] == ' ' && (cut == std::string::npos ||
                                 std::abs(static_cast<long>(i) - static_cast<long>(line.size() / 2)) <
                                     std::abs(static_cast<long>(cut) - static_cast<long>(line.size() / 2))))
            cut = i;
      }
      if (cut == std::string::npos) {
        wrapped.push_back(line);
      } else {
        wrapped.push_back(line.substr(0, cut));
        wrapped.push_back(line.substr(cut + 1));
      }
    }
    lines = std::move(wrapped);
  }
  const float step = size * 1.15f;
  // There is at least one line here, even for empty text, so the subtraction cannot wrap. Three
  // lines of size 40 have a step of 46 and lie at +46, 0 and -46 from the centre.
  float y = centre.y + step * 0.5f * static_cast<float>(lines.size() - 1);
  for (const std::string& line : lines) {
    Text(line, size, {centre.x, y}, maxWidth, colour, outline);
    y -= step;
  }
}

// Draws one line centred on a point and returns the width it took, or 0 when there is no font,
// texture or text. A maxWidth of 0 means no limit.
float UiRenderer::Text(const std::string& text, float size, glm::vec2 centre, float maxWidth, glm::vec4 colour,
                       bool outline, bool regular) {
  const FontAtlas* font = regular ? regular_ : bold_;
  const Texture* texture = regular ? regularTexture_ : boldTexture_;
  if (!font || !texture || text.empty()) return 0;
  float width = font->Measure(text, size);
  if (maxWidth > 0 && width > maxWidth) {
    // Shrinks the letters in proportion: size 40 at a width of 500 with 400 allowed becomes size
    // 32. This must come before the origin, which depends on both size and width.
    size *= maxWidth / width;
    width = maxWidth;
  }
  std::vector<GlyphQuad> glyphs;
  // Layout starts at the left end of the baseline, so going down half a capital's height centres
  // the capitals on the point.
  const glm::vec2 origin(centre.x - width * 0.5f, centre.y - font->capHeight() * size * 0.5f);
  ShaderProgram& program = programs_->UseFlat(Flat::Letters, clip_, nullptr, texture);
  auto draw = [&](glm::vec2 offset, glm::vec4 c, float outlineWidth, glm::vec4 outlineColour) {
    // The buffer is shared by the passes, so the shadow's glyphs have to go before the letters are
    // laid out.
    glyphs.clear();
    font->Layout(text, size, origin + offset, glyphs);
    std::vector<QuadVertex> v;
    v.reserve(glyphs.size() * 6);
    for (const GlyphQuad& g : glyphs) {
      const QuadVertex a{{g.p0.x, g.p0.y, 0}, g.uv0, c}, b{{g.p1.x, g.p0.y, 0}, {g.uv1.x, g.uv0.y}, c},
          cc{{g.p1.x, g.p1.y, 0}, g.uv1, c}, d{{g.p0.x, g.p1.y, 0}, {g.uv0.x, g.uv1.y}, c};
      v.insert(v.end(), {a, b, cc, a, cc, d});
    }
    program.Set("uOutline", outlineWidth);
    program.Set("uOutlineColour", outlineColour);
    quads_.Draw(v);
  };
  if (outline) {
    // A soft drop shadow, then the letters with a dark rim: readable over water, sand and the pale
    // sky alike (the rim sets white letters off at 4.5:1 or more even on the smallest phone).
    draw({size * 0.03f, -size * 0.06f}, glm::vec4(0.02f, 0.08f, 0.16f, 0.5f * colour.a), 0.26f,
         glm::vec4(0.02f, 0.08f, 0.16f, 0.4f * colour.a));
    // Second, so that the letters blend over their shadow and not under it.
    draw({0, 0}, colour, 0.22f, glm::vec4(0.05f, 0.11f, 0.21f, colour.a));
  } else {
    draw({0, 0}, colour, 0.0f, glm::vec4(0));
  }
  // Counted once, although outlined text takes two draws.
  ++drawn_;
  return width;
}

const Texture& UiRenderer::IconTexture(Icon icon) {
  // Icons and symbols share icons_: an icon's key is its own value and a symbol's is 1000 more, so
  // icon values must stay below 1000. The picture is taken and uploaded at first use, then the
  // texture is kept.
  auto& slot = icons_[static_cast<int>(icon)];
  if (!slot) {
    slot = std::make_unique<Texture>();
    slot->Upload(pictures_->Take(PictureBook::IconKey(icon)), true);
  }
  return *slot;
}

const Texture& UiRenderer::SymbolTexture(int symbol) {
  auto& slot = icons_[1000 + symbol];
  if (!slot) {
    slot = std::make_unique<Texture>();
    slot->Upload(pictures_->Take(PictureBook::SymbolKey(static_cast<KeySymbol>(symbol))), true);
  }
  return *slot;
}

const Texture& UiRenderer::ToggleTexture(bool on) {
  auto& slot = on ? toggleOn_ : toggleOff_;
  if (!slot) {
    slot = std::make_unique<Texture>();
    slot->Upload(pictures_->Take(PictureBook::ToggleKey(on)), true);
  }
  return *slot;
}

// Draws the whole button, its picture and caption included, in one of two looks: a settings row if
// the sprite's name has "toggle", else a raised button.
void UiRenderer::DrawButton(const SceneObject& object, const Box& box, const Button* pressed, float realTime) {
  const auto* image = object.Find<ScreenPicture>();
  const auto* caption = object.Find<ScreenText>();
  const auto* button = object.Find<Button>();
  const std::string sprite = image && image->sprite ? image->sprite->name : std::string();
  const bool down = button && button == pressed;
  const std::string text = caption ? caption->text : std::string();
  const float fontSize = caption ? caption->fontSize : 56.0f;
  const Icon icon = IconForName(object.name);

  if (Has(sprite, "toggle")) {
    // A settings row: a white card with the setting's icon and name, and the switch at the right.
    const bool on = !Has(sprite, "off");
    Box card = box;
    // A pressed row sinks by 4. Icon, switch and text are all placed from card.centre, so they
    // sink with it.
    if (down) card.centre.y -= 4;
    Shadow({card.centre + glm::vec2(0, -8), card.half}, 40, 14, glm::vec4(0.0f, 0.05f, 0.12f, 0.35f));
    Shape(card, 40, glm::vec4(1, 1, 1, 0.98f), glm::vec4(0.9f, 0.93f, 0.97f, 0.98f), glm::vec4(0.75f, 0.82f, 0.9f, 1), 3);
    // The row's parts scale with its height. At 120 high the icon's disc has a radius of 40.8 and
    // sits 66 in from the left, and the switch's centre is 102 in from the right.
    const float h = box.half.y * 2;
    const glm::vec2 iconCentre(card.centre.x - card.half.x + h * 0.55f, card.centre.y);
    Shape({iconCentre, glm::vec2(h * 0.34f)}, h * 0.34f, glm::vec4(0.3f, 0.6f, 0.95f, 1),
          glm::vec4(0.2f, 0.45f, 0.85f, 1));
    if (icon != Icon::None) Picture(IconTexture(icon), {iconCentre, glm::vec2(h * 0.22f)});
    const Box sw{{card.centre.x + card.half.x - h * 0.85f, card.centre.y}, {h * 0.58f, h * 0.31f}};
    Picture(ToggleTexture(on), sw);
    const float textLeft = iconCentre.x + h * 0.5f;
    const float textRight = sw.centre.x - sw.half.x - 20;
    // Text centres what it draws, so to start the name at textLeft its centre is moved right by
    // half the drawn width. That width is capped at the room, as Text shrinks a longer name to it.
    const float width = bold_ ? std::min(bold_->Measure(text, fontSize), textRight - textLeft) : 0;
    Text(text, fontSize, {textLeft + width * 0.5f, card.centre.y}, textRight - textLeft, kInk, false);
    return;
  }

  glm::vec4 colour = image ? ToVec(image->color) : glm::vec4(0.2f, 0.56f, 0.9f, 1);
  // A disabled button turns grey but keeps its light or dark character: the luminance is squeezed
  // into 0.1 to 0.9, so the default blue, about 0.49, stays near 0.49.
  if (button && !button->interactable) colour = glm::vec4(glm::vec3(Luminance(colour)) * 0.8f + 0.1f, colour.a);
  const float radius = std::min(box.half.y, 44.0f);
  // How far the base shows below the face. A half height of 60 gives 8.4; pressing lowers the face
  // by 6.72 of that, leaving a thin edge of 1.68 while the base stays put.
  const float depth = std::clamp(box.half.y * 0.14f, 6.0f, 12.0f);
  const float lift = down ? depth * 0.8f : 0.0f;
  // The candy look: a soft shadow, a darker base under the face, a gradient face with a light rim.
  Shadow({box.centre + glm::vec2(0, -depth - 8), box.half}, radius, 16, glm::vec4(0.0f, 0.05f, 0.12f, 0.35f));
  Shape({box.centre + glm::vec2(0, -depth), box.half}, radius, Shade(colour, 0.62f), Shade(colour, 0.55f));
  Box face{box.centre + glm::vec2(0, -lift), box.half};
  // A slow breathing shine on the main call to action keeps the start screen alive.
  const float shine = Has(object.name, "play") || Has(object.name, "next") ? 0.5f + 0.5f * std::sin(realTime * 3.0f) : 0;
  Shape(face, radius, Lighten(colour, 0.18f + 0.06f * shine), Shade(colour, 0.92f), glm::vec4(1, 1, 1, 0.45f), 4, 1.0f);

  const float contentH = box.half.y * 2;
  const float iconSize = contentH * 0.46f;
  const float gap = contentH * 0.14f;
  const float textSize = std::min(fontSize, contentH * 0.5f);
  const float textWidth = bold_ ? bold_->Measure(text, textSize) : 0;
  // A quarter of the height is kept free at each end. A button 480 by 120 has a room of 420; its
  // icon of 55.2 and gap of 16.8 leave 348 for a caption beside them.
  const float room = box.half.x * 2 - contentH * 0.5f;
  const glm::vec4 textColour(1, 1, 1, 1);
  // Three cases, for that same button: a caption 300 wide gets its icon beside it, one of 360 fits
  // only alone and loses the icon, and one of 430 gives way to the icon. Without an icon, a long
  // caption is shrunk to the room.
  if (icon != Icon::None && iconSize + gap + textWidth <= room) {
    const float total = iconSize + gap + textWidth;
    const float left = face.centre.x - total * 0.5f;
    const glm::vec2 ic(left + iconSize * 0.5f, face.centre.y);
    // The same icon in a dark tint, a little right and down, serves as its shadow and so has to be
    // drawn first.
    Picture(IconTexture(icon), {ic + glm::vec2(2, -4), glm::vec2(iconSize * 0.5f)}, glm::vec4(0, 0.05f, 0.15f, 0.35f));
    Picture(IconTexture(icon), {ic, glm::vec2(iconSize * 0.5f)});
    // No width limit is needed, as this branch has already checked that icon and text fit.
    Text(text, textSize, {left + iconSize + gap + textWidth * 0.5f, face.centre.y}, 0, textColour, true);
  } else if (icon != Icon::None && textWidth > room) {
    // Too small for its caption (the corner settings button): the icon says it.
    const float s = contentH * 0.62f;
    Picture(IconTexture(icon), {face.centre + glm::vec2(2, -4), glm::vec2(s * 0.5f)}, glm::vec4(0, 0.05f, 0.15f, 0.35f));
    Picture(IconTexture(icon), {face.centre, glm::vec2(s * 0.5f)});
  } else {
    Text(text, textSize, face.centre, room, textColour, true);
  }
}

// Draws a slider as a water gauge, from back to front: frame, trough, filling, highlight, drop.
// The object must have a Slider; a picture is optional and only lends its colour.
void UiRenderer::DrawBar(const SceneObject& object, const Box& box, float realTime) {
  const auto* slider = object.Find<Slider>();
  const auto* image = object.Find<ScreenPicture>();
  const glm::vec4 colour = image ? ToVec(image->color) : glm::vec4(0.3f, 0.75f, 0.95f, 1);
  const float range = slider->maxValue - slider->minValue;
  // An empty or reversed range counts as an empty bar, which also avoids dividing by zero; values
  // outside the range stop at the ends.
  const float fraction = range > 0 ? std::clamp((slider->value - slider->minValue) / range, 0.0f, 1.0f) : 0.0f;
  const float r = box.half.y;
  Shadow({box.centre + glm::vec2(0, -4), box.half + glm::vec2(6)}, r + 6, 8, glm::vec4(0, 0.05f, 0.12f, 0.3f));
  Shape({box.centre, box.half + glm::vec2(6)}, r + 6, glm::vec4(1, 1, 1, 0.95f), glm::vec4(0.85f, 0.9f, 0.96f, 0.95f));
  Shape(box, r, glm::vec4(0.1f, 0.2f, 0.32f, 0.75f), glm::vec4(0.14f, 0.26f, 0.4f, 0.75f));
  // An empty bar has to skip this, because the least width below would still show a round blob of
  // water.
  if (fraction > 0) {
    // The water rises: blue, turning to orange and red in the last quarter.
    const float late = std::clamp((fraction - 0.72f) / 0.28f, 0.0f, 1.0f);
    glm::vec4 fill = glm::mix(colour, glm::vec4(1.0f, 0.55f, 0.15f, 1), std::min(late * 2.0f, 1.0f));
    fill = glm::mix(fill, glm::vec4(0.95f, 0.25f, 0.2f, 1), std::max(late * 2.0f - 1.0f, 0.0f));
    // Never narrower than the bar is high, so the rounded ends keep their shape: in a bar 600 by
    // 40, 2% would be 12 wide and is drawn as 40. The fill is then placed from the bar's left end.
    const float w = std::max(box.half.y * 2, box.half.x * 2 * fraction);
    const Box f{{box.centre.x - box.half.x + w * 0.5f, box.centre.y}, {w * 0.5f, box.half.y}};
    Shape(f, r, Lighten(fill, 0.25f), Shade(fill, 0.85f), glm::vec4(0), 0, 1.0f);
    // A highlight running along the water.
    const float run = std::fmod(realTime * 0.35f, 1.0f);
    const float x = f.centre.x - f.half.x + 2 * f.half.x * run;
    Shape({{x, box.centre.y + box.half.y * 0.35f}, {std::min(40.0f, f.half.x), box.half.y * 0.18f}},
          box.half.y * 0.18f, glm::vec4(1, 1, 1, 0.35f), glm::vec4(1, 1, 1, 0.35f));
  }
  // The drop at the start of the bar says what it measures.
  const glm::vec2 dropAt(box.centre.x - box.half.x - 4, box.centre.y);
  // The disc is 1.3 times as wide as the bar is high. It is drawn after the water because it
  // covers the bar's left end.
  const float ds = box.half.y * 2.6f;
  Shape({dropAt, glm::vec2(ds * 0.5f)}, ds * 0.5f, glm::vec4(1, 1, 1, 1), glm::vec4(0.88f, 0.93f, 0.98f, 1),
        glm::vec4(0.7f, 0.8f, 0.9f, 1), 3);
  Picture(IconTexture(Icon::Drop), {dropAt, glm::vec2(ds * 0.34f)}, glm::vec4(0.2f, 0.55f, 0.92f, 1));
}

// The object must have a ScreenPicture. The tests go from special to general and the first match
// returns, so their order matters: whatever none of them claims is drawn as a panel.
void UiRenderer::DrawImage(const SceneObject& object, const Box& box, float realTime) {
  const auto* image = object.Find<ScreenPicture>();
  const std::string sprite = image->sprite ? image->sprite->name : std::string();
  const glm::vec4 colour = ToVec(image->color);
  if (Has(sprite, "hand")) {
    // The tutorial hand bobs a little towards the ring it points at.
    const float bob = Has(sprite, "clicked") ? 0.0f : 10.0f * std::sin(realTime * 5.0f);
    // Only the picture's alpha is used: the hand keeps its own colours but can still fade.
    Picture(IconTexture(IconForName(sprite)), {box.centre + glm::vec2(0, bob), box.half}, glm::vec4(1, 1, 1, colour.a));
    return;
  }
  if (Has(sprite, "toggle")) {
    Picture(ToggleTexture(!Has(sprite, "off")), box);
    return;
  }
  if (Has(sprite, "coin")) {
    Picture(IconTexture(Icon::Coin), box, glm::vec4(1, 1, 1, colour.a));
    return;
  }
  // The reference screen is 1080 by 1920, with one unit of slack for rounding. Such a layer is
  // drawn over visible_ and not its own box, so that it also covers what a wider or taller window
  // shows beyond the reference.
  const bool fullScreen = box.half.x * 2 >= 1079.0f && box.half.y * 2 >= 1919.0f;
  if (fullScreen) {
    // A dimming layer over the whole window, a little lighter in the middle.
    const Box all{{(visible_.x + visible_.z) * 0.5f, (visible_.y + visible_.w) * 0.5f},
                  {(visible_.z - visible_.x) * 0.5f, (visible_.w - visible_.y) * 0.5f}};
    Shape(all, 0, Lighten(colour, 0.08f), colour);
    if (Has(object.name, "win")) {
      // Confetti drifting down over the win screen.
      const glm::vec4 paints[] = {{1.0f, 0.8f, 0.2f, 1}, {0.3f, 0.8f, 0.4f, 1}, {0.95f, 0.35f, 0.3f, 1},
                                  {0.62f, 0.4f, 0.9f, 1}, {0.3f, 0.65f, 1.0f, 1}, {1, 1, 1, 1}};
      // 80 more than the visible height, so that a piece starts 40 above the top and starts over
      // 40 below the bottom, where the jump is out of sight.
      const float height = all.half.y * 2 + 80;
      for (int i = 0; i < 48; ++i) {
        // Nothing is stored between frames: each piece's column, speed and start follow from its
        // number alone, and its place from those and the time. Speeds run from 90 to 160.
        const float seed = static_cast<float>(i) * 12.9898f;
        const float fx = std::fmod(std::fabs(std::sin(seed) * 43758.5453f), 1.0f);
        const float speed = 90.0f + 70.0f * std::fmod(std::fabs(std::sin(seed * 1.7f) * 9631.1f), 1.0f);
        const float fall = std::fmod(realTime * speed + fx * height * 3.0f, height);
        const float x = all.centre.x - all.half.x + fx * all.half.x * 2 + 30.0f * std::sin(realTime * 2.0f + seed);
        const float y = all.centre.y + all.half.y + 40 - fall;
        // Changes the half height between 5 and 18, which looks like a tumbling slip of paper.
        const float flip = std::fabs(std::sin(realTime * 4.0f + seed));
        Shape({{x, y}, {12.0f, 5.0f + 13.0f * flip}}, 4, paints[i % 6], Shade(paints[i % 6], 0.8f));
      }
    }
    return;
  }
  // A sprite with "panel" in its name stays a panel even if IconForName finds an icon for it.
  if (const Icon icon = IconForName(sprite); icon != Icon::None && !Has(sprite, "panel")) {
    Picture(IconTexture(icon), box, colour);
    return;
  }
  // A panel: rounded, with a soft shadow; a promotion panel points down at its tile.
  const float radius = std::min(box.half.y, 36.0f);
  // The shadow's strength follows the panel's alpha, so both fade together. It is placed from the
  // unmoved box and stays still while a promotion bubble bobs above it.
  Shadow({box.centre + glm::vec2(0, -8), box.half}, radius, 14, glm::vec4(0, 0.05f, 0.12f, 0.3f * colour.a));
  if (Has(object.name, "promotion")) {
    // A speech bubble pointing down at the tile it introduces, bobbing gently.
    const float bob = 6.0f * std::sin(realTime * 4.0f);
    const Box bubble{box.centre + glm::vec2(0, bob), box.half};
    const glm::vec4 rim(0.3f, 0.6f, 0.95f, colour.a);
    // The negative half height flips the triangle. The tail reaches from 18 above the bubble's
    // lower edge to 42 below it.
    const Box tail{{bubble.centre.x, bubble.centre.y - bubble.half.y - 12}, {34, -30}};
    // The order makes one outline: a slightly larger triangle in the rim's colour, then the bubble
    // with its border, then the tail in the panel's colour, which covers the border where the two
    // join.
    Picture(SymbolTexture(SymbolCode(KeySymbol::Triangle)), {tail.centre + glm::vec2(0, -5), {40, -36}}, rim);
    Shape(bubble, radius, colour, Shade(colour, 0.94f), rim, 5);
    Picture(SymbolTexture(SymbolCode(KeySymbol::Triangle)), tail, colour);
    return;
  }
  Shape(box, radius, Lighten(colour, 0.05f), Shade(colour, 0.92f));
}

void UiRenderer::DrawAds(const ScreenFit& fit, const AdOverlay& ads, float realTime) {
  // A full-screen ad replaces the banner, so the two are not drawn together.
  if (ads.banner && !ads.fullScreen) {
    const glm::vec4 a = AdBannerArea(fit);
    const Box b{{a.x, a.y}, {a.z * 0.5f, a.w * 0.5f}};
    Shape(b, 0, glm::vec4(0.97f, 0.98f, 1.0f, 0.97f), glm::vec4(0.9f, 0.93f, 0.97f, 0.97f));
    // A thin line along the banner's top edge sets it off from the game.
    Shape({{b.centre.x, b.centre.y + b.half.y - 1}, {b.half.x, 2}}, 0, glm::vec4(0.7f, 0.78f, 0.88f, 1),
          glm::vec4(0.7f, 0.78f, 0.88f, 1));
    const glm::vec2 tag(b.centre.x - 330, b.centre.y);
    Shape({tag, {46, 30}}, 10, glm::vec4(0.98f, 0.75f, 0.2f, 1), glm::vec4(0.95f, 0.62f, 0.12f, 1));
    Text("AD", 34, tag, 0, glm::vec4(1), false);
    Text("Sea shells & sunshine: play on!", 40, {b.centre.x + 40, b.centre.y}, 560, kInk, false, true);
  }
  if (!ads.fullScreen) return;
  const Box all{{(visible_.x + visible_.z) * 0.5f, (visible_.y + visible_.w) * 0.5f},
                {(visible_.z - visible_.x) * 0.5f, (visible_.w - visible_.y) * 0.5f}};
  Shape(all, 0, glm::vec4(0.05f, 0.12f, 0.22f, 0.92f), glm::vec4(0.02f, 0.05f, 0.1f, 0.95f));
  // Placed in reference units: the card covers 140 to 940 across and 580 to 1420 up, and the texts
  // and star below are set by hand to lie inside it, so they must be moved with it.
  const Box card{{540, 1000}, {400, 420}};
  Shadow({card.centre + glm::vec2(0, -12), card.half}, 48, 24, glm::vec4(0, 0, 0, 0.5f));
  Shape(card, 48, glm::vec4(1, 1, 1, 1), glm::vec4(0.9f, 0.94f, 0.98f, 1));
  Text(ads.rewarded ? "Rewarded ad" : "Advertisement", 64, {540, 1300}, 720, kInk, false);
  const float bob = 12.0f * std::sin(realTime * 2.5f);
  Picture(IconTexture(Icon::Star), {{540, 1060 + bob}, {120, 120}});
  Text("A short break at the harbor.", 42, {540, 840}, 720, glm::vec4(0.3f, 0.38f, 0.48f, 1), false, true);
  Text("Close it to play on.", 42, {540, 770}, 720, glm::vec4(0.3f, 0.38f, 0.48f, 1), false, true);
  // The button is drawn from the same rectangle that AdCloseButton gives any caller, so picture
  // and place agree.
  const glm::vec4 c = AdCloseButton(fit);
  const Box close{{c.x, c.y}, {c.z * 0.5f, c.w * 0.5f}};
  Shadow({close.centre + glm::vec2(0, -6), close.half}, close.half.x, 10, glm::vec4(0, 0, 0, 0.4f));
  Shape(close, close.half.x, glm::vec4(1, 1, 1, 1), glm::vec4(0.88f, 0.9f, 0.94f, 1));
  Picture(IconTexture(Icon::Cross), {close.centre, close.half * 0.55f}, kInk);
}

// Draws one frame of the screens. The counter, the matrix and the visible rectangle are set first
// because the methods called below read or change them.
void UiRenderer::Draw(World& world, const ScreenFit& fit, float realTime, const Button* pressed, const AdOverlay& ads) {
  drawn_ = 0;
  quads_.BeginFrame();
  // The loop below replaces this matrix's z row with minus its w row, so z divided by w comes to
  // -1 at every vertex, whatever its own z.
  clip_ = fit.ReferenceToClip();
  // The screens lie on the near plane (depth 0) and are drawn in the scene's state for its see-through
  // things (depth test, no depth writes, blending), where they always pass: a software renderer
  // compiles a shader again for each draw state, and the sprite and text shaders serve both.
  for (int c = 0; c < 4; ++c) clip_[c][2] = -clip_[c][3];
  visible_ = fit.VisibleReference();
  SeeThroughState();

  {
    // The objects with something to draw, listed as they come.
    const auto& objects = world.objects();
    const size_t from = list_.ListFrom(world);
    // A start of 0 means listing the world anew, so the old pointers go first; otherwise they
    // would stay and objects would be drawn twice. Any other start only adds the objects from
    // there on.
    if (from == 0) listed_.clear();
    for (size_t i = from; i < objects.size(); ++i) {
      const SceneObject* o = objects[i].get();
      if (o->Find<ScreenPicture>() || o->Find<ScreenText>() || o->Find<Button>() || o->Find<Slider>())
        listed_.push_back(o);
    }
  }
  // The list keeps the world's order, which is also the painting order: a later object covers an
  // earlier one.
  for (const SceneObject* listed : listed_) {
    const SceneObject& o = *listed;
    const auto* image = o.Find<ScreenPicture>();
    const auto* text = o.Find<ScreenText>();
    const auto* button = o.Find<Button>();
    const auto* slider = o.Find<Slider>();
    // The parts are looked up again in each frame, as an object may have lost them since it was
    // listed.
    if (!image && !text && !button && !slider) continue;
    if (!o.shownInTree()) continue;
    const ScreenRect* rect = RectOf(o);
    if (!rect) continue;
    // The rectangle's position is taken as its centre.
    const Box box{rect->position, rect->size * 0.5f};
    if (button) {
      DrawButton(o, box, pressed, realTime);
      // DrawButton has already drawn the picture and caption, so going on would draw them a second
      // time.
      continue;
    }
    // A slider comes before a picture because DrawBar uses the picture only for its colour.
    if (slider) {
      DrawBar(o, box, realTime);
    } else if (image) {
      DrawImage(o, box, realTime);
    }
    if (text && !text->text.empty()) {
      const glm::vec4 colour = ToVec(text->color);
      // Light text gets the dark rim and dark text does not: white has a luminance of 1, kInk
      // about 0.17. The width leaves 2% of the box free on each side.
      Label(text->text, text->fontSize, box.centre, box.half.x * 2 * 0.96f, colour, Luminance(colour) > 0.55f);
    }
  }
  DrawAds(fit, ads, realTime);
  glDisable(GL_BLEND);
  // Depth writes have to come back on, since glClear leaves the depth buffer untouched while they
  // are off.
  glDepthMask(GL_TRUE);
  glDisable(GL_DEPTH_TEST);
}

}  // namespace hh::render
