#pragma once
// The game's pictures, drawn by the program: badges, path arrows, symbols, icons, the tutorial hand,
// toggles and coins. Each is rasterised once with anti-aliased distance functions into an RGBA image
// (straight alpha, rows from the top). Names are the scene's sprite names or the icon names below.
#include <future>
#include <map>
#include <string>
#include <vector>

#include "render/ColourKey.h"
#include "render/Gl.h"

namespace hh::render {

enum class Icon {
  None,
  Gear,
  MusicNote,
  Vibration,
  Speaker,
  Coin,
  HandPointing,
  HandPressed,
  Check,
  Cross,
  Play,
  Restart,
  Next,
  Resume,
  Drop,
  Star,
  Ad,
  LifeRing,  // the game's own picture (window icon)
};

// A picture for an icon, `size` pixels square, white-on-transparent for plain icons (tinted when drawn)
// and in its own colours for the coin, the hand and the star.
Image DrawIcon(Icon icon, int size);
// The badge behind a tile or boat number: a dark disc, or a disc of the group's colour.
Image DrawBadge(KeyColour colour, int size);
// The colour's symbol on a white disc rimmed in the colour. The renderer puts it where the number or
// the characters leave it in sight: beside a boat's number, above a base's crowd.
Image DrawSymbolTab(KeyColour colour, int size);
// The path highlight: a rounded arrow pointing up the picture, with the colour's symbol in it, in white
// (the sprite's colour tints it).
Image DrawPathArrow(KeySymbol symbol, int width, int height);
// A symbol alone, white on transparent.
Image DrawSymbol(KeySymbol symbol, int size);
// A soft round shadow (black, alpha falling off to the rim).
Image DrawBlobShadow(int size);
// The assist's outline of a path tile: a white band round a pointy-top hexagon (the sprite's colour
// tints it), `width` x `height` in the hexagon's proportions.
Image DrawTileOutline(int width, int height);
// A settings toggle in its on or off look, `width` x `height`.
Image DrawToggle(bool on, int width, int height);

// The icon a UI sprite or object name asks for ("settings" -> Gear, "hand_clicked" -> HandPressed...).
Icon IconForName(const std::string& name);

// Every picture the renderers use by key, drawn ahead on worker threads while the window opens, so
// the first frame does not wait for them. Used from one thread; the workers only draw.
class PictureBook {
 public:
  PictureBook() = default;
  ~PictureBook() = default;
  PictureBook(const PictureBook&) = delete;
  PictureBook& operator=(const PictureBook&) = delete;

  // Starts drawing every known picture.
  void Prepare();
  // The picture of a key, waiting for it or drawing it now when it was not prepared; kept.
  const Image& Get(const std::string& key);
  // The same, handed over and not kept: for a picture that goes into a texture, so its pixels are
  // not held twice. Asked for again, it is drawn again.
  Image Take(const std::string& key);
  // Collects one prepared picture not asked for yet (drawing it now where there are no threads), so
  // that a front end can spread them over frames; false when none is left.
  bool DrawOneAhead();

  static std::string IconKey(Icon icon);
  static std::string BadgeKey(KeyColour colour);
  static std::string ArrowKey(KeySymbol symbol);
  static std::string SymbolKey(KeySymbol symbol);
  static std::string ToggleKey(bool on);
  static std::string ShadowKey();
  static std::string OutlineKey();
  static std::string TabKey(KeyColour colour);
  // The picture of a key, drawn on the calling thread; an empty image for an unknown key.
  static Image Draw(const std::string& key);

 private:
  // Collects the batch drawing `key` (if it is still out) into ready_.
  void Collect(const std::string& key);
  std::vector<std::future<std::map<std::string, Image>>> batches_;
  std::map<std::string, size_t> pending_;  // key -> its batch
  std::map<std::string, Image> ready_;
};

}  // namespace hh::render
