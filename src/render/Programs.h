#pragma once
// The renderers' shader programs, each compiled once and shared: the scene and the screens draw
// their pictures, letters and boxes with the same flat program. A program is compiled the first time it is asked for, so
// start-up compiles only what it draws; the rest is made in the frames after the first (see
// GameView::PrepareAhead), so that nothing is compiled later in the middle of play.
//
// A software renderer compiles a program again for each draw state, vertex layout and kind of
// texture it is used with, and much of that work is the same whatever the program's size: few
// programs and few states make the first frame quick. So the world is drawn with three: the world's
// (every opaque surface, its pattern read from each drawn copy), the sea's and the flat one (all
// that is drawn see-through: the screens' boxes, pictures and letters, the world's sprites, labels
// and shadows, and the hover light on a tile), each in one draw state with textures of one kind.
// The sea keeps a program of its own: a software renderer runs every branch of a program for every
// pixel, and the sea in the world's program would double the cost of the pixels of both. The hover
// light, the only mesh drawn see-through, is drawn by the flat program as triangles in the quads'
// layout, so that no program is compiled for it after the first frame.
#include <array>
#include <string>

#include <glm/glm.hpp>

#include "render/Gl.h"

namespace hh::render {

enum class Program { World, Sea, Flat };
constexpr int kProgramCount = 3;

// What the flat program draws (its uKind): quads, or (HoverLight) the hover light's triangles.
enum class Flat { Picture = 0, Letters = 1, Box = 2, HoverLight = 3 };
// The two strokes of the hover light's symbol (shaders::kSymbolCheck, a tick, or kSymbolCross) on
// the tile's top, each as its two ends (x, y and z, w): the tick and the cross the world's program
// draws on a base (sdSymbol), at the hover light's size.
struct HoverStrokes {
  glm::vec4 a;
  glm::vec4 b;
};
HoverStrokes HoverSymbolStrokes(int symbol);

// The texture units the programs sample: pictures, letters, the shore map under the sea.
constexpr int kPictureUnit = 0;
constexpr int kFontUnit = 1;
constexpr int kShoreUnit = 2;

// A program's shader bodies, without the version line.
struct ProgramSource {
  const char* name;
  std::string vertex;
  std::string fragment;
};
ProgramSource SourceOf(Program which);

class Programs {
 public:
  // Compiles one program now; false with the compiler's log.
  bool Build(Program which, std::string& error);
  // The program, compiled on first use. One that does not compile is reported once on stderr and
  // draws nothing.
  ShaderProgram& Get(Program which);
  bool built(Program which) const { return built_[Index(which)]; }
  bool failed(Program which) const { return failed_[Index(which)]; }

  // The flat program in use for `kind`, with `picture` on the pictures' unit and `letters` on the
  // letters' (a plain white picture where either is missing, so the units always hold one kind).
  ShaderProgram& UseFlat(Flat kind, const glm::mat4& viewProj, const Texture* picture, const Texture* letters);

 private:
  const Texture& Plain();
  Texture plain_;
  bool plainMade_ = false;
  static size_t Index(Program which) { return static_cast<size_t>(which); }
  std::array<ShaderProgram, kProgramCount> programs_;
  std::array<bool, kProgramCount> built_{};
  std::array<bool, kProgramCount> failed_{};
};

}  // namespace hh::render
