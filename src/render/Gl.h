#pragma once
// Small owners of OpenGL objects: shader programs, meshes on the GPU, textures and an offscreen
// framebuffer. GL 3.3 core; every shader is written so that it also compiles as GLSL ES 3.00.
#include "render/GlHeader.h"

#include <cstdint>
#include <string>
#include <vector>

#include <glm/glm.hpp>

#include "render/MeshBuilder.h"

namespace hh::render {

// Bits of the depth buffer (window and offscreen picture).
constexpr int kDepthBits = 16;

// The renderer string (GL_RENDERER) names a software rasteriser: llvmpipe, softpipe, SwiftShader.
bool IsSoftwareRenderer(const std::string& renderer);
// Multisampling of the picture: 4x on a real GPU; none in software, where it almost doubles the
// frame time and costs more than 10 MB.
int AntialiasSamples(const std::string& renderer);

enum class GlslDialect { Core330, Es300 };
// The dialect of the context this build draws with.
#if defined(__EMSCRIPTEN__)
constexpr GlslDialect kContextDialect = GlslDialect::Es300;
#else
constexpr GlslDialect kContextDialect = GlslDialect::Core330;
#endif
// The version line (and the precision defaults for ES) put in front of a shader body.
std::string GlslHeader(GlslDialect dialect);

// What is bound in the current context, kept here so that a frame asks GL only for what changes
// (each call from the browser's module crosses into JavaScript and the browser's checks). Every
// bind of a program, a vertex array, the array buffer or a texture goes through these. After a
// context is made or given back, ForgetBindings says nothing is bound.
void ForgetBindings();
// With false, every bind, uniform and upload is sent whatever is held (for the tests' pictures).
void KeepGlState(bool keep);
void UseProgram(GLuint program);
void BindVertexArray(GLuint vao);
void BindArrayBuffer(GLuint buffer);
void BindTexture(int unit, GLuint texture);

class ShaderProgram {
 public:
  ShaderProgram() = default;
  ~ShaderProgram();
  ShaderProgram(const ShaderProgram&) = delete;
  ShaderProgram& operator=(const ShaderProgram&) = delete;

  // Compiles and links; on failure returns false and fills `error` with the compiler's log.
  bool Build(const std::string& vertexBody, const std::string& fragmentBody, GlslDialect dialect,
             std::string& error);
  // The same for the context's dialect, naming the shader in the error ("lit shader: ...").
  bool BuildNamed(const char* name, const std::string& vertexBody, const std::string& fragmentBody,
                  std::string& error) {
    if (Build(vertexBody, fragmentBody, kContextDialect, error)) return true;
    error = std::string(name) + " shader: " + error;
    return false;
  }
  void Use() const { UseProgram(program_); }
  GLint Location(const char* name) { return Slot(name).location; }
  // A uniform of the program, which must be in use. A value equal to the one it holds is not sent
  // again: a program keeps its uniforms' values for as long as it lives.
  void Set(const char* name, int v) {
    if (Uniform& u = Slot(name); u.Changed(&v, sizeof v)) glUniform1i(u.location, v);
  }
  void Set(const char* name, float v) {
    if (Uniform& u = Slot(name); u.Changed(&v, sizeof v)) glUniform1f(u.location, v);
  }
  void Set(const char* name, glm::vec2 v) {
    if (Uniform& u = Slot(name); u.Changed(&v, sizeof v)) glUniform2f(u.location, v.x, v.y);
  }
  void Set(const char* name, glm::vec3 v) {
    if (Uniform& u = Slot(name); u.Changed(&v, sizeof v)) glUniform3f(u.location, v.x, v.y, v.z);
  }
  void Set(const char* name, glm::vec4 v) {
    if (Uniform& u = Slot(name); u.Changed(&v, sizeof v)) glUniform4f(u.location, v.x, v.y, v.z, v.w);
  }
  void Set(const char* name, const glm::mat3& m) {
    if (Uniform& u = Slot(name); u.Changed(&m, sizeof m)) glUniformMatrix3fv(u.location, 1, GL_FALSE, &m[0][0]);
  }
  void Set(const char* name, const glm::mat4& m) {
    if (Uniform& u = Slot(name); u.Changed(&m, sizeof m)) glUniformMatrix4fv(u.location, 1, GL_FALSE, &m[0][0]);
  }
  GLuint id() const { return program_; }

 private:
  struct Uniform {
    const char* name;  // as first asked for (the names are literals)
    GLint location;
    size_t size = 0;  // bytes of the value held; 0 until one is sent
    alignas(16) unsigned char value[sizeof(glm::mat4)];
    // True (and `bytes` kept) when `bytes` differ from the value held; a uniform the program does
    // not use is never sent.
    bool Changed(const void* bytes, size_t n);
  };
  Uniform& Slot(const char* name);
  GLuint program_ = 0;
  std::vector<Uniform> uniforms_;
};

// Draw calls made since the start (every draw of a mesh or of quads counts one), for the counts
// the benchmarks and tests read.
long DrawCalls();

// The two draw states everything is drawn in: opaque (depth written, no blending, back faces
// culled) and see-through (depth tested only, blended, both faces).
void OpaqueState();
void SeeThroughState();

// One copy of a mesh in a batch drawn by one call: where it stands, how it is painted and, for a
// figure, how it is posed (the part matrices are made from the pose on the GPU).
struct MeshInstance {
  glm::mat4 model{1.0f};
  glm::mat3 normalMatrix{1.0f};  // the inverse transpose of the model's upper 3 x 3
  glm::vec4 tint{1.0f};
  glm::vec4 look{0, 0, 1, 0};    // surface pattern, symbol, alpha, 1 for a posed figure
  glm::vec4 poseA{0};            // bob, lean, leg swing, arm swing
  glm::vec4 poseB{0, 1, 0, 0};   // arm raise, squash, twist
};

// A mesh in GPU buffers (position, normal, colour; 32-bit indices), drawn as a batch of instances.
class GpuMesh {
 public:
  GpuMesh() = default;
  ~GpuMesh();
  GpuMesh(const GpuMesh&) = delete;
  GpuMesh& operator=(const GpuMesh&) = delete;
  void Upload(const MeshData& data);
  // Only the positions, with 16-bit indices where they fit: for a mesh whose program reads nothing
  // else of its vertices (the sea's grid, a third of the memory).
  void UploadPositions(const MeshData& data);
  // Every instance in one draw call. Instances the same as at the last draw (the tiles, most
  // frames) are not uploaded again.
  void Draw(const std::vector<MeshInstance>& instances);
  bool empty() const { return count_ == 0; }

 private:
  void Upload(const MeshData& data, bool positionsOnly);
  GLuint vao_ = 0, vbo_ = 0, ebo_ = 0, instanceVbo_ = 0;
  GLsizei count_ = 0;
  GLenum indexType_ = GL_UNSIGNED_INT;
  size_t instanceCapacity_ = 0;
  std::vector<MeshInstance> uploaded_;  // what the instance buffer holds
};

// Vertices of screen or billboard quads: position (x, y, z), texture coordinates, colour.
struct QuadVertex {
  glm::vec3 position;
  glm::vec2 uv;
  glm::vec4 colour;
};

// A stream of quads made anew each frame. The draws of a frame lie one after the other in one
// buffer, each where it lay in the frame before; a draw whose vertices are the same as there (a
// screen that stands still) is drawn without uploading them again.
class QuadStream {
 public:
  QuadStream() = default;
  ~QuadStream();
  QuadStream(const QuadStream&) = delete;
  QuadStream& operator=(const QuadStream&) = delete;
  void Init();
  // The frame's first draw comes next.
  void BeginFrame() { cursor_ = 0; }
  // Draws the vertices as triangles (6 per quad).
  void Draw(const std::vector<QuadVertex>& vertices);
  // Vertices uploaded since the start, for the tests.
  size_t uploadedVertices() const { return uploadedVertices_; }

 private:
  GLuint vao_ = 0, vbo_ = 0;
  size_t capacity_ = 0;            // vertices the buffer has room for
  size_t cursor_ = 0;              // where the frame's next draw goes
  std::vector<QuadVertex> held_;   // what the buffer holds, as far as it is known
  size_t uploadedVertices_ = 0;
};

struct Image {
  int width = 0;
  int height = 0;
  int channels = 4;
  std::vector<uint8_t> pixels;  // rows from the top
};

// Half the size in each direction (a box filter), for mipmaps.
Image HalfSize(const Image& image);

class Texture {
 public:
  Texture() = default;
  ~Texture();
  Texture(const Texture&) = delete;
  Texture& operator=(const Texture&) = delete;
  // 1 channel images become single-channel textures (read as .r), 4 channels RGBA.
  void Upload(const Image& image, bool mipmaps, bool repeat = false);
  // Rows `first` to `last` of `image`, which is of the size and kind uploaded before (no mipmaps).
  void UploadRows(const Image& image, int first, int last);
  void Bind(int unit) const;
  GLuint id() const { return texture_; }
  int width() const { return width_; }
  int height() const { return height_; }

 private:
  GLuint texture_ = 0;
  int width_ = 0, height_ = 0;
};

// An offscreen colour + depth target (multisampled when `samples` > 1, resolved for reading).
class Framebuffer {
 public:
  Framebuffer() = default;
  ~Framebuffer();
  Framebuffer(const Framebuffer&) = delete;
  Framebuffer& operator=(const Framebuffer&) = delete;
  bool Create(int width, int height, int samples);
  void Bind() const;
  // Resolves and reads the picture, rows from the top, RGBA.
  Image Read();
  int width() const { return width_; }
  int height() const { return height_; }

 private:
  void Release();
  GLuint fbo_ = 0, colour_ = 0, depth_ = 0;
  GLuint resolveFbo_ = 0, resolveColour_ = 0;
  int width_ = 0, height_ = 0, samples_ = 0;
};

}  // namespace hh::render
