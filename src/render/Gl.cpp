/*
 * Owns and feeds the GL objects a frame is drawn with, and leaves out calls that would change
 * nothing. Binds of programs, vertex arrays, the array buffer and textures pass through one record
 * of what the context holds, g_bound, which the deleting code corrects as well. Uniform values,
 * mesh instances and quads are compared byte by byte with a kept copy of what was last sent, and
 * go to GL only when they differ. A mesh draws nothing until it has been uploaded; a quad stream
 * needs Init once and BeginFrame before each frame's first draw.
 */
#include "render/Gl.h"

#include <algorithm>
#include <atomic>
#include <array>
#include <cctype>
#include <cstddef>
#include <cstring>
#include <vector>

namespace hh::render {

bool IsSoftwareRenderer(const std::string& renderer) {
  std::string lower(renderer);
  // Lower case on both sides makes the match ignore case: "SwiftShader Device" is found by
  // "swiftshader". The lambda takes an unsigned char because tolower is undefined for negative
  // values, which a plain char can hold.
  std::transform(lower.begin(), lower.end(), lower.begin(), [](unsigned char c) { return std::tolower(c); });
  for (const char* word : {"llvmpipe", "softpipe", "swiftshader", "software rasterizer"})
    if (lower.find(word) != std::string::npos) return true;
  return false;
}

int AntialiasSamples(const std::string& renderer) { return IsSoftwareRenderer(renderer) ? 0 : 4; }

// GLSL wants the version line before anything else, so the bodies handed to Build must not carry
// their own. ES has no default float precision in fragment shaders, hence the precision lines
// there.
std::string GlslHeader(GlslDialect dialect) {
  if (dialect == GlslDialect::Es300) return "#version 300 es\nprecision highp float;\nprecision highp int;\n";
  return "#version 330 core\n";
}

namespace {
// Relaxed order is enough here and in DrawCalls: this is only a count, and no other data is
// published through it.
std::atomic<long> g_drawCalls{0};

// Returns 0 on failure, with the shader already deleted and the log in `error`; on success the
// caller owns the shader and must delete it.
GLuint Compile(GLenum kind, const std::string& source, std::string& error) {
  GLuint shader = glCreateShader(kind);
  const char* text = source.c_str();
  glShaderSource(shader, 1, &text, nullptr);
  glCompileShader(shader);
  GLint ok = 0;
  glGetShaderiv(shader, GL_COMPILE_STATUS, &ok);
  if (!ok) {
    GLint length = 0;
    glGetShaderiv(shader, GL_INFO_LOG_LENGTH, &length);
    // The length GL reports includes the closing zero and may be 0 when there is no log. At least
    // one byte is kept, so c_str() below ends at a zero in either case.
    std::string log(static_cast<size_t>(std::max(length, 1)), '\0');
    glGetShaderInfoLog(shader, length, nullptr, log.data());
    error = std::string(kind == GL_VERTEX_SHADER ? "vertex shader: " : "fragment shader: ") + log.c_str();
    glDeleteShader(shader);
    return 0;
  }
  return shader;
}
}  // namespace

long DrawCalls() { return g_drawCalls.load(std::memory_order_relaxed); }

namespace {
// What the current context has bound (see ForgetBindings). The renderers use units 0 to 2.
constexpr int kCachedUnits = 8;
// Stands for "whatever is bound now". It differs from 0 too, so after the program in use is
// deleted even a switch to no program is sent.
constexpr GLuint kUnknown = ~0u;
// The defaults are those of a fresh context: nothing bound and unit 0 active. The element buffer
// is left out because it belongs to the bound vertex array and changes with it.
struct Bindings {
  GLuint program = 0, vao = 0, arrayBuffer = 0;
  int activeUnit = 0;
  std::array<GLuint, kCachedUnits> textures{};
};
Bindings g_bound;
bool g_keep = true;

void ActiveUnit(int unit) {
  if (g_keep && g_bound.activeUnit == unit) return;
  g_bound.activeUnit = unit;
  glActiveTexture(static_cast<GLenum>(GL_TEXTURE0 + unit));
}
}  // namespace

// Right only for a context that really has nothing bound. With objects still bound, a later bind
// of 0 would match the record and be skipped.
void ForgetBindings() { g_bound = Bindings{}; }

// While this is false the records are still written on every bind, uniform and upload, so skipping
// can be turned on again without forgetting anything.
void KeepGlState(bool keep) { g_keep = keep; }

// The record is only as good as its callers: a direct glUseProgram elsewhere would leave it stale,
// and a later call here could be skipped wrongly. The same holds for the binds below.
void UseProgram(GLuint program) {
  if (g_keep && g_bound.program == program) return;
  g_bound.program = program;
  glUseProgram(program);
}

void BindVertexArray(GLuint vao) {
  if (g_keep && g_bound.vao == vao) return;
  g_bound.vao = vao;
  glBindVertexArray(vao);
}

void BindArrayBuffer(GLuint buffer) {
  if (g_keep && g_bound.arrayBuffer == buffer) return;
  g_bound.arrayBuffer = buffer;
  glBindBuffer(GL_ARRAY_BUFFER, buffer);
}

void BindTexture(int unit, GLuint texture) {
  // Units outside 0 to 7 have no place in the record, so they are bound every time; the range test
  // also guards the array index.
  if (g_keep && unit >= 0 && unit < kCachedUnits && g_bound.textures[static_cast<size_t>(unit)] == texture) return;
  ActiveUnit(unit);
  glBindTexture(GL_TEXTURE_2D, texture);
  if (unit >= 0 && unit < kCachedUnits) g_bound.textures[static_cast<size_t>(unit)] = texture;
}

namespace {
// Deleting a bound object unbinds it; a program in use stays in use until another is, so the next
// use of any program is made again.
void Deleted(GLuint texture) {
  for (GLuint& t : g_bound.textures)
    if (t == texture) t = 0;
}
}  // namespace

// Sets everything the two draw states differ in, so it can follow SeeThroughState or a fresh
// context. GL_LEQUAL lets a surface at exactly the depth already stored still be drawn.
void OpaqueState() {
  glEnable(GL_DEPTH_TEST);
  glDepthFunc(GL_LEQUAL);
  glDepthMask(GL_TRUE);
  glDisable(GL_BLEND);
  glEnable(GL_CULL_FACE);
  glCullFace(GL_BACK);
  // The view mirrors z (see ScreenFit::View), so outward faces wind clockwise on the screen.
  glFrontFace(GL_CW);
}

// With depth writes off, see-through surfaces do not hide one another, so the order they are drawn
// in decides the picture. An alpha of 0.25 gives a quarter of the new colour and three quarters of
// what was there. The mask also holds back a depth clear, so OpaqueState must come before one.
void SeeThroughState() {
  glEnable(GL_DEPTH_TEST);
  glDepthFunc(GL_LEQUAL);
  glDepthMask(GL_FALSE);
  glDisable(GL_CULL_FACE);
  glEnable(GL_BLEND);
  glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
}

ShaderProgram::~ShaderProgram() {
  if (!program_) return;
  glDeleteProgram(program_);
  if (g_bound.program == program_) g_bound.program = kUnknown;
}

// The new program replaces the old one only after it has linked. A failed build leaves the former
// program and its uniform values in place and usable.
bool ShaderProgram::Build(const std::string& vertexBody, const std::string& fragmentBody, GlslDialect dialect,
                          std::string& error) {
  const std::string header = GlslHeader(dialect);
  GLuint vs = Compile(GL_VERTEX_SHADER, header + vertexBody, error);
  if (!vs) return false;
  GLuint fs = Compile(GL_FRAGMENT_SHADER, header + fragmentBody, error);
  if (!fs) {
    glDeleteShader(vs);
    return false;
  }
  GLuint program = glCreateProgram();
  glAttachShader(program, vs);
  glAttachShader(program, fs);
  glLinkProgram(program);
  // Detached, the shaders are really deleted: the driver lets go of their compiled text (megabytes
  // for the lit shader) instead of keeping it as long as the program lives.
  glDetachShader(program, vs);
  glDetachShader(program, fs);
  glDeleteShader(vs);
  glDeleteShader(fs);
  GLint ok = 0;
  glGetProgramiv(program, GL_LINK_STATUS, &ok);
  if (!ok) {
    GLint length = 0;
    glGetProgramiv(program, GL_INFO_LOG_LENGTH, &length);
    std::string log(static_cast<size_t>(std::max(length, 1)), '\0');
    glGetProgramInfoLog(program, length, nullptr, log.data());
    error = std::string("link: ") + log.c_str();
    glDeleteProgram(program);
    return false;
  }
  if (program_) {
    glDeleteProgram(program_);
    if (g_bound.program == program_) g_bound.program = kUnknown;
  }
  program_ = program;
  // Locations and values belong to the program they were asked of. A new program starts with its
  // own, so keeping the old entries would hold back uniforms it has never received.
  uniforms_.clear();
  return true;
}

// Finds the entry for a name, or makes one and asks GL for its location once; a location of -1 is
// kept as well, so an unused name is not looked up again. The reference points into a vector and
// is good only until the next new name is added. The pointer is stored, not the text, so names
// must outlive the program.
ShaderProgram::Uniform& ShaderProgram::Slot(const char* name) {
  // Comparing pointers first settles the usual case, the same literal again, without reading the
  // text.
  for (Uniform& u : uniforms_)
    if (u.name == name) return u;
  // The same name spelled in another file may be another literal.
  for (Uniform& u : uniforms_)
    if (std::strcmp(u.name, name) == 0) return u;
  Uniform& u = uniforms_.emplace_back();
  u.name = name;
  u.location = glGetUniformLocation(program_, name);
  return u;
}

bool ShaderProgram::Uniform::Changed(const void* bytes, size_t n) {
  if (location < 0) return false;
  // The comparison is of bits, not of numbers: 0.0 and -0.0 count as different and are sent. A new
  // entry has size 0, which matches no value, so the first one always goes out.
  if (g_keep && size == n && std::memcmp(value, bytes, n) == 0) return false;
  size = n;
  std::memcpy(value, bytes, n);
  return true;
}

namespace {
// GL puts 0 in place of a deleted buffer that is bound, and the record follows. Otherwise a new
// buffer given the same name would seem bound already and its bind would be skipped. Zeroing the
// caller's variable makes a second call harmless.
void DeleteBuffer(GLuint& buffer) {
  if (!buffer) return;
  glDeleteBuffers(1, &buffer);
  if (g_bound.arrayBuffer == buffer) g_bound.arrayBuffer = 0;
  buffer = 0;
}
void DeleteVertexArray(GLuint& vao) {
  if (!vao) return;
  glDeleteVertexArrays(1, &vao);
  if (g_bound.vao == vao) g_bound.vao = 0;
  vao = 0;
}
}  // namespace

GpuMesh::~GpuMesh() {
  DeleteBuffer(instanceVbo_);
  DeleteBuffer(ebo_);
  DeleteBuffer(vbo_);
  DeleteVertexArray(vao_);
}

void GpuMesh::Upload(const MeshData& data) { Upload(data, false); }

void GpuMesh::UploadPositions(const MeshData& data) { Upload(data, true); }

// Fills the buffers and describes their layout in the vertex array. The GL names are made on the
// first call and reused later, so a mesh can be uploaded again with other data or in the other
// layout.
void GpuMesh::Upload(const MeshData& data, bool positionsOnly) {
  if (!vao_) {
    glGenVertexArrays(1, &vao_);
    glGenBuffers(1, &vbo_);
    glGenBuffers(1, &ebo_);
    glGenBuffers(1, &instanceVbo_);
  }
  // The vertex array comes first: the element buffer and the attribute layout set below are stored
  // in whichever one is bound. Each attribute pointer also takes the array buffer bound at that
  // moment, so vbo_ must be bound until the vertex attributes are set.
  BindVertexArray(vao_);
  BindArrayBuffer(vbo_);
  glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, ebo_);
  const bool shortIndices = positionsOnly && data.vertices.size() <= 65536;
  // Draw passes this type on to GL, so it must match the width of the indices stored just below.
  indexType_ = shortIndices ? GL_UNSIGNED_SHORT : GL_UNSIGNED_INT;
  if (shortIndices) {
    const std::vector<uint16_t> indices(data.indices.begin(), data.indices.end());
    glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(indices.size() * sizeof(uint16_t)), indices.data(),
                 GL_STATIC_DRAW);
  } else {
    glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(data.indices.size() * sizeof(uint32_t)),
                 data.indices.data(), GL_STATIC_DRAW);
  }
  if (positionsOnly) {
    std::vector<glm::vec3> positions;
    positions.reserve(data.vertices.size());
    for (const MeshVertex& v : data.vertices) positions.push_back(v.position);
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(positions.size() * sizeof(glm::vec3)), positions.data(),
                 GL_STATIC_DRAW);
    glEnableVertexAttribArray(0);
    glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, sizeof(glm::vec3), nullptr);
    // An earlier full upload may have turned these on with the wider stride. Left on, they would
    // read past the end of the smaller position buffer.
    for (GLuint a = 1; a <= 3; ++a) glDisableVertexAttribArray(a);
  } else {
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(data.vertices.size() * sizeof(MeshVertex)),
                 data.vertices.data(), GL_STATIC_DRAW);
    glEnableVertexAttribArray(0);
    glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, sizeof(MeshVertex),
                          reinterpret_cast<const void*>(offsetof(MeshVertex, position)));
    glEnableVertexAttribArray(1);
    glVertexAttribPointer(1, 3, GL_FLOAT, GL_FALSE, sizeof(MeshVertex),
                          reinterpret_cast<const void*>(offsetof(MeshVertex, normal)));
    glEnableVertexAttribArray(2);
    glVertexAttribPointer(2, 4, GL_FLOAT, GL_FALSE, sizeof(MeshVertex),
                          reinterpret_cast<const void*>(offsetof(MeshVertex, colour)));
    glEnableVertexAttribArray(3);
    glVertexAttribPointer(3, 1, GL_FLOAT, GL_FALSE, sizeof(MeshVertex),
                          reinterpret_cast<const void*>(offsetof(MeshVertex, part)));
  }
  // Attributes 4 to 14 come once per instance: the model matrix (4 columns), the normal matrix (3),
  // the tint, the look and the two halves of the pose.
  BindArrayBuffer(instanceVbo_);
  // Empties the kept copy, so the next Draw with instances sends them whatever was drawn before.
  uploaded_.clear();
  struct Field {
    GLint size;
    size_t offset;
  };
  // A matrix attribute takes one location per column, and the order here gives the locations: the
  // model's columns take 4 to 7 and poseB takes 14. An entry put in the middle shifts those after
  // it, and the shaders must follow.
  const Field fields[] = {
      {4, offsetof(MeshInstance, model)},
      {4, offsetof(MeshInstance, model) + sizeof(glm::vec4)},
      {4, offsetof(MeshInstance, model) + 2 * sizeof(glm::vec4)},
      {4, offsetof(MeshInstance, model) + 3 * sizeof(glm::vec4)},
      {3, offsetof(MeshInstance, normalMatrix)},
      {3, offsetof(MeshInstance, normalMatrix) + sizeof(glm::vec3)},
      {3, offsetof(MeshInstance, normalMatrix) + 2 * sizeof(glm::vec3)},
      {4, offsetof(MeshInstance, tint)},
      {4, offsetof(MeshInstance, look)},
      {4, offsetof(MeshInstance, poseA)},
      {4, offsetof(MeshInstance, poseB)},
  };
  GLuint location = 4;
  for (const Field& f : fields) {
    glEnableVertexAttribArray(location);
    glVertexAttribPointer(location, f.size, GL_FLOAT, GL_FALSE, sizeof(MeshInstance),
                          reinterpret_cast<const void*>(f.offset));
    glVertexAttribDivisor(location, 1);
    ++location;
  }
  // Unbound so that a later bind of an element buffer cannot change this mesh's vertex array.
  BindVertexArray(0);
  count_ = static_cast<GLsizei>(data.indices.size());
}

void GpuMesh::Draw(const std::vector<MeshInstance>& instances) {
  if (!count_ || instances.empty()) return;
  BindVertexArray(vao_);
  const size_t bytes = instances.size() * sizeof(MeshInstance);
  const bool same = g_keep && instances.size() == uploaded_.size() &&
                    std::memcmp(instances.data(), uploaded_.data(), bytes) == 0;
  if (!same) {
    BindArrayBuffer(instanceVbo_);
    if (bytes > instanceCapacity_) {
      // At least doubling keeps a slowly growing batch from reallocating at each step: with room
      // for 1000 bytes, a need of 1200 gives 2000 and a need of 2500 gives 2500.
      instanceCapacity_ = std::max(bytes, instanceCapacity_ * 2);
      // New storage without data drops the old contents. Nothing is lost, as the whole batch is
      // written from offset 0 next.
      glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(instanceCapacity_), nullptr, GL_STREAM_DRAW);
    }
    glBufferSubData(GL_ARRAY_BUFFER, 0, static_cast<GLsizeiptr>(bytes), instances.data());
    uploaded_.assign(instances.begin(), instances.end());
  }
  glDrawElementsInstanced(GL_TRIANGLES, count_, indexType_, nullptr, static_cast<GLsizei>(instances.size()));
  g_drawCalls.fetch_add(1, std::memory_order_relaxed);
}

QuadStream::~QuadStream() {
  DeleteBuffer(vbo_);
  DeleteVertexArray(vao_);
}

void QuadStream::Init() {
  glGenVertexArrays(1, &vao_);
  glGenBuffers(1, &vbo_);
  BindVertexArray(vao_);
  BindArrayBuffer(vbo_);
  glEnableVertexAttribArray(0);
  glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, sizeof(QuadVertex),
                        reinterpret_cast<const void*>(offsetof(QuadVertex, position)));
  glEnableVertexAttribArray(1);
  glVertexAttribPointer(1, 2, GL_FLOAT, GL_FALSE, sizeof(QuadVertex),
                        reinterpret_cast<const void*>(offsetof(QuadVertex, uv)));
  glEnableVertexAttribArray(2);
  glVertexAttribPointer(2, 4, GL_FLOAT, GL_FALSE, sizeof(QuadVertex),
                        reinterpret_cast<const void*>(offsetof(QuadVertex, colour)));
  BindVertexArray(0);
}

// Two draws of 6 vertices in the first frame: the first makes room for 6 and uploads them. The
// second ends at 12, so the buffer grows to 12, the first 6 are sent again and then its own 6, 18
// in all. The same frame again uploads nothing.
void QuadStream::Draw(const std::vector<QuadVertex>& vertices) {
  if (vertices.empty()) return;
  BindVertexArray(vao_);
  const size_t first = cursor_, n = vertices.size(), end = first + n;
  cursor_ = end;
  constexpr size_t kStride = sizeof(QuadVertex);
  if (end > capacity_) {
    // A bigger buffer: what this frame drew before goes into it again.
    BindArrayBuffer(vbo_);
    capacity_ = std::max(end, capacity_ * 2);
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(capacity_ * kStride), nullptr, GL_DYNAMIC_DRAW);
    // The new storage holds nothing, so the copy is cut to this frame's earlier draws, which are
    // sent again. Vertices kept beyond `first` would match the comparison below and be drawn
    // without being in the buffer.
    held_.resize(first);
    if (first > 0) glBufferSubData(GL_ARRAY_BUFFER, 0, static_cast<GLsizeiptr>(first * kStride), held_.data());
    uploadedVertices_ += first;
  }
  // The copy may reach further than this draw when an earlier frame drew more; only the stretch
  // from `first` to `end` is compared.
  const bool same = g_keep && end <= held_.size() && std::memcmp(held_.data() + first, vertices.data(), n * kStride) == 0;
  if (!same) {
    BindArrayBuffer(vbo_);
    glBufferSubData(GL_ARRAY_BUFFER, static_cast<GLintptr>(first * kStride), static_cast<GLsizeiptr>(n * kStride),
                    vertices.data());
    if (held_.size() < end) held_.resize(end);
    std::copy(vertices.begin(), vertices.end(), held_.begin() + static_cast<std::ptrdiff_t>(first));
    uploadedVertices_ += n;
  }
  glDrawArrays(GL_TRIANGLES, static_cast<GLint>(first), static_cast<GLsizei>(n));
  g_drawCalls.fetch_add(1, std::memory_order_relaxed);
}

Texture::~Texture() {
  if (!texture_) return;
  glDeleteTextures(1, &texture_);
  Deleted(texture_);
}

// An odd last column or row is dropped: a width of 5 gives 2, made from columns 0 to 3. A side of
// 1 stays 1. An image with other than one channel is read as four, the fourth being alpha.
Image HalfSize(const Image& src) {
  Image dst;
  dst.width = std::max(1, src.width / 2);
  dst.height = std::max(1, src.height / 2);
  dst.channels = src.channels;
  dst.pixels.resize(static_cast<size_t>(dst.width) * static_cast<size_t>(dst.height) * static_cast<size_t>(dst.channels));
  auto at = [&](int x, int y, int c) {
    // Clamping matters when a side is 1 long: the second sample would lie outside the image, so
    // the single texel is read twice.
    x = std::min(x, src.width - 1);
    y = std::min(y, src.height - 1);
    return static_cast<float>(
        src.pixels[(static_cast<size_t>(y) * static_cast<size_t>(src.width) + static_cast<size_t>(x)) *
                       static_cast<size_t>(src.channels) + static_cast<size_t>(c)]);
  };
  for (int y = 0; y < dst.height; ++y) {
    for (int x = 0; x < dst.width; ++x) {
      uint8_t* out = &dst.pixels[(static_cast<size_t>(y) * static_cast<size_t>(dst.width) + static_cast<size_t>(x)) *
                                 static_cast<size_t>(dst.channels)];
      const int sx = 2 * x, sy = 2 * y;
      if (dst.channels == 1) {
        out[0] = static_cast<uint8_t>((at(sx, sy, 0) + at(sx + 1, sy, 0) + at(sx, sy + 1, 0) + at(sx + 1, sy + 1, 0)) / 4 + 0.5f);
        continue;
      }
      // Colour weighted by alpha, so transparent texels do not darken the edges.
      float a = 0, rgb[3] = {0, 0, 0};
      // The four texels are taken from the bits of k: 0 and 1 on the upper row, 2 and 3 on the
      // lower. One opaque red texel among three transparent ones gives full red (255) with alpha
      // 64, where a plain average would give a dark red.
      for (int k = 0; k < 4; ++k) {
        const int px = sx + (k & 1), py = sy + (k >> 1);
        const float w = at(px, py, 3);
        a += w;
        for (int c = 0; c < 3; ++c) rgb[c] += at(px, py, c) * w;
      }
      for (int c = 0; c < 3; ++c) out[c] = static_cast<uint8_t>(a > 0 ? rgb[c] / a + 0.5f : 0.0f);
      out[3] = static_cast<uint8_t>(a / 4 + 0.5f);
    }
  }
  return dst;
}

void Texture::Upload(const Image& image, bool mipmaps, bool repeat) {
  if (!texture_) glGenTextures(1, &texture_);
  // On the pictures' unit, which every flat draw binds again: the others keep what they sample.
  BindTexture(0, texture_);
  // Rows are packed without gaps. With GL's default alignment of 4, a one-channel image 5 wide
  // would be read as rows of 8 bytes and come out slanted.
  glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
  const bool single = image.channels == 1;
  const GLint internal = single ? GL_R8 : GL_RGBA8;
  const GLenum format = single ? GL_RED : GL_RGBA;
  glTexImage2D(GL_TEXTURE_2D, 0, internal, image.width, image.height, 0, format, GL_UNSIGNED_BYTE, image.pixels.data());
  int levels = 0;
  if (mipmaps) {
    // Made here rather than by the driver, which in software compiles a blitter for it.
    Image level = image;
    // Goes on until both sides are 1, as a complete chain needs: 5 x 3 gives 2 x 1 and then 1 x 1,
    // so `levels` ends at 2.
    while (level.width > 1 || level.height > 1) {
      level = HalfSize(level);
      ++levels;
      glTexImage2D(GL_TEXTURE_2D, levels, internal, level.width, level.height, 0, format, GL_UNSIGNED_BYTE,
                   level.pixels.data());
    }
  }
  // Tells GL where the chain ends, 0 without mipmaps, so that the texture counts as complete with
  // just the levels given.
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAX_LEVEL, levels);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, mipmaps ? GL_LINEAR_MIPMAP_LINEAR : GL_LINEAR);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
  const GLint wrap = repeat ? GL_REPEAT : GL_CLAMP_TO_EDGE;
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, wrap);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, wrap);
  width_ = image.width;
  height_ = image.height;
}

// Both ends are included: rows 2 to 4 are three rows. An empty range, another size or a texture
// not yet uploaded does nothing, but the rows themselves must lie inside the image, since that is
// not checked.
void Texture::UploadRows(const Image& image, int first, int last) {
  if (!texture_ || image.width != width_ || image.height != height_ || first > last) return;
  BindTexture(0, texture_);
  glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
  const size_t row = static_cast<size_t>(image.width) * static_cast<size_t>(image.channels);
  glTexSubImage2D(GL_TEXTURE_2D, 0, 0, first, image.width, last - first + 1, image.channels == 1 ? GL_RED : GL_RGBA,
                  GL_UNSIGNED_BYTE, image.pixels.data() + static_cast<size_t>(first) * row);
}

void Texture::Bind(int unit) const { BindTexture(unit, texture_); }

Framebuffer::~Framebuffer() { Release(); }

// GL ignores a name of 0, and the names are zeroed at the end, so this can run on a half-made
// target and more than once.
void Framebuffer::Release() {
  if (fbo_) glDeleteFramebuffers(1, &fbo_);
  if (resolveFbo_) glDeleteFramebuffers(1, &resolveFbo_);
  if (colour_) glDeleteRenderbuffers(1, &colour_);
  if (depth_) glDeleteRenderbuffers(1, &depth_);
  if (resolveColour_) glDeleteRenderbuffers(1, &resolveColour_);
  fbo_ = colour_ = depth_ = resolveFbo_ = resolveColour_ = 0;
}

// Can be called again for a new size, as the old objects go first. On failure nothing is kept.
// Either way framebuffer 0 is bound afterwards, so Bind must be called before drawing into this
// one.
bool Framebuffer::Create(int width, int height, int samples) {
  Release();
  width_ = width;
  height_ = height;
  // One sample is the same as none: storage with 0 samples is plain storage, and Read can take it
  // directly without the second framebuffer.
  samples_ = samples > 1 ? samples : 0;
  glGenFramebuffers(1, &fbo_);
  glBindFramebuffer(GL_FRAMEBUFFER, fbo_);
  glGenRenderbuffers(1, &colour_);
  glBindRenderbuffer(GL_RENDERBUFFER, colour_);
  glRenderbufferStorageMultisample(GL_RENDERBUFFER, samples_, GL_RGBA8, width, height);
  glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, colour_);
  glGenRenderbuffers(1, &depth_);
  glBindRenderbuffer(GL_RENDERBUFFER, depth_);
  glRenderbufferStorageMultisample(GL_RENDERBUFFER, samples_,
                                   kDepthBits == 16 ? GL_DEPTH_COMPONENT16 : GL_DEPTH_COMPONENT24, width, height);
  glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, depth_);
  bool ok = glCheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;
  // glReadPixels cannot read a multisampled framebuffer, so a single-sampled one is made to
  // resolve into. It needs colour only, since depth is not read back.
  if (ok && samples_ > 0) {
    glGenFramebuffers(1, &resolveFbo_);
    glBindFramebuffer(GL_FRAMEBUFFER, resolveFbo_);
    glGenRenderbuffers(1, &resolveColour_);
    glBindRenderbuffer(GL_RENDERBUFFER, resolveColour_);
    glRenderbufferStorage(GL_RENDERBUFFER, GL_RGBA8, width, height);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, resolveColour_);
    ok = glCheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;
  }
  glBindFramebuffer(GL_FRAMEBUFFER, 0);
  if (!ok) Release();
  return ok;
}

void Framebuffer::Bind() const { glBindFramebuffer(GL_FRAMEBUFFER, fbo_); }

// Needs a Create that succeeded. It leaves framebuffer 0 bound, so call Bind again before drawing
// more into this target.
Image Framebuffer::Read() {
  Image image;
  image.width = width_;
  image.height = height_;
  image.channels = 4;
  image.pixels.resize(static_cast<size_t>(width_) * static_cast<size_t>(height_) * 4);
  GLuint source = fbo_;
  if (samples_ > 0) {
    glBindFramebuffer(GL_READ_FRAMEBUFFER, fbo_);
    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, resolveFbo_);
    glBlitFramebuffer(0, 0, width_, height_, 0, 0, width_, height_, GL_COLOR_BUFFER_BIT, GL_NEAREST);
    source = resolveFbo_;
  }
  glBindFramebuffer(GL_READ_FRAMEBUFFER, source);
  glPixelStorei(GL_PACK_ALIGNMENT, 1);
  std::vector<uint8_t> bottomUp(image.pixels.size());
  glReadPixels(0, 0, width_, height_, GL_RGBA, GL_UNSIGNED_BYTE, bottomUp.data());
  const size_t row = static_cast<size_t>(width_) * 4;
  // GL gives the bottom row first, while an Image starts at the top: with a height of 3, row 0
  // comes from row 2 of what was read.
  for (int y = 0; y < height_; ++y)
    std::copy_n(bottomUp.begin() + static_cast<std::ptrdiff_t>(static_cast<size_t>(height_ - 1 - y) * row), row,
                image.pixels.begin() + static_cast<std::ptrdiff_t>(static_cast<size_t>(y) * row));
  glBindFramebuffer(GL_FRAMEBUFFER, 0);
  // Screenshots are opaque.
  for (size_t i = 3; i < image.pixels.size(); i += 4) image.pixels[i] = 255;
  return image;
}

}  // namespace hh::render
