#include "render/GameView.h"

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "platform/world/World.h"
#include "platform/media/Camera.h"
#include "platform/outside/OfflineAds.h"
#include "render/Jobs.h"
#include "render/Shaders.h"

namespace hh::render {

namespace {
// The browser build carries its copy of the font, baked, in the module's own files under /fonts/.
const char* const kFontFolders[] = {"/usr/share/fonts/truetype/dejavu/", "/usr/share/fonts/dejavu/",
                                    "/usr/share/fonts/TTF/", "/fonts/"};

// Looked for with the C library, not a C++ stream: the browser build's first stream would set up
// every locale facet at start.
bool Readable(const std::string& path) {
  std::FILE* f = std::fopen(path.c_str(), "rb");
  if (f) std::fclose(f);
  return f != nullptr;
}
}  // namespace

std::string FindGameFont() {
  const char* file = "DejaVuSans-Bold.ttf";
  for (const char* folder : kFontFolders) {
    const std::string path = std::string(folder) + file;
    if (Readable(path)) return path;
  }
  return std::string(kFontFolders[0]) + file;
}

std::string FindBakedFont() {
  for (const char* folder : kFontFolders) {
    const std::string path = std::string(folder) + "DejaVuSans-Bold.atlas";
    if (Readable(path)) return path;
  }
  return {};
}

double DrawingPixelRatio(const std::string& renderer, double deviceRatio) {
  // Written as a negated comparison so that NaN gives 1 as well; 0.75 also becomes 1, and 2.5
  // stays 2.5 on a GPU.
  if (IsSoftwareRenderer(renderer) || !(deviceRatio > 1.0)) return 1.0;
  return deviceRatio;
}

void GameView::StartPreparing() {
  pictures_ = std::make_unique<PictureBook>();
  pictures_->Prepare();
  StartFont();
}

void GameView::StartFont() {
  fontJob_ = StartJob([] {
    auto font = std::make_unique<FontAtlas>();
    std::string error;
    // An atlas baked ahead (the browser build carries one) saves baking it here.
    const std::string baked = FindBakedFont();
    if (!baked.empty() && font->LoadBaked(baked, error)) return font;
#ifdef __EMSCRIPTEN__
    // The browser build has its baked atlas and no font file to bake from: the baking code stays
    // out of its module.
    if (baked.empty()) error = "the baked font is missing";
    std::fprintf(stderr, "hexharbor: %s; the game shows no text\n", error.c_str());
#else
    if (!baked.empty()) std::fprintf(stderr, "hexharbor: %s; baking it instead\n", error.c_str());
    if (!font->Load(FindGameFont(), error))
      std::fprintf(stderr, "hexharbor: %s; the game shows no text\n", error.c_str());
#endif
    return font;
  });
}

bool GameView::InitGraphics(std::string& error) {
  // A context just made, or given back after a loss: nothing in it is bound.
  ForgetBindings();
  if (!pictures_) StartPreparing();
  font_ = fontJob_.valid() ? fontJob_.get() : std::make_unique<FontAtlas>();
  const FontAtlas* font = font_->loaded() ? font_.get() : nullptr;
  if (font) {
    fontTexture_ = std::make_unique<Texture>();
    // Distance fields read best without mipmaps.
    fontTexture_->Upload(font_->TakeImage(), false);
  }
  programs_ = std::make_unique<Programs>();
  scene_ = std::make_unique<SceneRenderer>();
  if (!scene_->Init(*programs_, font, fontTexture_.get(), pictures_.get(), error)) return false;
  ui_ = std::make_unique<UiRenderer>();
  if (!ui_->Init(*programs_, font, fontTexture_.get(), nullptr, nullptr, pictures_.get(), error)) return false;
  return true;
}

bool GameView::RebuildGraphics(std::string& error) {
  ReleaseGraphics();
  // The font's image went into its texture when it was first uploaded.
  StartFont();
  return InitGraphics(error);
}

bool GameView::PrepareAhead() {
  if (programs_) {
    for (int k = 0; k < kProgramCount; ++k) {
      const auto which = static_cast<Program>(k);
      if (programs_->built(which) || programs_->failed(which)) continue;
      std::string error;
      if (!programs_->Build(which, error)) {
        std::fprintf(stderr, "hexharbor: %s\n", error.c_str());
        return true;
      }
      // The mesh programs draw nothing once in their state; the flat one is on every screen.
      if (which == Program::Flat) return true;
      if (!point_) {
        MeshData point;
        for (int v = 0; v < 3; ++v) point.vertices.push_back({glm::vec3(0.0f), glm::vec3(0, 1, 0), glm::vec4(1), 0});
        point.indices = {0, 1, 2};
        point_ = std::make_unique<GpuMesh>();
        point_->Upload(point);
      }
      OpaqueState();
      ShaderProgram& program = programs_->Get(which);
      program.Use();
      if (which == Program::Sea) program.Set("uShore", kShoreUnit);
      point_->Draw(std::vector<MeshInstance>(1));
      return true;
    }
  }
  return pictures_ && pictures_->DrawOneAhead();
}

void GameView::Draw(World& world, int pixelWidth, int pixelHeight, float realTime, const Button* pressed,
                    const OfflineAdsNetwork* ads) {
  Camera* camera = world.mainCamera();
  // The core camera knows the window's shape, so what it counts as on screen is what is drawn.
  if (camera)
    camera->viewAspect = static_cast<float>(std::max(1, pixelWidth)) / static_cast<float>(std::max(1, pixelHeight));
  fit_ = camera ? ScreenFit(pixelWidth, pixelHeight, camera->screenWidth, camera->screenHeight)
                : ScreenFit(pixelWidth, pixelHeight);
  glViewport(0, 0, pixelWidth, pixelHeight);
  const long callsBefore = DrawCalls();
  scene_->Draw(world, fit_, static_cast<float>(world.time()), realTime);
  AdOverlay overlay;
  overlay.banner = ads && ads->BannerShown();
  const auto showing = ads ? ads->ShowingFullScreenAd() : OfflineAdsNetwork::FullScreen::None;
  overlay.fullScreen = showing != OfflineAdsNetwork::FullScreen::None;
  overlay.rewarded = showing == OfflineAdsNetwork::FullScreen::Rewarded;
  ui_->Draw(world, fit_, realTime, pressed, overlay);
  drawCalls_ = static_cast<int>(DrawCalls() - callsBefore);
}

void GameView::ReleaseGraphics() {
  point_.reset();
  ui_.reset();
  scene_.reset();
  programs_.reset();
  fontTexture_.reset();
}

}  // namespace hh::render
