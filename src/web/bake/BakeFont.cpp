// Bakes the game's font atlas once at build time (run by node), so that the browser build, which has
// one thread, reads the finished distance fields at start instead of working them out.
//
//   node hexharbor_bake_font.js FONT.ttf OUT.atlas
#include <cstdio>
#include <fstream>
#include <string>

#include "render/FontAtlas.h"

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: hexharbor_bake_font FONT.ttf OUT.atlas\n");
    return 2;
  }
  hh::render::FontAtlas font;
  std::string error;
  if (!font.Load(argv[1], error)) {
    std::fprintf(stderr, "hexharbor_bake_font: %s\n", error.c_str());
    return 1;
  }
  const std::vector<unsigned char> baked = font.Baked();
  std::ofstream out(argv[2], std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(baked.data()), static_cast<std::streamsize>(baked.size()));
  if (!out.flush()) {
    std::fprintf(stderr, "hexharbor_bake_font: cannot write %s\n", argv[2]);
    return 1;
  }
  return 0;
}
