#pragma once
// Draws the screens over the 3D picture: every shown object with a screen rectangle, in the order
// the objects were made (later ones on top), as rounded buttons, panels, pictures, bars and text;
// then the offline ads (banner and full-screen panel) over everything.
#include <map>
#include <memory>
#include <string>
#include <vector>

#include <glm/glm.hpp>

#include "render/Artwork.h"
#include "render/FontAtlas.h"
#include "render/Gl.h"
#include "render/Programs.h"
#include "render/SceneList.h"
#include "render/ScreenFit.h"
#include "platform/core/Math.h"

namespace hh {
class World;
class SceneObject;
class Button;
class ScreenRect;
}  // namespace hh

namespace hh::render {

// What the ads network wants on the screen this frame.
struct AdOverlay {
  bool banner = false;
  bool fullScreen = false;
  bool rewarded = false;
};

class UiRenderer {
 public:
  UiRenderer();
  ~UiRenderer();
  UiRenderer(const UiRenderer&) = delete;
  UiRenderer& operator=(const UiRenderer&) = delete;

  // The programs, the fonts and the pictures must outlive the renderer; `regular` may be null (bold
  // is used).
  bool Init(Programs& programs, const FontAtlas* bold, const Texture* boldTexture, const FontAtlas* regular, const Texture* regularTexture,
            PictureBook* pictures, std::string& error);
  // `pressed`: the button under a held pointer (drawn pushed in).
  void Draw(World& world, const ScreenFit& fit, float realTime, const Button* pressed, const AdOverlay& ads);

  // Where the full-screen ad's close button is, in reference pixels (centre x, y, width, height).
  static glm::vec4 AdCloseButton(const ScreenFit& fit);
  static glm::vec4 AdBannerArea(const ScreenFit& fit);

  // The screen rectangle a UI object is drawn in: its own, or its nearest ancestor's.
  static const ScreenRect* RectOf(const SceneObject& object);

  // Draw calls of the last frame.
  int drawnElements() const { return drawn_; }

 private:
  struct Box {
    glm::vec2 centre;
    glm::vec2 half;
  };
  void Shape(const Box& box, float radius, glm::vec4 top, glm::vec4 bottom, glm::vec4 border = glm::vec4(0),
             float borderWidth = 0, float gloss = 0, float fillTo = 1e9f);
  void Shadow(const Box& box, float radius, float softness, glm::vec4 colour);
  void Picture(const Texture& texture, const Box& box, glm::vec4 colour = glm::vec4(1));
  // Text centred on `centre`, shrunk to fit `maxWidth`; returns the width drawn.
  // A label's text: one line per '\n', and a line too long for its box broken at a space rather
  // than shrunk to an unreadable size.
  void Label(const std::string& text, float size, glm::vec2 centre, float maxWidth, glm::vec4 colour, bool outline);
  float Text(const std::string& text, float size, glm::vec2 centre, float maxWidth, glm::vec4 colour, bool outline,
             bool regular = false);
  const Texture& IconTexture(Icon icon);
  const Texture& ToggleTexture(bool on);
  const Texture& SymbolTexture(int symbol);

  void DrawButton(const SceneObject& object, const Box& box, const Button* pressed, float realTime);
  void DrawImage(const SceneObject& object, const Box& box, float realTime);
  void DrawBar(const SceneObject& object, const Box& box, float realTime);
  void DrawAds(const ScreenFit& fit, const AdOverlay& ads, float realTime);

  PictureBook* pictures_ = nullptr;
  const FontAtlas* bold_ = nullptr;
  const Texture* boldTexture_ = nullptr;
  const FontAtlas* regular_ = nullptr;
  const Texture* regularTexture_ = nullptr;
  Programs* programs_ = nullptr;
  QuadStream quads_;
  std::map<int, std::unique_ptr<Texture>> icons_;
  std::unique_ptr<Texture> toggleOn_, toggleOff_;
  std::vector<const SceneObject*> listed_;
  SceneList list_;
  glm::mat4 clip_{1};
  glm::vec4 visible_{0};
  int drawn_ = 0;
};

}  // namespace hh::render
