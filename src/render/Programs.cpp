#include "render/Programs.h"

#include <cstdio>

#include "render/Shaders.h"

namespace hh::render {

Program LitProgram(int pattern) {
  return pattern == shaders::kPatternHighlight ? Program::LitHighlight : Program::Lit;
}

ProgramSource SourceOf(Program which) {
  switch (which) {
    case Program::Lit:
      return {"lit", std::string("#define PARTS\n") + shaders::kLitVertex,
              std::string(shaders::kCommonFunctions) + shaders::kLitFragment};
    case Program::LitHighlight:
      return {"hover light", shaders::kLitVertex,
              std::string(shaders::kCommonFunctions) + shaders::kHoverFragment};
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
