// Preloaded into the desktop game (or the bare window) by bench/measure_window.py. It watches the
// buffer swaps: the first one is the first frame shown; after HH_PROBE_CLICK_S seconds it clicks at
// HH_PROBE_CLICK_X, HH_PROBE_CLICK_Y (window pixels), and after HH_PROBE_SECONDS it prints the peak
// and current resident memory from /proc/self/status and ends the process.
// With HH_PROBE_SHOT=PREFIX it also keeps the pictures of the first frame (PREFIX-first.ppm) and of
// the first frame HH_PROBE_SHOT_S seconds (default 2) after it (PREFIX-later.ppm), read from the back
// buffer just before the swap; the time the first read takes is left out of the first frame's time.
#define _GNU_SOURCE
#include <SDL.h>
#include <SDL_opengl.h>
#include <dlfcn.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <time.h>
#include <unistd.h>

static double g_start = -1;  // seconds since boot when the process started
static double g_firstSwap = -1;
static int g_clicked = 0;
static long g_frames = 0;

static double Now(void) {
  struct timespec t;
  clock_gettime(CLOCK_BOOTTIME, &t);
  return (double)t.tv_sec + (double)t.tv_nsec * 1e-9;
}

// The process's start from /proc/self/stat (field 22, in clock ticks since boot).
static double ProcessStart(void) {
  FILE* f = fopen("/proc/self/stat", "r");
  if (!f) return Now();
  char buf[4096];
  size_t n = fread(buf, 1, sizeof buf - 1, f);
  fclose(f);
  buf[n] = 0;
  char* p = strrchr(buf, ')');
  if (!p) return Now();
  int field = 2;
  unsigned long long ticks = 0;
  for (char* tok = strtok(p + 1, " "); tok; tok = strtok(NULL, " ")) {
    if (++field == 22) {
      ticks = strtoull(tok, NULL, 10);
      break;
    }
  }
  return (double)ticks / (double)sysconf(_SC_CLK_TCK);
}

static long StatusKiB(const char* key) {
  FILE* f = fopen("/proc/self/status", "r");
  if (!f) return -1;
  char line[256];
  long v = -1;
  const size_t k = strlen(key);
  while (fgets(line, sizeof line, f))
    if (strncmp(line, key, k) == 0) v = strtol(line + k, NULL, 10);
  fclose(f);
  return v;
}

static double EnvSeconds(const char* name, double fallback) {
  const char* v = getenv(name);
  return v ? atof(v) : fallback;
}

static void Click(int x, int y, Uint32 type) {
  SDL_Event e;
  memset(&e, 0, sizeof e);
  e.type = type;
  e.button.button = SDL_BUTTON_LEFT;
  e.button.state = type == SDL_MOUSEBUTTONDOWN ? SDL_PRESSED : SDL_RELEASED;
  e.button.x = x;
  e.button.y = y;
  SDL_PushEvent(&e);
}

// Writes the back buffer of the current context to `path` as a binary PPM, top row first.
static void KeepPicture(SDL_Window* window, const char* path) {
  typedef void (*ReadPixels)(GLint, GLint, GLsizei, GLsizei, GLenum, GLenum, void*);
  typedef void (*GetIntegerv)(GLenum, GLint*);
  typedef void (*BindFramebuffer)(GLenum, GLuint);
  typedef void (*PixelStorei)(GLenum, GLint);
  typedef void (*ReadBuffer)(GLenum);
  ReadPixels read = (ReadPixels)SDL_GL_GetProcAddress("glReadPixels");
  GetIntegerv get = (GetIntegerv)SDL_GL_GetProcAddress("glGetIntegerv");
  BindFramebuffer bind = (BindFramebuffer)SDL_GL_GetProcAddress("glBindFramebuffer");
  PixelStorei store = (PixelStorei)SDL_GL_GetProcAddress("glPixelStorei");
  ReadBuffer readBuffer = (ReadBuffer)SDL_GL_GetProcAddress("glReadBuffer");
  if (!read || !get || !bind || !store || !readBuffer) return;
  int w = 0, h = 0;
  SDL_GL_GetDrawableSize(window, &w, &h);
  if (w <= 0 || h <= 0) return;
  unsigned char* pixels = malloc((size_t)w * (size_t)h * 3);
  if (!pixels) return;
  GLint framebuffer = 0, alignment = 4, buffer = GL_BACK;
  get(0x8CAA /* GL_READ_FRAMEBUFFER_BINDING */, &framebuffer);
  get(GL_PACK_ALIGNMENT, &alignment);
  get(GL_READ_BUFFER, &buffer);
  bind(0x8CA8 /* GL_READ_FRAMEBUFFER */, 0);
  readBuffer(GL_BACK);
  store(GL_PACK_ALIGNMENT, 1);
  read(0, 0, w, h, GL_RGB, GL_UNSIGNED_BYTE, pixels);
  store(GL_PACK_ALIGNMENT, alignment);
  readBuffer((GLenum)buffer);
  bind(0x8CA8, (GLuint)framebuffer);
  FILE* f = fopen(path, "wb");
  if (f) {
    fprintf(f, "P6\n%d %d\n255\n", w, h);
    for (int y = h - 1; y >= 0; --y) fwrite(pixels + (size_t)y * (size_t)w * 3, 1, (size_t)w * 3, f);
    fclose(f);
  }
  free(pixels);
}

static void KeepPictureNamed(SDL_Window* window, const char* suffix) {
  const char* prefix = getenv("HH_PROBE_SHOT");
  if (!prefix) return;
  char path[4096];
  snprintf(path, sizeof path, "%s-%s.ppm", prefix, suffix);
  KeepPicture(window, path);
}

void SDL_GL_SwapWindow(SDL_Window* window) {
  static void (*real)(SDL_Window*) = NULL;
  static int keptLater = 0;
  if (!real) real = (void (*)(SDL_Window*))dlsym(RTLD_NEXT, "SDL_GL_SwapWindow");
  double readTime = 0;
  if (g_firstSwap < 0) {
    const double before = Now();
    KeepPictureNamed(window, "first");
    readTime = Now() - before;
  } else if (!keptLater && Now() - g_firstSwap >= EnvSeconds("HH_PROBE_SHOT_S", 2.0)) {
    KeepPictureNamed(window, "later");
    keptLater = 1;
  }
  real(window);
  const double now = Now() - readTime;
  if (g_start < 0) g_start = ProcessStart();
  ++g_frames;
  if (g_firstSwap < 0) {
    g_firstSwap = now;
    fprintf(stderr, "probe: first frame %.0f ms after start\n", (now - g_start) * 1000.0);
  }
  const double since = now - g_firstSwap;
  // HH_PROBE_TRACE=1 prints the resident memory about twice a second.
  static double lastTrace = -1;
  if (getenv("HH_PROBE_TRACE") && (lastTrace < 0 || now - lastTrace >= 0.5)) {
    lastTrace = now;
    fprintf(stderr, "probe: %.1f s frame %ld resident %ld KiB\n", now - g_start, g_frames, StatusKiB("VmRSS:"));
  }
  const char* cx = getenv("HH_PROBE_CLICK_X");
  const char* cy = getenv("HH_PROBE_CLICK_Y");
  if (cx && cy && g_clicked < 2 && since >= EnvSeconds("HH_PROBE_CLICK_S", 2.0)) {
    Click(atoi(cx), atoi(cy), g_clicked == 0 ? SDL_MOUSEBUTTONDOWN : SDL_MOUSEBUTTONUP);
    ++g_clicked;
  }
  if (since >= EnvSeconds("HH_PROBE_SECONDS", 8.0)) {
    fprintf(stderr, "probe: frames %ld peak %ld KiB resident %ld KiB\n", g_frames, StatusKiB("VmHWM:"),
            StatusKiB("VmRSS:"));
    // HH_PROBE_SMAPS=FILE keeps a copy of /proc/self/smaps, to see where the memory lies.
    const char* smaps = getenv("HH_PROBE_SMAPS");
    FILE* in = smaps ? fopen("/proc/self/smaps", "r") : NULL;
    FILE* out = in ? fopen(smaps, "w") : NULL;
    if (in && out) {
      char buf[4096];
      size_t n;
      while ((n = fread(buf, 1, sizeof buf, in)) > 0) fwrite(buf, 1, n, out);
    }
    if (in) fclose(in);
    if (out) fclose(out);
    fflush(stderr);
    _exit(0);
  }
}
