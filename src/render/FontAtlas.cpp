/*
 * Turns a font into a signed-distance atlas with glyph and kerning tables, and lines of text into
 * textured quads. The tables can be filled two ways: Load works the distance fields out from a
 * TrueType file, while LoadBaked restores the bytes that Baked wrote. Lengths are kept as
 * fractions of the em, so Measure and Layout need only multiply by the wanted size. Baked reads
 * the atlas's pixels, so it has to run before TakeImage gives them away; Measure and Layout use
 * the tables alone and go on working afterwards.
 */
#include "render/FontAtlas.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <cstdio>
#include <vector>

#define STB_TRUETYPE_IMPLEMENTATION
#define STBTT_STATIC
#include <stb/stb_truetype.h>

#include "render/Jobs.h"

namespace hh::render {

std::vector<int> FontAtlas::DecodeUtf8(const std::string& text) {
  std::vector<int> out;
  for (size_t i = 0; i < text.size();) {
    // Plain char may be signed, so without the cast a byte from 0x80 up could turn negative and
    // pass for ASCII.
    const auto c = static_cast<unsigned char>(text[i]);
    // A byte that starts no sequence, or a sequence cut off by the end of the text, becomes '?'
    // and moves on one byte, so the loop gets to the end on any input.
    int cp = '?';
    size_t len = 1;
    if (c < 0x80) {
      cp = c;
    } else if ((c >> 5) == 0x6 && i + 1 < text.size()) {
      cp = ((c & 0x1f) << 6) | (static_cast<unsigned char>(text[i + 1]) & 0x3f);
      len = 2;
    } else if ((c >> 4) == 0xe && i + 2 < text.size()) {
      // Four bits of the lead byte, then six from each that follows: E2 82 AC gives 0x2000 | 0x80
      // | 0x2C = 0x20AC.
      cp = ((c & 0x0f) << 12) | ((static_cast<unsigned char>(text[i + 1]) & 0x3f) << 6) |
           (static_cast<unsigned char>(text[i + 2]) & 0x3f);
      len = 3;
    } else if ((c >> 3) == 0x1e && i + 3 < text.size()) {
      cp = ((c & 0x07) << 18) | ((static_cast<unsigned char>(text[i + 1]) & 0x3f) << 12) |
           ((static_cast<unsigned char>(text[i + 2]) & 0x3f) << 6) | (static_cast<unsigned char>(text[i + 3]) & 0x3f);
      len = 4;
    }
    out.push_back(cp);
    i += len;
  }
  return out;
}

namespace {
// A whole file's bytes, read with the C library: the browser build reads its atlas at start, and
// the first C++ stream the module opens sets up every locale facet, which costs more than the read.
bool ReadWholeFile(const std::string& path, std::vector<unsigned char>& bytes) {
  std::FILE* f = std::fopen(path.c_str(), "rb");
  if (!f) return false;
  bytes.clear();
  unsigned char buffer[1 << 16];
  size_t n = 0;
  while ((n = std::fread(buffer, 1, sizeof buffer, f)) > 0) bytes.insert(bytes.end(), buffer, buffer + n);
  // fread gives 0 both at the end and on an error; only ferror tells them apart, and it has to be
  // asked before the file is closed. An empty file counts as read, so the callers deal with having
  // no bytes.
  const bool ok = !std::ferror(f);
  std::fclose(f);
  return ok;
}
}  // namespace

std::vector<int> FontAtlas::Codepoints() {
  std::vector<int> codepoints;
  for (int c = 32; c < 127; ++c) codepoints.push_back(c);
  return codepoints;
}

namespace {

// A glyph's distance field as stb makes it, freed once it is copied into the atlas.
struct GlyphBitmap {
  // Sizes and offsets are in bake pixels, the offsets from the pen with y down. `data` belongs to
  // stb's allocator and is null, with a zero size, for a character without an outline such as the
  // space.
  int codepoint, w, h, xoff, yoff;
  unsigned char* data;
};

// The characters the font has of those the game's texts are written in (FontAtlas::Codepoints).
std::vector<int> WantedCodepoints(const stbtt_fontinfo& font) {
  // Glyph index 0 is the font's "missing" glyph, so such characters are left out. The space stays
  // in regardless, as text needs its advance even though it draws nothing.
  std::vector<int> present;
  for (int cp : FontAtlas::Codepoints())
    if (cp == ' ' || stbtt_FindGlyphIndex(&font, cp) != 0) present.push_back(cp);
  return present;
}

// The distance fields of `codepoints` at `scale`. They take a while to work out: the glyphs are
// shared among a few threads (the font data is only read).
std::vector<GlyphBitmap> BakeDistanceFields(const stbtt_fontinfo& font, float scale, const std::vector<int>& codepoints) {
  std::vector<GlyphBitmap> bitmaps(codepoints.size());
  const auto onEdge = static_cast<unsigned char>(128);
  const int padding = FontAtlas::kPadding;
  // The outline lies at 128 and the value falls by 128 / 6, about 21.3, for each pixel outwards: 3
  // pixels out it is 64, and at the padding's rim it reaches 0.
  const float distScale = 128.0f / static_cast<float>(padding);
  const size_t workers = JobWorkers(8);
  std::vector<std::future<void>> jobs;
  for (size_t w = 0; w < workers; ++w) {
    jobs.push_back(StartJob([&, w] {
      // Each worker strides through the list from its own number: of 4 workers, number 1 takes
      // glyphs 1, 5, 9 and so on. No two write the same element and the vector already has its
      // full size, so no lock is needed.
      for (size_t i = w; i < codepoints.size(); i += workers) {
        int gw = 0, gh = 0, xoff = 0, yoff = 0;
        unsigned char* data =
            stbtt_GetCodepointSDF(&font, scale, codepoints[i], padding, onEdge, distScale, &gw, &gh, &xoff, &yoff);
        bitmaps[i] = {codepoints[i], gw, gh, xoff, yoff, data};
      }
    }));
  }
  // The jobs hold references to this function's locals, so all must be finished before it returns.
  for (auto& j : jobs) j.get();
  return bitmaps;
}

// Shelf packing, tallest first, into an atlas `width` pixels wide: each bitmap's top-left corner,
// and in `height` the power of two that holds them all.
std::vector<glm::ivec2> PackShelves(const std::vector<GlyphBitmap>& bitmaps, int width, int& height) {
  // Packing starts at 1 and leaves a pixel between bitmaps, so filtered sampling at one glyph's
  // edge does not pick up its neighbour.
  int x = 1, y = 1, shelf = 0;
  std::vector<glm::ivec2> places(bitmaps.size());
  // Indices are sorted, not the bitmaps, so that places[i] still belongs to bitmaps[i].
  std::vector<size_t> order(bitmaps.size());
  for (size_t i = 0; i < order.size(); ++i) order[i] = i;
  std::sort(order.begin(), order.end(), [&](size_t a, size_t b) { return bitmaps[a].h > bitmaps[b].h; });
  for (size_t i : order) {
    const GlyphBitmap& b = bitmaps[i];
    // A bitmap that would cross the right edge opens a new shelf below the tallest one so far. At
    // width 1024 with x = 1000, one 30 wide needs 1031; if the shelf began at y = 1 and is 40
    // high, the next begins at 42. A bitmap may be at most width - 2 wide to fit at all.
    if (x + b.w + 1 > width) {
      x = 1;
      y += shelf + 1;
      shelf = 0;
    }
    places[i] = {x, y};
    x += b.w + 1;
    shelf = std::max(shelf, b.h);
  }
  // The last shelf's height and a pixel of margin count too: y = 201 with a shelf of 50 needs 252,
  // so 64 doubles to 256.
  height = 64;
  while (height < y + shelf + 1) height *= 2;
  return places;
}

}  // namespace

bool FontAtlas::Load(const std::string& ttfPath, std::string& error) {
  if (!ReadWholeFile(ttfPath, fontData_)) {
    error = "cannot read the font " + ttfPath;
    fontData_.clear();
    return false;
  }
  // stb keeps a pointer into fontData_ instead of a copy, so the bytes must stay put until the
  // last metric and kerning lookup below.
  stbtt_fontinfo font;
  if (fontData_.empty() || !stbtt_InitFont(&font, fontData_.data(), stbtt_GetFontOffsetForIndex(fontData_.data(), 0))) {
    error = "not a usable TrueType font: " + ttfPath;
    fontData_.clear();
    return false;
  }
  // Turns font units into bake pixels; dividing by kBakeSize afterwards gives em fractions. In a
  // font of 2048 units to the em, an ascent of 1536 is 36 pixels, hence 0.75.
  const float scale = stbtt_ScaleForMappingEmToPixels(&font, kBakeSize);
  int asc = 0, desc = 0, gap = 0;
  stbtt_GetFontVMetrics(&font, &asc, &desc, &gap);
  ascent_ = static_cast<float>(asc) * scale / kBakeSize;
  descent_ = static_cast<float>(desc) * scale / kBakeSize;
  {
    int x0, y0, x1, y1;
    // Box coordinates are measured from the baseline, so the top of a flat-topped H is the capital
    // height. Without an H the member's default stands.
    if (stbtt_GetCodepointBox(&font, 'H', &x0, &y0, &x1, &y1)) capHeight_ = static_cast<float>(y1) * scale / kBakeSize;
  }

  const std::vector<GlyphBitmap> bitmaps = BakeDistanceFields(font, scale, WantedCodepoints(font));
  const int atlasW = 1024;
  int atlasH = 0;
  const std::vector<glm::ivec2> places = PackShelves(bitmaps, atlasW, atlasH);
  atlas_.width = atlasW;
  atlas_.height = atlasH;
  atlas_.channels = 1;
  // Zero means far outside any outline, so the gaps between glyphs read as empty.
  atlas_.pixels.assign(static_cast<size_t>(atlasW) * static_cast<size_t>(atlasH), 0);

  for (size_t i = 0; i < bitmaps.size(); ++i) {
    const GlyphBitmap& b = bitmaps[i];
    Glyph g;
    int advance = 0, lsb = 0;
    stbtt_GetCodepointHMetrics(&font, b.codepoint, &advance, &lsb);
    g.advance = static_cast<float>(advance) * scale / kBakeSize;
    // A glyph without a bitmap keeps its zero size, which tells Layout to advance the pen without
    // a quad. For the others the offset flips y: yoff = -40 with h = 46 puts the bottom 6 pixels
    // under the baseline, so offset.y is -0.125.
    if (b.data) {
      for (int row = 0; row < b.h; ++row)
        std::copy_n(b.data + static_cast<ptrdiff_t>(row) * b.w, b.w,
                    atlas_.pixels.begin() +
                        static_cast<ptrdiff_t>((places[i].y + row) * atlasW + places[i].x));
      // stb gives the top-left offset with y down; keep bottom-left with y up.
      g.offset = {static_cast<float>(b.xoff) / kBakeSize, -static_cast<float>(b.yoff + b.h) / kBakeSize};
      g.size = {static_cast<float>(b.w) / kBakeSize, static_cast<float>(b.h) / kBakeSize};
      // Atlas rows run from the top: p0 (bottom) maps to the bitmap's last row.
      g.uv0 = {static_cast<float>(places[i].x) / atlasW, static_cast<float>(places[i].y + b.h) / atlasH};
      g.uv1 = {static_cast<float>(places[i].x + b.w) / atlasW, static_cast<float>(places[i].y) / atlasH};
      stbtt_FreeSDF(b.data, nullptr);
    }
    glyphs_[b.codepoint] = g;
  }
  // The bitmaps' data is freed by now; only their codepoints are used here.
  for (const GlyphBitmap& a : bitmaps) {
    if (a.codepoint > 126) continue;
    for (const GlyphBitmap& b : bitmaps) {
      if (b.codepoint > 126) continue;
      const int k = stbtt_GetCodepointKernAdvance(&font, a.codepoint, b.codepoint);
      // Only pairs that shift are stored: a pair not in the table means no kerning.
      if (k != 0) kerning_[{a.codepoint, b.codepoint}] = static_cast<float>(k) * scale / kBakeSize;
    }
  }
  // Everything text needs is in the atlas and the tables now.
  std::vector<unsigned char>().swap(fontData_);
  return true;
}

Image FontAtlas::TakeImage() {
  // The move takes the pixels but merely copies plain numbers such as the width, so atlas_ is
  // reset to keep its size and its contents in agreement.
  Image image = std::move(atlas_);
  atlas_ = Image{};
  return image;
}

namespace {
// "HHFA", then the layout's version, the bake constants and the rest as 32-bit little-endian words
// (floats by their bits), then the atlas's pixels, each as its difference from the guess its left,
// upper and upper-left neighbours give (GradientGuess): a distance field is a smooth slope, so
// the differences are mostly small and alike and the file compresses to three quarters.
constexpr uint32_t kBakedVersion = 2;
// Put writes the lowest byte first, so this comes out as 48 48 46 41, the four letters in reading
// order.
constexpr uint32_t kBakedMagic = 0x41464848u;

// The pixel (x, y) of a `width`-wide one-channel image as the pixels left of and above it foretell:
// the slope through them carried on, kept within a byte.
unsigned char GradientGuess(const unsigned char* pixels, int width, int x, int y) {
  // Neighbours outside the image count as 0, so the guess is the left pixel along the top row and
  // the upper one down the first column. With left 100, up 110 and corner 90 it is 120.
  const int left = x > 0 ? pixels[y * width + x - 1] : 0;
  const int up = y > 0 ? pixels[(y - 1) * width + x] : 0;
  const int corner = x > 0 && y > 0 ? pixels[(y - 1) * width + x - 1] : 0;
  return static_cast<unsigned char>(std::clamp(left + up - corner, 0, 255));
}

class Words {
 public:
  explicit Words(std::vector<unsigned char>& out) : out_(out) {}
  void Put(uint32_t v) {
    // Shifting instead of copying memory gives the same file whatever the machine's byte order.
    for (int i = 0; i < 4; ++i) out_.push_back(static_cast<unsigned char>(v >> (8 * i)));
  }
  void Put(int v) { Put(static_cast<uint32_t>(v)); }
  void Put(float f) {
    uint32_t v = 0;
    std::memcpy(&v, &f, sizeof v);
    Put(v);
  }

 private:
  std::vector<unsigned char>& out_;
};

class Reader {
 public:
  explicit Reader(const std::vector<unsigned char>& in) : in_(in) {}
  bool Get(uint32_t& v) {
    // at_ never passes the size, because it moves only after this check, so the unsigned
    // subtraction cannot wrap.
    if (in_.size() - at_ < 4) return false;
    v = 0;
    for (int i = 0; i < 4; ++i) v |= static_cast<uint32_t>(in_[at_++]) << (8 * i);
    return true;
  }
  bool Get(int& v) {
    uint32_t u = 0;
    if (!Get(u)) return false;
    v = static_cast<int>(u);
    return true;
  }
  bool Get(float& f) {
    uint32_t u = 0;
    if (!Get(u)) return false;
    std::memcpy(&f, &u, sizeof f);
    // Infinities and NaNs from a damaged file count as a failed read, which keeps them out of the
    // metrics and quads.
    return std::isfinite(f);
  }
  bool Get(glm::vec2& v) { return Get(v.x) && Get(v.y); }
  size_t left() const { return in_.size() - at_; }
  const unsigned char* here() const { return in_.data() + at_; }

 private:
  const std::vector<unsigned char>& in_;
  size_t at_ = 0;
};
}  // namespace

// The order of the writes is the format: LoadBaked reads the same fields in the same order, so a
// change here needs the same change there and a new kBakedVersion. The maps are walked in key
// order, so equal tables give equal bytes.
std::vector<unsigned char> FontAtlas::Baked() const {
  std::vector<unsigned char> out;
  Words w(out);
  w.Put(kBakedMagic);
  w.Put(kBakedVersion);
  w.Put(kBakeSize);
  w.Put(kPadding);
  w.Put(ascent_);
  w.Put(descent_);
  w.Put(capHeight_);
  w.Put(static_cast<uint32_t>(glyphs_.size()));
  for (const auto& [cp, g] : glyphs_) {
    w.Put(cp);
    for (float f : {g.advance, g.offset.x, g.offset.y, g.size.x, g.size.y, g.uv0.x, g.uv0.y, g.uv1.x, g.uv1.y}) w.Put(f);
  }
  w.Put(static_cast<uint32_t>(kerning_.size()));
  for (const auto& [pair, k] : kerning_) {
    w.Put(pair.first);
    w.Put(pair.second);
    w.Put(k);
  }
  w.Put(atlas_.width);
  w.Put(atlas_.height);
  w.Put(atlas_.channels);
  const unsigned char* pixels = atlas_.pixels.data();
  // Differences are stored modulo 256: a pixel of 118 guessed as 120 is written as 254, and on
  // loading 254 + 120 wraps back to 118.
  for (int y = 0; y < atlas_.height; ++y)
    for (int x = 0; x < atlas_.width; ++x)
      out.push_back(static_cast<unsigned char>(pixels[y * atlas_.width + x] - GradientGuess(pixels, atlas_.width, x, y)));
  return out;
}

// Everything is read into locals and moved into the members only once the whole file has passed,
// so a refused file leaves the object as it was and the caller can still turn to Load.
bool FontAtlas::LoadBaked(const std::string& path, std::string& error) {
  std::vector<unsigned char> bytes;
  if (!ReadWholeFile(path, bytes)) {
    error = "cannot read the baked font " + path;
    return false;
  }
  Reader r(bytes);
  const auto refuse = [&](const char* why) {
    error = "the baked font " + path + " " + why;
    return false;
  };
  uint32_t magic = 0, version = 0;
  float bakeSize = 0;
  int padding = 0;
  // The checks also do the reading: each || stops at the first failure, and the order of the Gets
  // follows the file.
  if (!r.Get(magic) || magic != kBakedMagic) return refuse("is not a baked font");
  if (!r.Get(version) || version != kBakedVersion || !r.Get(bakeSize) || bakeSize != kBakeSize || !r.Get(padding) ||
      padding != kPadding)
    return refuse("was baked by another version of the game");
  float ascent = 0, descent = 0, capHeight = 0;
  uint32_t glyphCount = 0;
  // A glyph takes 40 bytes, a codepoint and nine floats, so 4000 bytes left allow at most 100. A
  // damaged count is refused here before the loop starts.
  if (!r.Get(ascent) || !r.Get(descent) || !r.Get(capHeight) || !r.Get(glyphCount) || glyphCount == 0 ||
      glyphCount > r.left() / 40)
    return refuse("is damaged (metrics)");
  std::map<int, Glyph> glyphs;
  for (uint32_t i = 0; i < glyphCount; ++i) {
    int cp = 0;
    Glyph g;
    if (!r.Get(cp) || !r.Get(g.advance) || !r.Get(g.offset) || !r.Get(g.size) || !r.Get(g.uv0) || !r.Get(g.uv1))
      return refuse("is damaged (glyphs)");
    glyphs[cp] = g;
  }
  uint32_t kernCount = 0;
  // A kerning entry is 12 bytes: two codepoints and a float. No entries at all is fine, unlike no
  // glyphs.
  if (!r.Get(kernCount) || kernCount > r.left() / 12) return refuse("is damaged (kerning)");
  std::map<std::pair<int, int>, float> kerning;
  for (uint32_t i = 0; i < kernCount; ++i) {
    int a = 0, b = 0;
    float k = 0;
    if (!r.Get(a) || !r.Get(b) || !r.Get(k)) return refuse("is damaged (kerning)");
    kerning[{a, b}] = k;
  }
  Image atlas;
  // The side limit keeps width times height, at most 67108864, within an int for the pixel indices
  // below. The bytes left must match the size exactly, so both a cut file and one with a tail are
  // refused.
  if (!r.Get(atlas.width) || !r.Get(atlas.height) || !r.Get(atlas.channels) || atlas.width <= 0 ||
      atlas.height <= 0 || atlas.width > 8192 || atlas.height > 8192 || atlas.channels != 1 ||
      r.left() != static_cast<size_t>(atlas.width) * static_cast<size_t>(atlas.height))
    return refuse("is damaged (atlas)");
  atlas.pixels.assign(r.here(), r.here() + r.left());
  unsigned char* pixels = atlas.pixels.data();
  const int w = atlas.width;
  // Undone in place from left to right, since each guess needs its left neighbour already
  // restored.
  for (int x = 0; x < w; ++x) pixels[x] = static_cast<unsigned char>(pixels[x] + GradientGuess(pixels, w, x, 0));
  // Going down row by row means the row above is already whole. The first column has no left
  // neighbour, so its guess is just the pixel above.
  for (int y = 1; y < atlas.height; ++y) {
    unsigned char* row = pixels + static_cast<ptrdiff_t>(y) * w;
    const unsigned char* up = row - w;
    row[0] = static_cast<unsigned char>(row[0] + up[0]);
    for (int x = 1; x < w; ++x)  // GradientGuess, written out for the rows' inside
      row[x] = static_cast<unsigned char>(row[x] + std::clamp(row[x - 1] + up[x] - up[x - 1], 0, 255));
  }
  glyphs_ = std::move(glyphs);
  kerning_ = std::move(kerning);
  atlas_ = std::move(atlas);
  ascent_ = ascent;
  descent_ = descent;
  capHeight_ = capHeight;
  fontData_.clear();
  return true;
}

// Falls back to the '?' glyph and gives null only when that is absent too. The pointer leads into
// glyphs_, so it lasts until the tables are replaced.
const FontAtlas::Glyph* FontAtlas::Find(int codepoint) const {
  auto it = glyphs_.find(codepoint);
  if (it != glyphs_.end()) return &it->second;
  it = glyphs_.find('?');
  return it != glyphs_.end() ? &it->second : nullptr;
}

// Adds up in em and scales once at the end: advances 0.7 and 0.6 with a kerning of -0.05 at size
// 20 give 25. The steps match Layout's pen movement, and the two must change together or aligned
// text drifts.
float FontAtlas::Measure(const std::string& utf8, float size) const {
  float width = 0;
  int previous = 0;
  for (int cp : DecodeUtf8(utf8)) {
    const Glyph* g = Find(cp);
    if (!g) continue;
    // 0 stands for no character yet, so the first one gets no kerning.
    if (previous) {
      auto k = kerning_.find({previous, cp});
      if (k != kerning_.end()) width += k->second;
    }
    width += g->advance;
    previous = cp;
  }
  return width * size;
}

// Appends to `out` without clearing it, so several lines can be gathered in one list.
void FontAtlas::Layout(const std::string& utf8, float size, glm::vec2 origin, std::vector<GlyphQuad>& out) const {
  float pen = 0;
  int previous = 0;
  for (int cp : DecodeUtf8(utf8)) {
    const Glyph* g = Find(cp);
    if (!g) continue;
    if (previous) {
      auto k = kerning_.find({previous, cp});
      if (k != kerning_.end()) pen += k->second;
    }
    if (g->size.x > 0) {
      GlyphQuad q;
      // The pen and offset are in em and the origin in the caller's units: origin x 10, pen 0.7
      // and offset 0.05 at size 20 put the left edge at 25.
      q.p0 = origin + glm::vec2(pen + g->offset.x, g->offset.y) * size;
      q.p1 = q.p0 + g->size * size;
      q.uv0 = g->uv0;
      q.uv1 = g->uv1;
      out.push_back(q);
    }
    pen += g->advance;
    previous = cp;
  }
}

}  // namespace hh::render
