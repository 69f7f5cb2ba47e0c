#include "render/Programs.h"

#include <cstdio>

#include "render/MeshBuilder.h"
#include "render/Shaders.h"

namespace hh::render {

Program LitProgram(int pattern) {
  return pattern == shaders::kPatternHighlight ? Program::LitHighlight : Program::Lit;
}

namespace {
// The lit vertex program with the figures' pivots.
std::string LitVertex() {
  auto define = [](const char* name, float value) {
    char line[64];
    std::snprintf(line, sizeof line, "#define %s %.6f\n", name, static_cast<double>(value));
    return std::string(line);
  };
  return define("LEG_PIVOT_Y", kLegPivotY) + define("LEG_SPACING", kLegSpacing) + define("ARM_PIVOT_Y", kArmPivotY) +
         define("ARM_SPACING", kArmSpacing) + shaders::kLitVertex;
}
}  // namespace

ProgramSource SourceOf(Program which) {
  switch (which) {
    case Program::Lit:
      return {"lit", LitVertex(), std::string(shaders::kCommonFunctions) + shaders::kLitInstance + shaders::kLitFragment};
    case Program::LitHighlight:
      return {"hover light", LitVertex(),
              std::string(shaders::kCommonFunctions) + shaders::kLitInstance + shaders::kHoverFragment};
    case Program::Water:
      return {"water", shaders::kWaterVertex, std::string(shaders::kCommonFunctions) + shaders::kWaterFragment};
    case Program::Sprite:
      return {"sprite", shaders::kSpriteVertex, shaders::kSpriteFragment};
    case Program::Text:
      return {"text", shaders::kSpriteVertex, shaders::kTextFragment};
    case Program::Shape:
      return {"shape", shaders::kSpriteVertex, shaders::kShapeFragment};
  }
  return {"?", "", ""};
}

bool Programs::Build(Program which, std::string& error) {
  const size_t i = Index(which);
  if (built_[i]) return true;
  const ProgramSource s = SourceOf(which);
  if (!programs_[i].BuildNamed(s.name, s.vertex, s.fragment, error)) {
    failed_[i] = true;
    return false;
  }
  built_[i] = true;
  return true;
}

bool Programs::BuildRemaining(std::string& error) {
  for (int k = 0; k < kProgramCount; ++k) {
    const auto which = static_cast<Program>(k);
    if (!built_[Index(which)] && !failed_[Index(which)] && !Build(which, error)) return false;
  }
  return true;
}

ShaderProgram& Programs::Get(Program which) {
  const size_t i = Index(which);
  if (!built_[i] && !failed_[i]) {
    std::string error;
    if (!Build(which, error)) std::fprintf(stderr, "hexharbor: %s\n", error.c_str());
  }
  return programs_[i];
}

}  // namespace hh::render
