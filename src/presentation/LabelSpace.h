#pragma once
// Where the world's labels come out on the screen. Numbers and sums face the camera, and their
// digits are held to a least height so that they stay readable in a small window, so a label may
// be drawn larger than its size says. The renderer draws labels at DrawnLabelSize, the path assist
// places its sums and the promotion bubble keeps clear of them with these boxes, and the level
// checker checks with the same boxes that no label covers another. Boxes are in reference pixels of
// the camera's screen (see Camera), which do not depend on the window's shape; the least digit
// height does.
#include <string_view>

#include "platform/core/Math.h"

namespace hh {

class Camera;
class FlatPicture;
class TextLabel;

// Least height of a label's digits, in pixels per 720 of the window's shorter side.
constexpr float kMinDigitPixels = 24.0f;
// Height of digits as a share of the font size, of the game's bold font.
constexpr float kLabelCapHeight = 0.73f;
// The colour's symbol tab beside a group badge (world units), and its lift above a base.
constexpr float kTabSize = 0.36f;
constexpr float kBaseTabHeight = 1.15f;

// A rectangle of screen space, lower-left and upper-right corners.
struct LabelBox {
  Vec2 lo{0}, hi{0};
  bool empty() const { return hi.x <= lo.x || hi.y <= lo.y; }
  bool Overlaps(const LabelBox& o) const {
    return !empty() && !o.empty() && lo.x < o.hi.x && o.lo.x < hi.x && lo.y < o.hi.y && o.lo.y < hi.y;
  }
  LabelBox Joined(const LabelBox& o) const;
  LabelBox Moved(Vec2 by) const { return {lo + by, hi + by}; }
  Vec2 centre() const { return (lo + hi) * 0.5f; }
  Vec2 half() const { return (hi - lo) * 0.5f; }
};

// Font size a label of `size` placed at `at` is drawn at, for the camera in its window (viewAspect).
float DrawnLabelSize(const Camera& camera, float size, Vec3 at, float capHeight = kLabelCapHeight);
// Screen pixels per world unit at `at` (reference pixels, at the point's depth).
float PixelsPerUnit(const Camera& camera, Vec3 at);
// Width of a line of the game's font in ems (digits, spaces, '/', and the letters of "Max").
float TextWidthEm(std::string_view text);

// A label's text as drawn at `at`, with the rim of its outline.
LabelBox TextBox(const Camera& camera, Vec3 at, std::string_view text, float size);
// A tile's number: its text with the badge behind it and, on a group badge, the colour's symbol tab
// beside it (`badge` null or not shown: the text alone).
LabelBox NumberBox(const Camera& camera, const TextLabel& number, const FlatPicture* badge);

// The colour's symbol tab that a base shows above the heads of its crowd (`base`: the tile's place).
LabelBox BaseTabBox(const Camera& camera, Vec3 base);

// A path sum: its text with the colour's symbol at its left, the symbol as tall as the digits and a
// little more. SumSymbolOffset is the symbol's centre from the text's centre, in drawn font sizes
// along the camera's right (negative: left of the text).
float SumSymbolSide(float drawnSize);
float SumSymbolOffset(std::string_view text);
LabelBox SumBox(const Camera& camera, Vec3 at, std::string_view text, float size);

// The promotion bubble (a screen panel of `size` at `centre`) with its tail and the room it bobs in.
LabelBox BubbleBox(Vec2 centre, Vec2 size);

}  // namespace hh
