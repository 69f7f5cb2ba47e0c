#pragma once
// The game's pictures, drawn by the program: badges, path arrows, symbols, icons, the tutorial hand,
// toggles and coins. Each is rasterised once with anti-aliased distance functions into an RGBA image
// (straight alpha, rows from the top). Names are the scene's sprite names or the icon names below.
#include <string>

#include "app/ColourKey.h"
#include "app/Gl.h"

namespace hh::app {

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
};

// A picture for an icon, `size` pixels square, white-on-transparent for plain icons (tinted when drawn)
// and in its own colours for the coin, the hand and the star.
Image DrawIcon(Icon icon, int size);
// The badge behind a tile or boat number: a dark disc, or for a group colour a disc of that colour with
// the colour's symbol on a tab at its top.
Image DrawBadge(KeyColour colour, int size);
// The path highlight: a rounded arrow pointing up the picture, with the colour's symbol in it, in white
// (the sprite's colour tints it).
Image DrawPathArrow(KeySymbol symbol, int width, int height);
// A symbol alone, white on transparent.
Image DrawSymbol(KeySymbol symbol, int size);
// A soft round shadow (black, alpha falling off to the rim).
Image DrawBlobShadow(int size);
// A settings toggle in its on or off look, `width` x `height`.
Image DrawToggle(bool on, int width, int height);

// The icon a UI sprite or object name asks for ("settings" -> Gear, "hand_clicked" -> HandPressed...).
Icon IconForName(const std::string& name);

}  // namespace hh::app
