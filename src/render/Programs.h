#pragma once
// The renderers' shader programs, each compiled once and shared: the scene and the screens draw
// sprites and text with the same two. A program is compiled the first time it is asked for, so
// start-up compiles only what it draws; BuildRemaining() compiles the rest once the first frame is
// on the screen, so that nothing is compiled later in the middle of play.
//
// A software renderer compiles a program again for each draw state and each kind of texture it is
// used with, and much of that work is the same whatever the program's size: few programs and few
// states make the first frame quick. So every opaque surface is one lit program (the pattern read
// from each drawn copy), and the hover light, the only lit thing drawn blended, has a small one of
// its own rather than a second compile of the large one.
#include <array>
#include <string>

#include "render/Gl.h"

namespace hh::render {

enum class Program { Lit, LitHighlight, Water, Sprite, Text, Shape };
constexpr int kProgramCount = 6;
constexpr int kLitProgramCount = 2;  // Lit and LitHighlight, first in the list

// The lit program that draws surface pattern `pattern` (shaders::Pattern).
Program LitProgram(int pattern);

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
  // Compiles every program not yet compiled; false with the first compiler's log.
  bool BuildRemaining(std::string& error);
  // The program, compiled on first use. One that does not compile is reported once on stderr and
  // draws nothing.
  ShaderProgram& Get(Program which);
  bool built(Program which) const { return built_[Index(which)]; }
  bool failed(Program which) const { return failed_[Index(which)]; }

 private:
  static size_t Index(Program which) { return static_cast<size_t>(which); }
  std::array<ShaderProgram, kProgramCount> programs_;
  std::array<bool, kProgramCount> built_{};
  std::array<bool, kProgramCount> failed_{};
};

}  // namespace hh::render
