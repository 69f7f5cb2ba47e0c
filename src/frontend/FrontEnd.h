#pragma once
// The contract between the game and a front end (src/app on the desktop, src/web in the browser).
// Everything a front end does that is not about its own window, device or page lives in
// src/frontend and is called, never copied. See docs/FRONTENDS.md for the walk-through.
//
// A front end PROVIDES (the calls only it can make):
//   - a window or canvas with a GL context, its size in window pixels and in drawable pixels;
//   - the clock: the real seconds since its last frame, fed through GameFrameSeconds();
//   - the player's input: mouse and key events, and touches by finger id, turned into reference
//     pixels with the last frame's ScreenFit (render/ScreenFit.h);
//   - a sound device that plays 16-bit stereo clips at kSynthRate (frontend/SoundSynth.h), one
//     voice per audio source of the world, following the clip rule of frontend/SoundPolicy.h;
//   - a settings store (GameHostOptions::openSettings or openStore) and, where Detour cannot be
//     linked, a walking surface (GameHostOptions::navSurface);
//   - telling the game when it goes out of sight (a window losing the focus or minimised, a page
//     hidden) and comes back.
//
// A front end CALLS, in this order:
//   1. GameHost (scene/GameHost.h) with its options: the world and the scene are built and awake;
//   2. render::GameView::InitGraphics, then the audio player's Follow(world) once;
//   3. every frame: World::RunRealTime(GameFrameSeconds(real)), the audio player's pump, then
//      GameView::Draw with the router's pressed button;
//   4. for input: PlayerControls (frontend/PlayerControls.h) Down/Move/Up/Cancel for the mouse,
//      TouchDown/TouchMove/TouchUp/TouchCancel for fingers (the first finger is the pointer),
//      Escape for Esc or Back, Away when the game goes out of sight;
//   5. scenario scripts through ScenarioRun (driver/ScenarioRun.h), the same run the tools make.
// The game core under src/ never calls a front end back except through these: the world's sound
// channels' callbacks, the settings store and the ads network.

namespace hh::render {

// The world steps in fixed frames of this length whatever the real frames are.
constexpr float kFixedFrame = 1.0f / 60.0f;
// Longest frame fed to the game: after a stall the game goes on instead of leaping ahead.
constexpr float kMaxFrame = 0.1f;

// The real seconds of a frame as the game is given them: clamped to [0, kMaxFrame], and one fixed
// frame when no time passed (or the clock went back).
inline float GameFrameSeconds(float realSeconds) {
  const float dt = realSeconds < 0.0f ? 0.0f : (realSeconds > kMaxFrame ? kMaxFrame : realSeconds);
  return dt > 0 ? dt : kFixedFrame;
}

}  // namespace hh::render
