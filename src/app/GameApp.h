#pragma once
// The desktop game: an SDL window with an OpenGL 3.3 core context, the game loop that feeds frame
// times and pointer input into the core, the renderers, the sound, and the offscreen modes
// (screenshot and benchmark).
#include <chrono>
#include <filesystem>
#include <functional>
#include <future>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include <SDL.h>

#include "app/AppOptions.h"
#include "app/AudioPlayer.h"
#include "app/FolderLock.h"
#include "app/LogFile.h"
#include "app/WindowPlacement.h"
#include "render/GameView.h"
#include "render/Gl.h"
#include "frontend/PlayerControls.h"

namespace hh {
class GameHost;
class GameDriver;
class OfflineAdsNetwork;
}  // namespace hh

namespace hh::app {

using namespace hh::render;

class QueuedSettingsStore;

class GameApp {
 public:
  GameApp(AppOptions options, std::chrono::steady_clock::time_point processStart);
  ~GameApp();
  GameApp(const GameApp&) = delete;
  GameApp& operator=(const GameApp&) = delete;

  // Runs the mode the options ask for; returns the process exit status.
  int Run();

  // The interactive game a step at a time, as its loop runs it (tests drive it under a virtual
  // display): open the window and start the game, feed an event as the window system delivers it,
  // run one frame of that many seconds and draw it.
  bool Open(std::string& error);
  void HandleEvent(const SDL_Event& e, bool& quit);
  void Frame(float seconds);
  GameHost& host() { return *host_; }
  SDL_Window* window() const { return window_; }

 private:
  // Opens the window (hidden when offscreen) with an OpenGL 3.3 context, multisampled where the
  // renderer is worth it, at the saved or the largest fitting place.
  bool InitVideo(bool offscreen, std::string& error);
  // Starts SDL's video; fails with one clear message when no display can be reached.
  bool StartVideo(bool offscreen, std::string& error);
  // The game's life ring as the window's icon.
  void SetWindowIcon();
  bool StartGame(bool offscreen, std::string& error);
  void Render(int pixelWidth, int pixelHeight);
  void StepWorld(float realDelta);

  int RunInteractive();
  int RunScreenshot();
  int RunBenchmark();

  Vec2 ToReference(float windowX, float windowY) const;
  // The data folder, looked up once; false only when a folder was asked for and cannot be used.
  bool FindDataFolder(std::string& error);
  void ShowPlacedWindow();
  // Sizes and moves the window so that it fits with the frame the window system has put round it.
  void FitPlacedWindow();
  // A window manager may frame the window only after it is shown: once the frame is known, the
  // window is fitted again with it.
  void FitWhenFramed();
  void NoteWindowPlace();
  // The log file's first line: the version, the data folder, the window and the sound.
  std::string StartLine() const;
  void DrawFrame();
  void LoseFocus();
  void PointerDown(Vec2 point, PointerKind kind);
  void PointerMove(Vec2 point);
  void PointerUp(Vec2 point);
  void ToggleFullscreen();
  double SecondsSinceStart() const;
  // Notes how far into the start a step ended; the steps go into the log file with the first frame.
  void Mark(const char* step);
  void LogStartSteps();

  AppOptions options_;
  std::chrono::steady_clock::time_point processStart_;
  SDL_Window* window_ = nullptr;
  SDL_GLContext context_ = nullptr;
  bool sdlStarted_ = false;

  // The font's distance field and the pictures are worked out on other threads while the window
  // and the GL context open.
  GameView view_;
  int samples_ = 0;  // multisampling of the picture: 4 on a real GPU, none in software
  std::unique_ptr<Framebuffer> offscreen_;

  std::optional<std::filesystem::path> dataFolder_;
  bool dataFolderLooked_ = false;
  FolderLock folderLock_;  // held while the game runs on dataFolder_
  bool lockRefused_ = false;
  WindowRect place_;  // the window's last place when neither full screen nor maximised
  bool placeKnown_ = false;
  std::optional<WindowRect> savedPlace_;  // where the player left the window last time
  FrameBorders fittedFrame_;              // the frame the window was last fitted with
  bool framePending_ = false;             // shown without a frame; one may still come
  std::chrono::steady_clock::time_point frameWaitEnd_;
  bool vsync_ = false;
  std::vector<std::string> earlyLog_;  // said before the game's log exists
  double minFrame_ = 1.0 / 60.0;
  std::vector<std::pair<const char*, double>> startSteps_;  // step, seconds since the start

  // Declared before the game so that they outlive the world that calls into them.
  std::unique_ptr<LogFile> logFile_;
  std::unique_ptr<AudioPlayer> audio_;
  std::string audioProblem_;  // why the game plays without sound, said once the log is there
  std::unique_ptr<OfflineAdsNetwork> ads_;
  std::unique_ptr<GameHost> host_;
  QueuedSettingsStore* settings_ = nullptr;  // the host's store; its landed writes are reported each frame
  std::unique_ptr<GameDriver> driver_;  // finds the current screen's buttons by name

  std::unique_ptr<PlayerControls> controls_;  // with the game
  float realTime_ = 0;
  bool minimised_ = false;
  bool unfocused_ = false;
};

}  // namespace hh::app
