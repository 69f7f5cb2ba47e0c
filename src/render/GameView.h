#pragma once
// What a front end draws the game with: the pictures, the font, the shader programs and the two
// renderers, and the frame they make of the world, the screens and the ads over them. The front end
// owns the window or canvas and its GL context; everything here needs that context current.
#include <future>
#include <memory>
#include <string>

#include "render/Artwork.h"
#include "render/FontAtlas.h"
#include "render/Gl.h"
#include "render/Programs.h"
#include "render/SceneRenderer.h"
#include "render/ScreenFit.h"
#include "render/UiRenderer.h"

namespace hh {
class World;
class Button;
class OfflineAdsNetwork;
}  // namespace hh

namespace hh::render {

// The bold face the game writes with: the first of the known font folders that has it.
std::string FindGameFont();
// Its atlas baked ahead, where a build carries one; empty where none is found.
std::string FindBakedFont();

// Pixels of the drawing per window (CSS) pixel: the device's ratio on a real GPU, so the picture is
// sharp; one on a software rasteriser (named by `renderer`), where every pixel is filled by the CPU
// and a phone-sized screen at ratio 2 or 3 cannot keep up. Never below one.
double DrawingPixelRatio(const std::string& renderer, double deviceRatio);

class GameView {
 public:
  GameView() = default;
  ~GameView() = default;
  GameView(const GameView&) = delete;
  GameView& operator=(const GameView&) = delete;

  // Starts drawing the pictures and baking the font (on other threads where there are threads) while
  // the window and the GL context open. No GL needed yet.
  void StartPreparing();
  bool preparing() const { return pictures_ != nullptr; }
  // With the context current: uploads the font and sets up the renderers.
  bool InitGraphics(std::string& error);
  const Programs& programs() const { return *programs_; }
  // One piece of what the first frame did not need, to call once a frame after the first, with the
  // frame's framebuffer bound: a shader program the first frame did not draw with (the start
  // screen draws with all three; another first screen may not), made and drawn with once in the
  // state it draws in (a software renderer compiles a program again at its first draw in each
  // state; this draw changes no pixel), then a picture; false when nothing is left.
  bool PrepareAhead();

  // Draws the world and its screens into the bound framebuffer of that many pixels; `ads` (may be
  // null) says what of the ads to draw over them, `pressed` the button held under the pointer.
  void Draw(World& world, int pixelWidth, int pixelHeight, float realTime, const Button* pressed,
            const OfflineAdsNetwork* ads);
  // The fit of the last frame drawn: how window points map to reference pixels.
  const ScreenFit& fit() const { return fit_; }
  // Draw calls of the last frame, the world's and the screens' together.
  int drawCalls() const { return drawCalls_; }

  PictureBook& pictures() { return *pictures_; }
  const SceneRenderer& scene() const { return *scene_; }
  const UiRenderer& ui() const { return *ui_; }
  // Lets go of the GL objects while the context still lives.
  void ReleaseGraphics();
  // After the context was lost and given back: everything the GPU held is gone, so the font's
  // texture, the meshes and the programs are made again (the font read again, the pictures drawn
  // again as they are asked for). Call ReleaseGraphics when the loss is reported.
  bool RebuildGraphics(std::string& error);

 private:
  void StartFont();

  std::future<std::unique_ptr<FontAtlas>> fontJob_;
  std::unique_ptr<FontAtlas> font_;
  std::unique_ptr<Texture> fontTexture_;
  std::unique_ptr<PictureBook> pictures_;
  std::unique_ptr<Programs> programs_;
  std::unique_ptr<SceneRenderer> scene_;
  std::unique_ptr<UiRenderer> ui_;
  std::unique_ptr<GpuMesh> point_;  // one triangle folded into a point, for PrepareAhead's draws
  ScreenFit fit_;
  int drawCalls_ = 0;
};

}  // namespace hh::render
