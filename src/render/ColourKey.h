#pragma once
// The three group colours as the front end tells them apart: by the colour word in a material or
// sprite name, or by the nearest hue. Each carries its own symbol so no rule is told by colour alone.
#include <string>

#include "platform/core/Math.h"

namespace hh::render {

enum class KeyColour { None, Green, Red, Purple };
enum class KeySymbol { None, Circle, Triangle, Square };

// "GreenBaseMat", "BoatRedMat", "counter_Purple" ... ; None when no colour word appears.
KeyColour KeyColourFromName(const std::string& name);
// The nearest of green, red and purple by hue; None for greys and whites.
KeyColour KeyColourFromColour(Color c);
KeySymbol SymbolOf(KeyColour k);
// Shader and artwork code of a symbol: 0 none, 1 circle, 2 triangle, 3 square.
int SymbolCode(KeySymbol s);

}  // namespace hh::render
