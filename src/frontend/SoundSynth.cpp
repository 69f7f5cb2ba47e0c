/*
 * Synthesizes the game's music and effects as stereo samples, and packs them as 16-bit PCM or WAV
 * bytes. A clip is built on a Track: instruments add their voices to it, Reverb then works on the
 * summed mix, and Finish saturates, scales and takes the buffers out. Music uses circular tracks,
 * so notes that ring past the end continue at the start of the loop; effects use plain tracks that
 * drop such samples. Randomness comes from fixed seeds, and SynthesizeClip maps a clip name to its
 * builder.
 */
#include "frontend/SoundSynth.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <functional>

namespace hh::render {

namespace {

constexpr float kPi = 3.14159265358979f;
constexpr float kTwoPi = 2.0f * kPi;
constexpr float kRate = static_cast<float>(kSynthRate);

// Equal temperament around note 69 at 440 Hz: 12 notes up doubles the frequency, so 81 gives 880
// Hz and 57 gives 220 Hz.
float Midi(float note) { return 440.0f * std::pow(2.0f, (note - 69.0f) / 12.0f); }

// Deterministic noise, so every run of the game sounds the same.
class Noise {
 public:
  // A zero state would stay zero through every shift and xor, so seed 0 is replaced by 1.
  explicit Noise(uint32_t seed) : state_(seed ? seed : 1u) {}
  float Next() {
    // A 32-bit xorshift step. The unsigned state is then divided by 2^31 and lowered by 1, which
    // puts the result in [-1, 1].
    state_ ^= state_ << 13;
    state_ ^= state_ >> 17;
    state_ ^= state_ << 5;
    return static_cast<float>(state_) / 2147483648.0f - 1.0f;
  }
  // Next() in [-1, 1] is first mapped to [0, 1]: a draw of 0 gives the midpoint of lo and hi.
  float Uniform(float lo, float hi) { return lo + (hi - lo) * (Next() * 0.5f + 0.5f); }

 private:
  uint32_t state_;
};

// Chamberlin state-variable filter.
struct Svf {
  // The filter's memory from one sample to the next. A voice needs its own instance, stepped once
  // per sample in time order.
  float low = 0, band = 0;
  // Returns (low, band, high) through the out parameters.
  void Step(float in, float cutoff, float q, float& lo, float& bp, float& hi) {
    // Capping the cutoff at 0.16 of the sample rate keeps f at or below 2 sin(0.16 pi), about
    // 0.96, where the recursion stays stable. q is the damping: a smaller value resonates more.
    const float f = 2.0f * std::sin(kPi * std::min(cutoff, kRate * 0.16f) / kRate);
    // The order matters: high is computed from the low just updated, and band from that high.
    low += f * band;
    const float high = in - low - q * band;
    band += f * high;
    lo = low;
    bp = band;
    hi = high;
  }
};

// A stereo track. Circular tracks wrap every write, so a loop's tails land at its start.
class Track {
 public:
  // The length is cut down to whole frames. A circular track needs at least one frame, because Add
  // takes the index modulo the frame count.
  Track(float seconds, bool circular)
      : frames_(static_cast<size_t>(seconds * kRate)), circular_(circular), left_(frames_, 0.0f), right_(frames_, 0.0f) {}
  // Mixes one sample in, on top of what is there. With 1000 frames, a circular track puts index
  // 1003 at 3 and index -2 at 998, while a plain track ignores both.
  void Add(long index, float sample, float pan) {
    if (circular_) {
      index %= static_cast<long>(frames_);
      if (index < 0) index += static_cast<long>(frames_);
    } else if (index < 0 || index >= static_cast<long>(frames_)) {
      return;
    }
    // Equal-power panning, pan in [-1, 1].
    const float a = (pan + 1.0f) * kPi * 0.25f;
    // Pan 0 gives an angle of pi/4, so both sides get about 0.707 of the sample; -1 leaves it all
    // on the left and 1 all on the right.
    left_[static_cast<size_t>(index)] += sample * std::cos(a);
    right_[static_cast<size_t>(index)] += sample * std::sin(a);
  }
  // Renders `seconds` of a voice starting at `start`: voice(t) gives the mono sample at t.
  void Voice(float start, float seconds, float pan, const std::function<float(float)>& voice) {
    // The voice is called once per sample in rising order, even for samples Add then drops. Voices
    // that carry a phase, a filter or a noise state rely on this. Time t counts from the voice's
    // own start, not the track's.
    const long first = static_cast<long>(start * kRate);
    const long count = static_cast<long>(seconds * kRate);
    for (long i = 0; i < count; ++i) Add(first + i, voice(static_cast<float>(i) / kRate), pan);
  }
  size_t frames() const { return frames_; }
  bool circular() const { return circular_; }
  std::vector<float>& left() { return left_; }
  std::vector<float>& right() { return right_; }

 private:
  // Must stay declared before left_ and right_, whose initialisers read it.
  size_t frames_;
  bool circular_;
  std::vector<float> left_, right_;
};

// A linear rise from 0 to 1 over `a` seconds, which avoids a click at the start of a note; with
// `a` at zero or below the note starts at full level.
float Attack(float t, float a) { return a > 0 ? std::min(1.0f, t / a) : 1.0f; }
// Fades the last `r` seconds of a note that lasts `d` seconds.
float Release(float t, float d, float r) { return t < d - r ? 1.0f : std::max(0.0f, (d - t) / r); }

// ---- Instruments ---------------------------------------------------------------------------------

void Mallet(Track& tr, float start, float note, float velocity, float pan) {
  // The overtones at 4 and 10 times the pitch die away much faster than the fundamental, so the
  // strike is bright and the ring is nearly a pure sine. Release brings the remainder to zero at
  // 1.2 s, where the voice stops.
  const float f = Midi(note);
  tr.Voice(start, 1.2f, pan, [=](float t) {
    const float env = Attack(t, 0.002f) * std::exp(-t * 5.5f) * Release(t, 1.2f, 0.1f);
    const float body = std::sin(kTwoPi * f * t) + 0.28f * std::sin(kTwoPi * f * 4.0f * t) * std::exp(-t * 18.0f) +
                       0.12f * std::sin(kTwoPi * f * 10.0f * t) * std::exp(-t * 40.0f);
    return velocity * env * body;
  });
}

void Bell(Track& tr, float start, float note, float velocity, float pan, float length = 1.6f) {
  // Frequency modulation by a sine at 3.5 times the pitch, a ratio that gives inharmonic, metallic
  // partials. The index decays from 2.2, so the tone grows purer as it fades.
  const float f = Midi(note);
  tr.Voice(start, length, pan, [=](float t) {
    const float env = Attack(t, 0.002f) * std::exp(-t * 3.2f) * Release(t, length, 0.15f);
    const float index = 2.2f * std::exp(-t * 5.0f);
    return velocity * env * std::sin(kTwoPi * f * t + index * std::sin(kTwoPi * f * 3.5f * t));
  });
}

void SteelDrum(Track& tr, float start, float note, float velocity, float pan) {
  // The modulator at twice the pitch creates odd harmonics, and its index falls from 1.5 towards
  // 0.2 so some colour remains. The extra partial at 3.01 times the pitch beats slowly against the
  // third harmonic.
  const float f = Midi(note);
  tr.Voice(start, 1.4f, pan, [=](float t) {
    const float env = Attack(t, 0.003f) * std::exp(-t * 3.6f) * Release(t, 1.4f, 0.12f);
    const float index = 1.3f * std::exp(-t * 6.0f) + 0.2f;
    const float tone = std::sin(kTwoPi * f * t + index * std::sin(kTwoPi * f * 2.0f * t)) +
                       0.25f * std::sin(kTwoPi * f * 3.01f * t) * std::exp(-t * 8.0f);
    return velocity * env * tone;
  });
}

// Karplus-Strong plucked string.
void Pluck(Track& tr, float start, float note, float velocity, float pan, uint32_t seed, float length = 1.5f,
           float brightness = 0.5f) {
  // The length of the delay line sets the pitch. It is cut to whole samples, so a period of 100.6
  // becomes 100 and sounds slightly sharp; the minimum of 2 keeps pos and next apart.
  const float f = Midi(note);
  const size_t period = std::max<size_t>(2, static_cast<size_t>(kRate / f));
  std::vector<float> line(period);
  Noise n(seed);
  // The string starts as one period of noise, and the seed decides its exact timbre.
  for (float& s : line) s = n.Next();
  // Soften the excitation for a warmer, nylon-like tone.
  for (int pass = 0; pass < 2; ++pass)
    for (size_t i = 1; i < period; ++i) line[i] = line[i] * brightness + line[i - 1] * (1.0f - brightness);
  size_t pos = 0;
  const long first = static_cast<long>(start * kRate);
  const long count = static_cast<long>(length * kRate);
  // Writes through Add directly instead of Voice, since the string advances by sample and not by
  // time.
  for (long i = 0; i < count; ++i) {
    const size_t next = (pos + 1) % period;
    const float out = line[pos];
    // The two slots hold neighbouring samples from one period ago. Averaging them dampens high
    // harmonics faster than low ones, and the factor 0.996 makes the whole string die out.
    line[pos] = 0.5f * (line[pos] + line[next]) * 0.996f;
    pos = next;
    const float t = static_cast<float>(i) / kRate;
    tr.Add(first + i, velocity * out * Attack(t, 0.001f) * Release(t, length, 0.2f), pan);
  }
}

void Pad(Track& tr, float start, const std::vector<float>& notes, float seconds, float velocity) {
  // Counts the notes to place them alternately left and right, which spreads the chord.
  int k = 0;
  for (float note : notes) {
    const float f = Midi(note);
    const float pan = (k % 2 == 0 ? -0.45f : 0.45f);
    ++k;
    // Declared inside the loop and copied into the lambda, so each note filters with its own
    // state.
    Svf filter;
    tr.Voice(start, seconds + 0.9f, pan, [=](float t) mutable {
      // Rises over 0.45 s, holds until `seconds`, then fades for 0.9 s. The voice is 0.9 s longer
      // than the chord for that fade, so successive chords overlap.
      const float env = Attack(t, 0.45f) * (t < seconds ? 1.0f : std::max(0.0f, 1.0f - (t - seconds) / 0.9f));
      // A triangle wave whose phase is in cycles, not radians: phase 0 gives -1, 0.25 gives 0 and
      // 0.5 gives 1.
      auto tri = [](float ph) { return 4.0f * std::fabs(ph - std::floor(ph + 0.5f)) - 1.0f; };
      // The second wave is 0.4% sharp and the octave 0.2% flat, so the three drift against each
      // other and the sound shimmers.
      const float raw = tri(f * t) + tri(f * 1.004f * t + 0.3f) + 0.5f * tri(f * 2.0f * 0.998f * t);
      float lo, bp, hi;
      // The low-pass cutoff wanders slowly between 600 and 1200 Hz; only the low output is used.
      filter.Step(raw, 900.0f + 300.0f * std::sin(t * 0.8f), 1.2f, lo, bp, hi);
      return velocity * env * lo * 0.35f;
    });
  }
}

void Bass(Track& tr, float start, float note, float seconds, float velocity) {
  // The level settles from full to three quarters while the note is held, then drops to zero in 80
  // ms. The voice is longer by the same 80 ms, otherwise the note would be cut off with a click.
  const float f = Midi(note);
  tr.Voice(start, seconds + 0.08f, 0.0f, [=](float t) {
    const float env = Attack(t, 0.006f) * (0.75f + 0.25f * std::exp(-t * 8.0f)) *
                      (t < seconds ? 1.0f : std::max(0.0f, 1.0f - (t - seconds) / 0.08f));
    const float tone = std::sin(kTwoPi * f * t) + 0.3f * std::sin(kTwoPi * 2.0f * f * t) * std::exp(-t * 6.0f);
    return velocity * env * tone;
  });
}

void Kick(Track& tr, float start, float velocity) {
  // The lambda keeps its own copy of the phase and, being mutable, advances it from call to call.
  float phase = 0;
  tr.Voice(start, 0.32f, 0.0f, [=](float t) mutable {
    // The pitch drops from 125 Hz towards 45 Hz. Because it changes, the phase is summed sample by
    // sample; sin(2 pi f t) with a moving f would give the wrong pitch.
    const float f = 45.0f + 80.0f * std::exp(-t * 35.0f);
    phase += kTwoPi * f / kRate;
    return velocity * std::exp(-t * 14.0f) * Attack(t, 0.001f) * std::sin(phase);
  });
}

void Shaker(Track& tr, float start, float velocity, uint32_t seed, float pan = 0.3f) {
  // Noise and filter are copied into the lambda and live there for the whole hit. The same seed
  // always gives the same hit, so callers pass a new one each time.
  Noise n(seed);
  Svf filter;
  tr.Voice(start, 0.07f, pan, [=](float t) mutable {
    float lo, bp, hi;
    filter.Step(n.Next(), 7000.0f, 0.7f, lo, bp, hi);
    // Keeps the high-pass output, leaving a short hiss that has mostly gone after 50 ms.
    return velocity * hi * Attack(t, 0.004f) * std::exp(-t * 60.0f);
  });
}

void Clap(Track& tr, float start, float velocity, uint32_t seed) {
  // Band-passed noise around 1500 Hz. The slap gain swings between 0.2 and 1.0 at 100 Hz and is
  // back at 1.0 at 30 ms, so it joins the tail without a jump.
  Noise n(seed);
  Svf filter;
  tr.Voice(start, 0.18f, -0.15f, [=](float t) mutable {
    float lo, bp, hi;
    filter.Step(n.Next(), 1500.0f, 0.9f, lo, bp, hi);
    // Three quick slaps, then the tail.
    const float slaps = (t < 0.03f) ? (0.6f + 0.4f * std::cos(t * kTwoPi * 100.0f)) : 1.0f;
    return velocity * bp * slaps * std::exp(-t * 22.0f);
  });
}

void Whistle(Track& tr, float start, float note, float seconds, float velocity, float pan, uint32_t seed) {
  const float f = Midi(note);
  Noise n(seed);
  float phase = 0;
  tr.Voice(start, seconds + 0.06f, pan, [=](float t) mutable {
    // The vibrato changes the pitch by at most 0.6% at 5.2 Hz and grows in over the first quarter
    // second, so the note starts steady.
    const float vibrato = 1.0f + 0.006f * std::sin(kTwoPi * 5.2f * t) * std::min(1.0f, t * 4.0f);
    phase += kTwoPi * f * vibrato / kRate;
    const float env = Attack(t, 0.035f) * (t < seconds ? 1.0f : std::max(0.0f, 1.0f - (t - seconds) / 0.06f));
    // The last term is a trace of noise that sounds like breath.
    return velocity * env * (std::sin(phase) + 0.08f * std::sin(2.0f * phase) + 0.015f * n.Next());
  });
}

// ---- Mixing --------------------------------------------------------------------------------------

// A small Schroeder reverb. On a circular track it runs twice round, so the echoes of the end are
// already in the start when the second pass is kept.
void Reverb(Track& tr, float wet, float roomScale) {
  // Delay lengths in samples: four combs run in parallel to build the echoes, then two all-pass
  // stages in series blur them.
  const std::array<int, 4> combL{1557, 1617, 1491, 1422};
  const std::array<int, 2> allpass{225, 556};
  for (int channel = 0; channel < 2; ++channel) {
    std::vector<float>& data = channel == 0 ? tr.left() : tr.right();
    // The right channel's delays are 23 samples longer, so the two echo patterns differ and the
    // reverb sounds wide.
    const int spread = channel == 0 ? 0 : 23;
    std::vector<std::vector<float>> combs;
    std::vector<float> combStore(4, 0.0f);
    // roomScale stretches the combs alone, not the all-pass stages. At 0.6 the first comb has 934
    // samples on the left and 948 on the right; the scale must leave each comb at least one
    // sample.
    for (int d : combL) combs.emplace_back(static_cast<size_t>(static_cast<float>(d + spread) * roomScale), 0.0f);
    std::vector<std::vector<float>> aps;
    for (int d : allpass) aps.emplace_back(static_cast<size_t>(d + spread), 0.0f);
    std::vector<size_t> cpos(4, 0), apos(2, 0);
    // On a circular track the first pass just fills the delay lines. Nothing is written to data
    // until the last pass, so both passes read the dry signal.
    const int passes = tr.circular() ? 2 : 1;
    for (int pass = 0; pass < passes; ++pass) {
      for (size_t i = 0; i < data.size(); ++i) {
        // A quarter of the input, since the outputs of four combs are added up.
        const float in = data[i] * 0.25f;
        float sum = 0;
        for (size_t c = 0; c < combs.size(); ++c) {
          std::vector<float>& line = combs[c];
          const float y = line[cpos[c]];
          // A one-pole low-pass inside the feedback loop, so high echoes fade sooner. It passes
          // low frequencies at gain 1, and the factor 0.8 on the next line is what makes them
          // decay too.
          combStore[c] = y * 0.7f + combStore[c] * 0.3f;  // damping
          line[cpos[c]] = in + combStore[c] * 0.8f;
          cpos[c] = (cpos[c] + 1) % line.size();
          sum += y;
        }
        for (size_t a = 0; a < aps.size(); ++a) {
          std::vector<float>& line = aps[a];
          const float buffered = line[apos[a]];
          // The result of this stage becomes the input of the next through sum.
          const float y = -sum + buffered;
          line[apos[a]] = sum + buffered * 0.5f;
          apos[a] = (apos[a] + 1) % line.size();
          sum = y;
        }
        // In place: sample i is not read again in this pass once it is written.
        if (pass == passes - 1) data[i] = data[i] + wet * sum;
      }
    }
  }
}

// Must be the last step for a track: its sample buffers are moved out, and nothing can be added
// afterwards.
SoundBuffer Finish(Track& tr, float peak, bool loops) {
  SoundBuffer b;
  b.loops = loops;
  b.left = std::move(tr.left());
  b.right = std::move(tr.right());
  // Gentle saturation, then scale to the wanted peak.
  float m = 0;
  for (size_t i = 0; i < b.left.size(); ++i) {
    b.left[i] = std::tanh(b.left[i] * 1.2f);
    b.right[i] = std::tanh(b.right[i] * 1.2f);
    // One peak for both channels, so scaling keeps the balance between left and right.
    m = std::max({m, std::fabs(b.left[i]), std::fabs(b.right[i])});
  }
  // A silent track has no peak to divide by and stays silent.
  if (m > 0) {
    const float k = peak / m;
    for (size_t i = 0; i < b.left.size(); ++i) {
      b.left[i] *= k;
      b.right[i] *= k;
    }
  }
  // A loop is left unfaded, because a fade would be heard as a dip each time it comes round.
  if (!loops) {
    // Effects start and end at rest.
    const size_t fade = std::min<size_t>(b.left.size() / 4, static_cast<size_t>(0.02f * kRate));
    // Runs backwards from the last sample, where the gain is 0, over 20 ms or a quarter of the
    // clip if that is shorter. At the start just one sample is zeroed, as the voices bring their
    // own attacks; the clip must not be empty.
    for (size_t i = 0; i < fade; ++i) {
      const float g = static_cast<float>(i) / static_cast<float>(fade);
      b.left[b.left.size() - 1 - i] *= g;
      b.right[b.right.size() - 1 - i] *= g;
    }
    b.left[0] = b.right[0] = 0;
  }
  return b;
}

// ---- Music ---------------------------------------------------------------------------------------

struct Chord {
  float root;  // midi note of the chord's root in the third octave
  // Semitones above the root, lowest first.
  std::vector<float> intervals;
};
// Start in beats from the beginning of the track, pitch as a MIDI note, and length in beats. The
// mallet and steel drum tunes ignore the length, since those instruments ring for a fixed time.
struct Note {
  float beat;
  float midi;
  float beats;
};

// Keeps the order of the intervals, which callers index by position. Root 48 with a major chord
// and a shift of 12 gives 60, 64, 67.
std::vector<float> Tones(const Chord& c, float octaveShift) {
  std::vector<float> out;
  for (float i : c.intervals) out.push_back(c.root + i + octaveShift);
  return out;
}

const std::vector<float> kMajor{0, 4, 7};
const std::vector<float> kMinor{0, 3, 7};
const std::vector<float> kMaj7{0, 4, 7, 11};
const std::vector<float> kMin7{0, 3, 7, 10};
const std::vector<float> kDom7{0, 4, 7, 10};

// Harbour morning: C major, an easy walk with a marimba tune over plucked arpeggios.
SoundBuffer MusicHarbour() {
  // Eight bars of four beats at 0.6 s make a loop of 19.2 s, and the melody's last note ends
  // exactly on beat 32. A change to the chords or the tune has to keep the two lengths equal.
  const float bpm = 100, beat = 60.0f / bpm;
  const std::vector<Chord> chords{{48, kMajor}, {45, kMinor}, {41, kMajor}, {43, kMajor},
                                  {48, kMajor}, {52, kMinor}, {41, kMajor}, {43, kMajor}};
  const std::vector<Note> melody{{0, 76, 1},    {1, 79, 1},    {2, 76, 1},   {3, 72, 1},  {4, 69, 1.5f}, {5.5f, 72, 0.5f},
                                 {6, 76, 2},    {8, 77, 1},    {9, 76, 1},   {10, 74, 1}, {11, 72, 1},   {12, 74, 2},
                                 {14, 71, 1},   {15, 67, 1},   {16, 76, 1},  {17, 79, 1}, {18, 84, 2},   {20, 83, 1},
                                 {21, 79, 1},   {22, 76, 2},   {24, 81, 1},  {25, 79, 1}, {26, 77, 1},   {27, 76, 1},
                                 {28, 74, 2},   {30, 67, 2}};
  const float bars = static_cast<float>(chords.size());
  Track tr(bars * 4 * beat, true);
  // Raised before each noise-based voice so that no two sound alike. Adding or removing such a
  // voice shifts the seeds of all that follow and changes their sound slightly.
  uint32_t seed = 11;
  for (size_t b = 0; b < chords.size(); ++b) {
    const float t0 = static_cast<float>(b) * 4 * beat;
    const Chord& c = chords[b];
    Pad(tr, t0, Tones(c, 12), 4 * beat, 0.16f);
    // The bass plays root, fifth and octave: for root 48 that is 36 on the first beat, 43 on the
    // third and 48 half a beat before the bar ends.
    Bass(tr, t0, c.root - 12, 1.6f * beat, 0.42f);
    Bass(tr, t0 + 2 * beat, c.root - 12 + 7, 1.4f * beat, 0.34f);
    Bass(tr, t0 + 3.5f * beat, c.root - 12 + 12, 0.4f * beat, 0.22f);
    const std::vector<float> tones = Tones(c, 24);
    const int pattern[8] = {0, 1, 2, 1, 0, 2, 1, 2};
    for (int e = 0; e < 8; ++e) {
      // Steps 2 and 5 jump an octave up, and the final -12 lowers the whole figure. For the C
      // chord the tones are 72, 76, 79, so step 0 plays 60, step 1 plays 64 and step 2 plays 79.
      const float note = tones[static_cast<size_t>(pattern[e]) % tones.size()] + (e == 2 || e == 5 ? 12.0f : 0.0f) - 12;
      Pluck(tr, t0 + static_cast<float>(e) * 0.5f * beat, note, e % 2 == 0 ? 0.2f : 0.14f, e % 2 == 0 ? -0.35f : 0.25f,
            ++seed, 1.2f, 0.4f);
    }
    // Kick on the first and third beats, clap on the second and fourth, with the shaker halfway
    // between beats.
    for (int k = 0; k < 4; ++k) {
      if (k % 2 == 0) Kick(tr, t0 + static_cast<float>(k) * beat, 0.5f);
      else Clap(tr, t0 + static_cast<float>(k) * beat, 0.12f, ++seed);
      Shaker(tr, t0 + (static_cast<float>(k) + 0.5f) * beat, 0.09f, ++seed);
    }
  }
  for (const Note& n : melody) Mallet(tr, n.beat * beat, n.midi, 0.34f, 0.1f);
  // An echo of the tune an octave up, quietly, a beat and a half behind.
  for (const Note& n : melody) Mallet(tr, (n.beat + 1.5f) * beat, n.midi + 12, 0.06f, 0.6f);
  // Reverb needs the complete mix and Finish empties the track, so these two calls come after all
  // the notes.
  Reverb(tr, 0.22f, 1.0f);
  return Finish(tr, 0.72f, true);
}

// Island hop: F major, a bright strummed song with a whistled tune.
SoundBuffer MusicIsland() {
  // A beat lasts about 0.517 s, so the 32 beats loop after roughly 16.6 s.
  const float bpm = 116, beat = 60.0f / bpm;
  const std::vector<Chord> chords{{41, kMajor}, {48, kMajor}, {50, kMinor}, {46, kMajor},
                                  {41, kMajor}, {48, kMajor}, {46, kMajor}, {48, kMajor}};
  const std::vector<Note> melody{{0, 81, 0.5f},  {0.5f, 84, 0.5f}, {1, 81, 1},     {2, 77, 1},       {3, 79, 1},
                                 {4, 76, 1.5f},  {5.5f, 79, 0.5f}, {6, 76, 1},     {7, 72, 1},       {8, 74, 0.5f},
                                 {8.5f, 77, 0.5f}, {9, 81, 1},     {10, 86, 1.5f}, {11.5f, 84, 0.5f}, {12, 82, 1},
                                 {13, 81, 1},    {14, 79, 2},      {16, 81, 0.5f}, {16.5f, 84, 0.5f}, {17, 81, 1},
                                 {18, 77, 1},    {19, 79, 1},      {20, 79, 1},    {21, 76, 0.5f},   {21.5f, 79, 0.5f},
                                 {22, 84, 2},    {24, 86, 1},      {25, 84, 1},    {26, 82, 1},      {27, 81, 1},
                                 {28, 79, 2},    {30, 76, 1},      {31, 72, 1}};
  Track tr(static_cast<float>(chords.size()) * 4 * beat, true);
  uint32_t seed = 101;
  for (size_t b = 0; b < chords.size(); ++b) {
    const float t0 = static_cast<float>(b) * 4 * beat;
    const Chord& c = chords[b];
    // Ukulele strums: down on the beat, a lighter up-strum on the "and" of 2 and 3.
    const float strums[] = {0, 1, 1.5f, 2.5f, 3};
    for (float s : strums) {
      // A strum off the whole beat, here 1.5 and 2.5, is an up-strum.
      const bool up = std::fmod(s, 1.0f) != 0.0f;
      std::vector<float> tones = Tones(c, 24);
      // The root an octave higher acts as a fourth string. The strings sound 11 ms apart, and an
      // up-strum reverses the list so the highest comes first.
      tones.push_back(c.root + 24 + 12);
      if (up) std::reverse(tones.begin(), tones.end());
      for (size_t k = 0; k < tones.size(); ++k)
        Pluck(tr, t0 + s * beat + static_cast<float>(k) * 0.011f, tones[k], up ? 0.09f : 0.14f,
              -0.3f + 0.2f * static_cast<float>(k), ++seed, 1.0f, 0.55f);
    }
    Bass(tr, t0, c.root - 12, 1.2f * beat, 0.45f);
    Bass(tr, t0 + 1.5f * beat, c.root - 12 + 7, 0.4f * beat, 0.3f);
    Bass(tr, t0 + 2 * beat, c.root - 12 + 12, 1.2f * beat, 0.36f);
    Bass(tr, t0 + 3.5f * beat, c.root - 12 + 7, 0.4f * beat, 0.28f);
    Kick(tr, t0, 0.5f);
    Kick(tr, t0 + 2 * beat, 0.45f);
    Kick(tr, t0 + 2.5f * beat, 0.25f);
    Clap(tr, t0 + beat, 0.15f, ++seed);
    Clap(tr, t0 + 3 * beat, 0.15f, ++seed);
    // The odd steps, which fall between the beats, are the louder ones.
    for (int k = 0; k < 8; ++k) Shaker(tr, t0 + static_cast<float>(k) * 0.5f * beat, k % 2 ? 0.1f : 0.05f, ++seed, -0.3f);
  }
  // A one-beat note is held for 0.92 of a beat, about 0.476 s, and its 60 ms fade just overlaps
  // the next note's attack.
  for (const Note& n : melody) Whistle(tr, n.beat * beat, n.midi, n.beats * beat * 0.92f, 0.2f, 0.15f, ++seed);
  Reverb(tr, 0.18f, 0.9f);
  return Finish(tr, 0.72f, true);
}

// Sunset tide: A minor, slower, a steel drum over warm sevenths.
SoundBuffer MusicSunset() {
  // A beat lasts about 0.714 s, so the 32 beats loop after roughly 22.9 s.
  const float bpm = 84, beat = 60.0f / bpm;
  const std::vector<Chord> chords{{45, kMin7}, {50, kMin7}, {43, kDom7}, {48, kMaj7},
                                  {41, kMaj7}, {50, kMin7}, {40, kDom7}, {45, kMinor}};
  const std::vector<Note> melody{{0, 76, 1},  {1, 81, 1},     {2, 84, 1.5f}, {3.5f, 83, 0.5f}, {4, 81, 1},
                                 {5, 77, 1},  {6, 74, 2},     {8, 83, 1},    {9, 79, 0.5f},    {9.5f, 81, 0.5f},
                                 {10, 83, 1}, {11, 86, 1},    {12, 84, 2},   {14, 79, 1},      {15, 76, 1},
                                 {16, 81, 1}, {17, 84, 1},    {18, 88, 1.5f}, {19.5f, 86, 0.5f}, {20, 84, 1},
                                 {21, 81, 1}, {22, 77, 2},    {24, 80, 1},   {25, 83, 1},      {26, 88, 1},
                                 {27, 86, 1}, {28, 84, 1.5f}, {29.5f, 83, 0.5f}, {30, 81, 2}};
  Track tr(static_cast<float>(chords.size()) * 4 * beat, true);
  uint32_t seed = 501;
  for (size_t b = 0; b < chords.size(); ++b) {
    const float t0 = static_cast<float>(b) * 4 * beat;
    const Chord& c = chords[b];
    Pad(tr, t0, Tones(c, 12), 4 * beat, 0.2f);
    Bass(tr, t0, c.root - 12, 2.6f * beat, 0.45f);
    Bass(tr, t0 + 3 * beat, c.root - 12 + 7, 0.9f * beat, 0.3f);
    // Mellow broken chords on a soft mallet.
    const std::vector<float> tones = Tones(c, 12);
    // One chord tone halfway through each beat. The sevenths have four tones; the closing minor
    // chord has three, so the modulo makes its fourth note the root again.
    for (int e = 0; e < 4; ++e)
      Mallet(tr, t0 + (static_cast<float>(e) + 0.5f) * beat, tones[static_cast<size_t>(e) % tones.size()], 0.1f,
             e % 2 ? 0.5f : -0.5f);
    Kick(tr, t0, 0.42f);
    Kick(tr, t0 + 2.5f * beat, 0.25f);
    for (int k = 0; k < 8; ++k) {
      // A lazy swing on the shaker.
      const float swing = k % 2 ? 0.58f : 0.0f;
      // The integer division k / 2 picks the beat. Step 5 therefore lands at 2 + 0.58 = 2.58
      // beats, a little later than an even 2.5.
      Shaker(tr, t0 + (static_cast<float>(k / 2) + swing) * beat, k % 2 ? 0.07f : 0.04f, ++seed, 0.4f);
    }
  }
  for (const Note& n : melody) SteelDrum(tr, n.beat * beat, n.midi, 0.3f, -0.1f);
  Reverb(tr, 0.28f, 1.15f);
  return Finish(tr, 0.7f, true);
}

// ---- Effects -------------------------------------------------------------------------------------

// A ring lands on its tile: a round plop, a splash and a few droplets.
SoundBuffer EffectThrow() {
  Track tr(0.7f, false);
  float phase = 0;
  // Capturing by reference works here because Voice has finished calling the lambda when it
  // returns.
  tr.Voice(0.0f, 0.25f, 0.0f, [&](float t) {
    // The pitch shoots up from 260 Hz towards 1080 Hz while the level dies away, which gives the
    // plop.
    const float f = 260.0f + 820.0f * (1.0f - std::exp(-t * 38.0f));
    phase += kTwoPi * f / kRate;
    return 0.8f * Attack(t, 0.002f) * std::exp(-t * 20.0f) * std::sin(phase);
  });
  Noise n(7);
  Svf filter;
  tr.Voice(0.025f, 0.5f, 0.1f, [&](float t) {
    float lo, bp, hi;
    // The splash darkens as it fades: its centre moves from 2200 Hz down to 1600 Hz in half a
    // second.
    filter.Step(n.Next(), 2200.0f - 1200.0f * t, 1.1f, lo, bp, hi);
    return 0.55f * bp * Attack(t, 0.01f) * std::exp(-t * 9.0f);
  });
  // Start time in seconds and base frequency in Hz of each droplet.
  const float drops[][2] = {{0.13f, 1500}, {0.19f, 2100}, {0.27f, 1750}};
  for (const auto& d : drops) {
    float ph = 0;
    tr.Voice(d[0], 0.05f, d[1] > 1800 ? 0.4f : -0.4f, [&, f0 = d[1]](float t) {
      // Each droplet chirps upwards, gaining 12.5% in pitch over its 50 ms.
      ph += kTwoPi * f0 * (1.0f + 2.5f * t) / kRate;
      return 0.22f * std::exp(-t * 70.0f) * std::sin(ph);
    });
  }
  Reverb(tr, 0.15f, 0.6f);
  return Finish(tr, 0.85f, false);
}

// A ring is sent back: a quick whoosh and two falling pops.
SoundBuffer EffectReplace() {
  Track tr(0.55f, false);
  Noise n(21);
  Svf filter;
  tr.Voice(0.0f, 0.3f, -0.2f, [&](float t) {
    float lo, bp, hi;
    // The noise band sweeps from 3200 Hz down to 600 Hz, while half a sine period swells the level
    // and returns it to zero at 0.3 s.
    filter.Step(n.Next(), 3200.0f - 2600.0f * (t / 0.3f), 1.4f, lo, bp, hi);
    return 0.45f * bp * std::sin(kPi * std::min(1.0f, t / 0.3f));
  });
  Mallet(tr, 0.06f, 83, 0.55f, 0.2f);
  Mallet(tr, 0.17f, 76, 0.6f, -0.1f);
  Reverb(tr, 0.12f, 0.6f);
  return Finish(tr, 0.8f, false);
}

// Five seconds of water left: three bright pings and a low answer.
SoundBuffer EffectWarning() {
  Track tr(1.7f, false);
  // Pings at 0, 0.28 and 0.56 s, the middle one on the right and the others on the left. The last
  // bells end at 1.66 s, just inside the 1.7 s track.
  for (int k = 0; k < 3; ++k) Bell(tr, 0.28f * static_cast<float>(k), 81, 0.5f, k == 1 ? 0.3f : -0.3f, 0.6f);
  Bell(tr, 0.86f, 76, 0.45f, 0.0f, 0.8f);
  Bell(tr, 0.86f, 72, 0.4f, 0.0f, 0.8f);
  Reverb(tr, 0.2f, 0.8f);
  return Finish(tr, 0.8f, false);
}

// The island goes under: a rumble, a long gurgling slide down and bubbles.
SoundBuffer EffectSinking() {
  Track tr(2.8f, false);
  Noise n(33);
  float brown = 0;
  Svf filter;
  tr.Voice(0.0f, 2.6f, 0.0f, [&](float t) {
    // Summing noise with a slight leak favours low frequencies. The factor 0.985 bounds the sum at
    // 0.06 / 0.015 = 4; without it the value could drift away.
    brown = 0.985f * brown + 0.06f * n.Next();
    float lo, bp, hi;
    filter.Step(brown, 160.0f, 0.8f, lo, bp, hi);
    return 1.6f * lo * std::sin(kPi * std::min(1.0f, t / 2.6f));
  });
  float phase = 0;
  tr.Voice(0.1f, 2.0f, 0.0f, [&](float t) {
    // Slides from about 435 Hz to 83 Hz over two seconds, with a 7 Hz wobble of 6% that makes it
    // gurgle.
    const float f = (380.0f * std::exp(-t * 1.3f) + 55.0f) * (1.0f + 0.06f * std::sin(kTwoPi * 7.0f * t));
    phase += kTwoPi * f / kRate;
    return 0.4f * Attack(t, 0.03f) * Release(t, 2.0f, 0.4f) * (std::sin(phase) + 0.3f * std::sin(2 * phase));
  });
  Noise r(34);
  for (int k = 0; k < 26; ++k) {
    // The power crowds the bubbles towards the beginning: a draw of 0.5 becomes about 0.33 and
    // starts at 0.84 s instead of 1.2 s.
    const float when = 0.15f + 2.1f * std::pow(r.Uniform(0, 1), 1.6f);
    const float f0 = r.Uniform(300, 1100);
    float ph = 0;
    tr.Voice(when, 0.06f, r.Uniform(-0.8f, 0.8f), [&, f0](float t) {
      ph += kTwoPi * f0 * (1.0f + 4.0f * t) / kRate;
      return 0.16f * std::exp(-t * 55.0f) * std::sin(ph);
    });
  }
  Reverb(tr, 0.25f, 1.0f);
  return Finish(tr, 0.85f, false);
}

// A level won: a rising arpeggio, a ringing chord and sparkles.
SoundBuffer EffectWin() {
  Track tr(2.4f, false);
  const float notes[] = {72, 76, 79, 84};
  // Each step is struck by a bell and a mallet together, 0.1 s apart and moving from left to
  // right.
  for (int k = 0; k < 4; ++k) {
    Bell(tr, 0.1f * static_cast<float>(k), notes[k], 0.32f, -0.3f + 0.2f * static_cast<float>(k), 1.0f);
    Mallet(tr, 0.1f * static_cast<float>(k), notes[k], 0.3f, 0.0f);
  }
  // The chord's three notes go left, centre and right. They ring until 2.25 s, within the 2.4 s
  // track.
  for (float note : {84.0f, 88.0f, 91.0f}) Bell(tr, 0.45f, note, 0.26f, note == 88 ? 0.0f : (note > 88 ? 0.4f : -0.4f), 1.8f);
  Pad(tr, 0.45f, {60, 64, 67, 72}, 0.9f, 0.3f);
  Noise r(55);
  for (int k = 0; k < 14; ++k)
    Bell(tr, 0.5f + 1.1f * r.Uniform(0, 1), 96.0f + std::floor(r.Uniform(0, 8)), 0.07f, r.Uniform(-0.9f, 0.9f), 0.5f);
  Reverb(tr, 0.25f, 0.9f);
  return Finish(tr, 0.85f, false);
}

// A level lost: a sad, wobbling slide down four notes.
SoundBuffer EffectFail() {
  Track tr(2.5f, false);
  const float notes[] = {67, 66, 65, 64};
  const float starts[] = {0.0f, 0.38f, 0.76f, 1.14f};
  const float lengths[] = {0.34f, 0.34f, 0.34f, 1.0f};
  // Each of the first three notes lasts 0.34 s plus a 50 ms fade, so it overlaps the next start,
  // 0.38 s later, by 10 ms.
  for (int k = 0; k < 4; ++k) {
    const float f = Midi(notes[k]);
    const float len = lengths[k];
    const bool last = k == 3;
    float phase = 0;
    Svf filter;
    tr.Voice(starts[k], len + 0.05f, 0.0f, [=](float t) mutable {
      // Only the last note wobbles, with the depth growing over half a second. Past that point it
      // also sags in pitch by 3% per second.
      const float vib = last ? 1.0f + 0.02f * std::sin(kTwoPi * 6.0f * t) * std::min(1.0f, t * 2.0f) : 1.0f;
      const float droop = last ? 1.0f - 0.03f * std::max(0.0f, t - 0.5f) : 1.0f;
      // This phase counts cycles rather than radians, as the sawtooth on the next line uses its
      // fractional part.
      phase += f * vib * droop / kRate;
      const float saw = 2.0f * (phase - std::floor(phase)) - 1.0f;
      // The "wah": the filter opens and closes over each note.
      const float wah = 500.0f + 1500.0f * std::sin(kPi * std::min(1.0f, t / (len * 0.9f)));
      float lo, bp, hi;
      filter.Step(saw, wah, 0.6f, lo, bp, hi);
      const float env = Attack(t, 0.02f) * (t < len ? 1.0f : std::max(0.0f, 1.0f - (t - len) / 0.05f));
      return 0.5f * env * lo;
    });
  }
  Reverb(tr, 0.2f, 0.8f);
  return Finish(tr, 0.8f, false);
}

// Low byte first, the order WAV requires on any machine: 0x1234 is written as 34 12.
void PutU16(std::vector<uint8_t>& out, uint16_t v) {
  out.push_back(static_cast<uint8_t>(v & 0xff));
  out.push_back(static_cast<uint8_t>(v >> 8));
}
void PutU32(std::vector<uint8_t>& out, uint32_t v) {
  for (int i = 0; i < 4; ++i) out.push_back(static_cast<uint8_t>((v >> (8 * i)) & 0xff));
}
// Writes the characters without the terminating zero, as chunk names have a fixed length.
void PutTag(std::vector<uint8_t>& out, const char* tag) {
  for (const char* c = tag; *c; ++c) out.push_back(static_cast<uint8_t>(*c));
}

}  // namespace

// The list has to match the branches of SynthesizeClip: MadeClip consults it, and a name listed
// here without a branch would come back as an empty buffer.
const std::vector<std::string>& SynthesizedClipNames() {
  static const std::vector<std::string> names{"music_0",         "music_1",
                                              "music_2",         "sfx_FailCase",
                                              "sfx_IslandSinking", "sfx_IslandSinkingWarning",
                                              "sfx_Replace",     "sfx_ThrowSimit",
                                              "sfx_WinCase"};
  return names;
}

// Renders the clip anew on each call and keeps nothing, so holding on to the result is up to the
// caller. An unknown name returns a default SoundBuffer.
SoundBuffer SynthesizeClip(const std::string& name) {
  if (name == "music_0") return MusicHarbour();
  if (name == "music_1") return MusicIsland();
  if (name == "music_2") return MusicSunset();
  if (name == "sfx_FailCase") return EffectFail();
  if (name == "sfx_IslandSinking") return EffectSinking();
  if (name == "sfx_IslandSinkingWarning") return EffectWarning();
  if (name == "sfx_Replace") return EffectReplace();
  if (name == "sfx_ThrowSimit") return EffectThrow();
  if (name == "sfx_WinCase") return EffectWin();
  return {};
}

namespace {
// Clamping first keeps the conversion in range. Scaling by 32767 makes it symmetric: -1 becomes
// -32767 and 1 becomes 32767.
int16_t Pcm16(float v) { return static_cast<int16_t>(std::lround(std::clamp(v, -1.0f, 1.0f) * 32767.0f)); }
}  // namespace

std::vector<int16_t> ToPcm16(SoundBuffer b) {
  std::vector<int16_t> out(b.frames() * 2);
  // Left samples go to the even slots and right samples to the odd ones.
  for (size_t i = 0; i < b.left.size(); ++i) out[2 * i] = Pcm16(b.left[i]);
  b.left = {};
  for (size_t i = 0; i < b.right.size(); ++i) out[2 * i + 1] = Pcm16(b.right[i]);
  return out;
}

std::vector<uint8_t> EncodeWav(const SoundBuffer& b) {
  std::vector<int16_t> pcm(b.frames() * 2);
  for (size_t i = 0; i < b.frames(); ++i) {
    pcm[2 * i] = Pcm16(b.left[i]);
    pcm[2 * i + 1] = Pcm16(b.right[i]);
  }
  // Hands the interleaved samples to the overload below, which writes the header.
  return EncodeWav(pcm, b.sampleRate);
}

std::vector<uint8_t> EncodeWav(const std::vector<int16_t>& pcm, int sampleRate) {
  std::vector<uint8_t> out;
  // Two samples make a frame; an odd one at the end is dropped.
  const auto frames = static_cast<uint32_t>(pcm.size() / 2);
  const uint32_t dataBytes = frames * 4;
  out.reserve(44 + dataBytes);
  PutTag(out, "RIFF");
  // The RIFF size leaves out its own first 8 bytes of the 44-byte header. Three frames give 12
  // data bytes, a size field of 48 and a file of 56 bytes.
  PutU32(out, 36 + dataBytes);
  PutTag(out, "WAVEfmt ");
  PutU32(out, 16);
  PutU16(out, 1);  // PCM
  // The format fields must agree: 2 channels of 16 bits make 4 bytes a frame, and the byte rate is
  // the sample rate times 4.
  PutU16(out, 2);
  PutU32(out, static_cast<uint32_t>(sampleRate));
  PutU32(out, static_cast<uint32_t>(sampleRate) * 4);
  PutU16(out, 4);
  PutU16(out, 16);
  PutTag(out, "data");
  PutU32(out, dataBytes);
  for (uint32_t i = 0; i < frames * 2; ++i) PutU16(out, static_cast<uint16_t>(pcm[i]));
  return out;
}

}  // namespace hh::render
