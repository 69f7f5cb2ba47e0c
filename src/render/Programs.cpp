/*
 * Assembles the text of the shader programs, builds them on demand and sets up the flat one for
 * drawing. SourceOf joins shared pieces of shader text, Build compiles the result and records the
 * outcome, and Get calls Build only for a program that has neither succeeded nor failed. UseFlat
 * goes through Get and turns to Plain for an absent texture.
 */
#include "render/Programs.h"

#include <cstdio>

#include "render/MeshBuilder.h"
#include "render/Shaders.h"

namespace hh::render {

// Points are scaled by r: the tick's elbow, (-0.16, -0.4), becomes (-0.032, -0.08) and is shared
// by both its strokes. Any symbol other than the cross gives the tick.
HoverStrokes HoverSymbolStrokes(int symbol) {
  const float r = 0.2f;
  auto stroke = [r](glm::vec2 from, glm::vec2 to) { return glm::vec4(from * r, to * r); };
  if (symbol == shaders::kSymbolCross)
    return {stroke({-0.5f, -0.5f}, {0.5f, 0.5f}), stroke({-0.5f, 0.5f}, {0.5f, -0.5f})};
  return {stroke({-0.55f, 0.02f}, {-0.16f, -0.4f}), stroke({-0.16f, -0.4f}, {0.6f, 0.48f})};
}

namespace {
// The lit vertex program with the figures' pivots.
std::string LitVertex() {
  // The fixed six decimals keep a decimal point in the text, so the shader reads a float: 0.17
  // becomes 0.170000.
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
    case Program::World:
      return {"world", LitVertex(),
              std::string(shaders::kCommonFunctions) + shaders::kLitInstance + shaders::kLitFragment +
                  shaders::kSurfaceMain};
    case Program::Sea:
      return {"sea", std::string("#define SEA\n") + LitVertex(),
              std::string(shaders::kCommonFunctions) + shaders::kLitInstance + shaders::kSeaInputs +
                  shaders::kWaterFragment};
    case Program::Flat:
      return {"flat", shaders::kFlatVertex,
              std::string(shaders::kHoverFragment) + shaders::kFlatFragment};
  }
  return {"?", "", ""};
}

bool Programs::Build(Program which, std::string& error) {
  const size_t i = Index(which);
  if (built_[i]) return true;
  const ProgramSource s = SourceOf(which);
  if (!programs_[i].BuildNamed(s.name, s.vertex, s.fragment, error)) {
    // Stops Get from trying again; a direct call to Build still does.
    failed_[i] = true;
    return false;
  }
  built_[i] = true;
  return true;
}

const Texture& Programs::Plain() {
  if (!plainMade_) {
    // Made like the pictures (no power-of-two side, mipmapped), so it samples with the same program.
    Image white;
    white.width = white.height = 3;
    // 3 x 3 pixels of 4 bytes each make 36 bytes, all at full value.
    white.pixels.assign(36, 255);
    plain_.Upload(white, true);
    plainMade_ = true;
  }
  return plain_;
}

ShaderProgram& Programs::UseFlat(Flat kind, const glm::mat4& viewProj, const Texture* picture, const Texture* letters) {
  ShaderProgram& program = Get(Program::Flat);
  // Uniforms are set on the program in use, so this comes before the Set calls.
  program.Use();
  program.Set("uKind", static_cast<int>(kind));
  program.Set("uViewProj", viewProj);
  program.Set("uTexture", kPictureUnit);
  program.Set("uFont", kFontUnit);
  (letters ? *letters : Plain()).Bind(kFontUnit);
  (picture ? *picture : Plain()).Bind(kPictureUnit);
  return program;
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
