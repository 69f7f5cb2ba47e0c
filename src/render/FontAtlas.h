#pragma once
// Text with a TrueType font through stb_truetype: the glyphs are baked once into a signed-distance
// atlas, so the same atlas draws crisp text at any size, with an outline when asked.
#include <map>
#include <string>
#include <vector>

#include <glm/glm.hpp>

#include "render/Gl.h"

namespace hh::render {

struct GlyphQuad {
  glm::vec2 p0, p1;    // corners (x right, y up) in the caller's units
  glm::vec2 uv0, uv1;  // atlas coordinates of p0 and p1
};

class FontAtlas {
 public:
  static constexpr float kBakeSize = 48.0f;  // pixel size the distance field is baked at
  static constexpr int kPadding = 6;         // distance field reach around each glyph, in bake pixels

  // Reads the font file and bakes the atlas. On failure returns false with a message.
  bool Load(const std::string& ttfPath, std::string& error);
  // The baked atlas as bytes (metrics, kerning and the distance field) and back: a build without
  // threads bakes it once ahead instead of working the distance fields out at every start. A file
  // of another layout or bake size, or a damaged one, is refused with a message.
  std::vector<unsigned char> Baked() const;
  bool LoadBaked(const std::string& path, std::string& error);
  bool loaded() const { return !glyphs_.empty(); }
  bool HasGlyph(int codepoint) const { return glyphs_.count(codepoint) != 0; }
  const Image& image() const { return atlas_; }
  // The atlas handed over (to go into a texture); image() is empty afterwards.
  Image TakeImage();

  // Width of a line of text at font size `size` (the em height, any unit).
  float Measure(const std::string& utf8, float size) const;
  // Quads of a line starting at `origin` (left end of the baseline), y up.
  void Layout(const std::string& utf8, float size, glm::vec2 origin, std::vector<GlyphQuad>& out) const;
  // Ascent and descent (negative) of the font as fractions of the size.
  float ascent() const { return ascent_; }
  float descent() const { return descent_; }
  // Height of capitals and digits as a fraction of the size.
  float capHeight() const { return capHeight_; }

  static std::vector<int> DecodeUtf8(const std::string& text);
  // Every character the game's texts are written in (printable ASCII: its words, numbers, dates
  // and signs), the glyphs an atlas is baked with; any other is drawn as '?'.
  static std::vector<int> Codepoints();

 private:
  struct Glyph {
    float advance = 0;    // in em
    glm::vec2 offset{0};  // bottom-left of the bitmap relative to the pen, in em (y up)
    glm::vec2 size{0};    // bitmap size in em
    glm::vec2 uv0{0}, uv1{0};
  };
  const Glyph* Find(int codepoint) const;

  std::vector<unsigned char> fontData_;  // the font file, only while baking
  std::map<int, Glyph> glyphs_;
  std::map<std::pair<int, int>, float> kerning_;
  Image atlas_;
  float ascent_ = 0.8f, descent_ = -0.2f, capHeight_ = 0.73f;
};

}  // namespace hh::render
