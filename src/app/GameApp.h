#pragma once
// The desktop game: an SDL window with an OpenGL 3.3 core context, the game loop that feeds frame
// times and pointer input into the core, the renderers, the sound, and the offscreen modes
// (screenshot and benchmark).
#include <chrono>
#include <functional>
#include <future>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include <SDL.h>

#include "app/AppOptions.h"
#include "app/AudioPlayer.h"
#include "app/FontAtlas.h"
#include "app/Gl.h"
#include "app/PointerRouter.h"
#include "app/Programs.h"
#include "app/SceneRenderer.h"
#include "app/ScreenFit.h"
#include "app/UiRenderer.h"

namespace hh {
class GameHost;
class GameDriver;
class OfflineAdsNetwork;
}  // namespace hh

namespace hh::app {

class GameApp {
 public:
  GameApp(AppOptions options, std::chrono::steady_clock::time_point processStart);
  ~GameApp();
  GameApp(const GameApp&) = delete;
  GameApp& operator=(const GameApp&) = delete;

  // Runs the mode the options ask for; returns the process exit status.
  int Run();


 private:
  void StartPreparing();
  bool InitVideo(bool offscreen, std::string& error);
  bool InitGraphics(std::string& error);
  // The shader programs the first frame did not draw with, compiled once it is shown.
  void BuildRemainingPrograms();
  bool StartGame(bool offscreen, std::string& error);
  void Render(int pixelWidth, int pixelHeight);
  void StepWorld(float realDelta);

  int RunInteractive();
  int RunScreenshot();
  int RunBenchmark();

  void HandleEvent(const SDL_Event& e, bool& quit);
  Vec2 ToReference(float windowX, float windowY) const;
  void PointerDown(Vec2 point);
  void PointerMove(Vec2 point);
  void PointerUp(Vec2 point);
  void ToggleFullscreen();
  void PressEscape();
  bool FullScreenAdShowing() const;
  double SecondsSinceStart() const;

  AppOptions options_;
  std::chrono::steady_clock::time_point processStart_;
  SDL_Window* window_ = nullptr;
  SDL_GLContext context_ = nullptr;
  bool sdlStarted_ = false;

  // The font's distance field and the pictures are worked out on other threads while the window
  // and the GL context open.
  std::future<std::unique_ptr<FontAtlas>> fontJob_;
  std::unique_ptr<FontAtlas> font_;
  std::unique_ptr<Texture> fontTexture_;
  std::unique_ptr<PictureBook> pictures_;
  std::unique_ptr<Programs> programs_;
  int samples_ = 0;  // multisampling of the picture: 4 on a real GPU, none in software
  std::unique_ptr<SceneRenderer> scene_;
  std::unique_ptr<UiRenderer> ui_;
  std::unique_ptr<Framebuffer> offscreen_;

  // Declared before the game so that both outlive the world that calls into them.
  std::unique_ptr<AudioPlayer> audio_;
  std::unique_ptr<OfflineAdsNetwork> ads_;
  std::unique_ptr<GameHost> host_;
  std::unique_ptr<GameDriver> driver_;  // finds the current screen's buttons by name

  PointerRouter router_;
  ScreenFit fit_;
  float realTime_ = 0;
  bool minimised_ = false;
  bool unfocused_ = false;
  SDL_FingerID finger_ = 0;
  bool fingerDown_ = false;
};

}  // namespace hh::app
