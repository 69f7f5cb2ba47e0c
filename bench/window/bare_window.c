// The floor the desktop game's memory is measured against: an SDL window with an OpenGL 3.3 core
// context, the audio device open (silent), and one shader drawing one triangle each frame at about
// 60 frames a second, until bench/window/first_frame_probe.c ends it.
#include <SDL.h>
#include <epoxy/gl.h>
#include <stdio.h>
#include <string.h>

// SDL calls this from its audio thread whenever the device wants data. The whole buffer must be
// filled, and zero bytes are silence for signed 16-bit samples.
static void Silence(void* user, Uint8* stream, int len) {
  (void)user;
  memset(stream, 0, (size_t)len);
}

static GLuint Compile(GLenum kind, const char* text) {
  GLuint s = glCreateShader(kind);
  // A NULL length array tells OpenGL that the text ends at its terminating zero.
  glShaderSource(s, 1, &text, NULL);
  glCompileShader(s);
  return s;
}

int main(void) {
  if (SDL_Init(SDL_INIT_VIDEO | SDL_INIT_EVENTS | SDL_INIT_AUDIO) != 0) {
    fprintf(stderr, "bare_window: %s\n", SDL_GetError());
    return 1;
  }
  SDL_AudioSpec want, have;
  memset(&want, 0, sizeof want);
  want.freq = 44100;
  want.format = AUDIO_S16SYS;
  want.channels = 2;
  want.samples = 1024;
  want.callback = Silence;
  // With no changes allowed, SDL converts to the hardware format itself, so the callback's format
  // stays as requested. A result of 0 means failure, which is reported but does not stop the
  // program.
  SDL_AudioDeviceID audio = SDL_OpenAudioDevice(NULL, 0, &want, &have, 0);
  // Devices open paused; the callback starts running after this call.
  if (audio) SDL_PauseAudioDevice(audio, 0);
  else fprintf(stderr, "bare_window: no audio: %s\n", SDL_GetError());
  // The context attributes must be set before the window and the context are created to have an
  // effect.
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_CORE);
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 3);
  SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
  SDL_Window* window = SDL_CreateWindow("bare", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, 540, 960,
                                        SDL_WINDOW_OPENGL);
  // One check below covers both failures, since a missing window also leaves the context NULL.
  SDL_GLContext context = window ? SDL_GL_CreateContext(window) : NULL;
  if (!context) {
    fprintf(stderr, "bare_window: %s\n", SDL_GetError());
    return 1;
  }
  // Location 0 here must match the attribute index enabled further down.
  const char* vs = "#version 330 core\nlayout(location=0) in vec2 p;\nvoid main(){gl_Position=vec4(p,0,1);}\n";
  const char* fs = "#version 330 core\nout vec4 c;\nvoid main(){c=vec4(0.2,0.5,0.8,1);}\n";
  GLuint program = glCreateProgram();
  glAttachShader(program, Compile(GL_VERTEX_SHADER, vs));
  glAttachShader(program, Compile(GL_FRAGMENT_SHADER, fs));
  glLinkProgram(program);
  const float triangle[] = {-0.5f, -0.5f, 0.5f, -0.5f, 0.0f, 0.5f};
  GLuint vao, vbo;
  // A core profile context draws nothing without a bound vertex array, which also records the
  // attribute setup below.
  glGenVertexArrays(1, &vao);
  glBindVertexArray(vao);
  glGenBuffers(1, &vbo);
  glBindBuffer(GL_ARRAY_BUFFER, vbo);
  glBufferData(GL_ARRAY_BUFFER, sizeof triangle, triangle, GL_STATIC_DRAW);
  glEnableVertexAttribArray(0);
  // A stride of 0 means tightly packed pairs of floats, and the NULL is an offset into the bound
  // buffer.
  glVertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, 0, NULL);
  for (;;) {
    SDL_Event e;
    while (SDL_PollEvent(&e))
      if (e.type == SDL_QUIT) return 0;
    glClearColor(0.1f, 0.1f, 0.1f, 1);
    glClear(GL_COLOR_BUFFER_BIT);
    glUseProgram(program);
    glDrawArrays(GL_TRIANGLES, 0, 3);
    SDL_GL_SwapWindow(window);
    // A 16 ms sleep caps the loop at 62.5 frames a second, even when the swap does not wait for
    // the display.
    SDL_Delay(16);
  }
}
