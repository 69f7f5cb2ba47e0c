#include "render/Programs.h"

#include <cstdio>

#include "render/Shaders.h"

namespace hh::render {

namespace {
struct Source {
  const char* name;
  const char* vertex;
  const char* common;  // put in front of the fragment body, or null
  const char* fragment;
};

Source SourceOf(Program which) {
  switch (which) {
    case Program::Lit:
      return {"lit", shaders::kLitVertex, shaders::kCommonFunctions, shaders::kLitFragment};
    case Program::Water:
      return {"water", shaders::kWaterVertex, shaders::kCommonFunctions, shaders::kWaterFragment};
    case Program::Sprite:
      return {"sprite", shaders::kSpriteVertex, nullptr, shaders::kSpriteFragment};
    case Program::Text:
      return {"text", shaders::kSpriteVertex, nullptr, shaders::kTextFragment};
    case Program::Shape:
      return {"shape", shaders::kSpriteVertex, nullptr, shaders::kShapeFragment};
  }
  return {"?", "", nullptr, ""};
}
}  // namespace

bool Programs::Build(Program which, std::string& error) {
  const size_t i = Index(which);
  if (built_[i]) return true;
  const Source s = SourceOf(which);
  const std::string fragment = s.common ? std::string(s.common) + s.fragment : std::string(s.fragment);
  if (!programs_[i].BuildNamed(s.name, s.vertex, fragment, error)) {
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

int Programs::builtCount() const {
  int n = 0;
  for (bool b : built_) n += b ? 1 : 0;
  return n;
}

}  // namespace hh::render
