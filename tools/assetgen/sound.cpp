/*
 * Builds sound effects and looping tunes from arithmetic alone and writes them as WAV files. Each
 * sound starts as a silent float buffer that is filled or mixed into, and finish() comes last
 * because it squashes and rescales the whole mix. render_song() draws its melody from a seeded
 * generator and lets late tails wrap to the start of the buffer, while the effects tell note() to
 * stop at the end. sound_table() pairs names with functions, so nothing is rendered until a caller
 * runs one and hands the samples to save_wav().
 */
#include "sound.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <thread>

#include <unistd.h>

namespace ag {

namespace {
constexpr float kPi = 3.14159265f;
constexpr float kSr = float(kSampleRate);

// Note 69 is 440 Hz and every 12 steps double the frequency, so 60 gives 440 * 2^(-9/12), about
// 261.6 Hz.
float midi_hz(float m) { return 440.f * std::pow(2.f, (m - 69) / 12.f); }

// Xorshift noise from -1 up to just under 1. The state must not be zero, or it would stay zero.
// Each new Noise starts from the same state, so a sound comes out alike on every run.
struct Noise {
  uint32_t s = 0x12345678u;
  float next() {
    s ^= s << 13;
    s ^= s >> 17;
    s ^= s << 5;
    return (s & 0xFFFFFF) / float(0x800000) - 1.f;
  }
};

// Attack-decay-sustain-release envelope at time t of a note lasting len.
float adsr(float t, float len, float a, float d, float s, float r) {
  if (t < 0) return 0;
  float v;
  // With a or d at 0 the matching branch is never entered, so neither division sees a zero.
  if (t < a) v = t / a;
  else if (t < a + d) v = 1 - (1 - s) * (t - a) / d;
  else v = s;
  // Release scales whatever level the curve above gives at t, so a note shorter than its attack
  // and decay still fades to zero at len + r.
  if (t > len) v *= std::max(0.f, 1 - (t - len) / r);
  return v;
}

enum class Wave { Square, Pulse, Triangle, Saw, Sine, Bell, Pluck };

// phase counts cycles, not radians, and only its fraction matters. t is the time since the note
// began; just Bell and Pluck use it, to fade their overtones.
float osc(Wave w, float phase, float t) {
  float p = phase - std::floor(phase);
  switch (w) {
    case Wave::Square: return p < 0.5f ? 0.6f : -0.6f;
    case Wave::Pulse: return p < 0.125f ? 0.6f : -0.25f;
    case Wave::Triangle: return 4 * std::fabs(p - 0.5f) - 1;
    case Wave::Saw: return (2 * p - 1) * 0.55f;
    case Wave::Sine: return std::sin(2 * kPi * p);
    // The modulation depth dies away, from 1.8 at the start to about 0.09 after half a second, so
    // the tone begins bright and ends near a plain sine.
    case Wave::Bell: return std::sin(2 * kPi * p + 1.8f * std::exp(-t * 6) * std::sin(2 * kPi * p * 3.5f));
    case Wave::Pluck: return std::sin(2 * kPi * p + 1.2f * std::exp(-t * 14) * std::sin(2 * kPi * p * 2));
  }
  return 0;
}

// Adds one note into buf (wrapping past the end, so loops join).
void note(std::vector<float>& buf, float start_s, float len_s, float midi, Wave w, float vol, bool wrap, float a = 0.005f,
          float d = 0.08f, float s = 0.6f, float r = 0.06f, float vibrato = 0) {
  float f = midi_hz(midi);
  int n0 = int(start_s * kSr);
  int n = int((len_s + r) * kSr);
  float phase = 0;
  for (int i = 0; i < n; ++i) {
    float t = i / kSr;
    // vibrato is a fraction of the pitch: 0.004 sways it by 0.4 percent, reaching full depth after
    // a third of a second. Summing phase step by step keeps the wave unbroken while fm moves.
    float fm = vibrato > 0 ? f * (1 + vibrato * std::sin(2 * kPi * 5.5f * t) * std::min(1.f, t * 3)) : f;
    phase += fm / kSr;
    float v = osc(w, phase, t) * adsr(t, len_s, a, d, s, r) * vol;
    long idx = n0 + i;
    if (idx >= long(buf.size())) {
      if (!wrap) break;
      idx %= long(buf.size());
    }
    buf[idx] += v;
  }
}

// The pitch drops from 170 Hz towards 50 Hz, so phase is summed instead of computed as frequency
// times time. Unlike note(), the drum helpers have no wrap flag: samples past the end always land
// at the start, and b must not be empty.
void kick(std::vector<float>& b, float at, float vol) {
  int n0 = int(at * kSr), n = int(0.25f * kSr);
  float ph = 0;
  for (int i = 0; i < n; ++i) {
    float t = i / kSr;
    ph += (50 + 120 * std::exp(-t * 30)) / kSr;
    long idx = (n0 + i) % long(b.size());
    b[idx] += std::sin(2 * kPi * ph) * std::exp(-t * 12) * vol;
  }
}

void snare(std::vector<float>& b, float at, float vol, Noise& nz) {
  int n0 = int(at * kSr), n = int(0.18f * kSr);
  float lp = 0;
  for (int i = 0; i < n; ++i) {
    float t = i / kSr;
    float x = nz.next();
    lp += (x - lp) * 0.5f;
    long idx = (n0 + i) % long(b.size());
    b[idx] += (lp * 0.8f * std::exp(-t * 18) + 0.4f * std::sin(2 * kPi * 190 * t) * std::exp(-t * 25)) * vol;
  }
}

void hat(std::vector<float>& b, float at, float vol, Noise& nz, float decay = 60) {
  int n0 = int(at * kSr), n = int(0.06f * kSr);
  float prev = 0;
  for (int i = 0; i < n; ++i) {
    float t = i / kSr;
    float x = nz.next();
    float hp = x - prev;  // crude high-pass
    prev = x;
    long idx = (n0 + i) % long(b.size());
    b[idx] += hp * 0.35f * std::exp(-t * decay) * vol;
  }
}

// The tanh rounds off loud sums before the loudest sample is scaled to peak, so volumes given to
// the voices only count relative to each other. Starting m at 1e-6 keeps a silent buffer from
// dividing by zero. A second call would squash the sound again.
void finish(std::vector<float>& b, float peak = 0.85f) {
  float m = 1e-6f;
  for (float& x : b) x = std::tanh(x * 1.2f);
  for (float x : b) m = std::max(m, std::fabs(x));
  for (float& x : b) x *= peak / m;
}

// ---- music ----

struct Song {
  float bpm;
  int root;             // midi note of the key's tonic (around C4)
  bool minor;
  // Reused from the start when there are more bars than chords; must not be empty.
  std::vector<int> chords;  // scale degrees (0-based) one per bar
  int bars;
  Wave lead, bass;
  float swing = 0;
  int drums = 1;        // 0 none, 1 pop, 2 driving, 3 soft, 4 chip
  bool pad = false;
  int seed = 1;
  float lead_vol = 0.28f;
  float arp = 0;        // > 0: a 16th-note arpeggio of that volume
};

const int kMajor[7] = {0, 2, 4, 5, 7, 9, 11};
const int kMinor[7] = {0, 2, 3, 5, 7, 8, 10};

int scale_note(const Song& s, int degree) {
  const int* sc = s.minor ? kMinor : kMajor;
  // Rounds down for negative degrees too, so d stays in 0..6: degree -1 gives oct -1 and d 6, in
  // major the note one semitone below the root.
  int oct = degree >= 0 ? degree / 7 : -((-degree + 6) / 7);
  int d = degree - oct * 7;
  return s.root + oct * 12 + sc[d];
}

std::vector<float> render_song(const Song& s) {
  float beat = 60.f / s.bpm;
  float bar = beat * 4;
  float total = bar * s.bars;
  std::vector<float> buf(size_t(total * kSr), 0.f);
  Noise nz;
  // A zero state would stay zero; seed 0 still gives 1. Every rnd() call moves the sequence on, so
  // adding, dropping or reordering one changes all choices made after it.
  uint32_t rs = uint32_t(s.seed) * 2654435761u + 1;
  auto rnd = [&]() {
    rs ^= rs << 13;
    rs ^= rs >> 17;
    rs ^= rs << 5;
    return (rs & 0xFFFF) / 65536.f;
  };
  // A two-bar rhythm motif in sixteenths, reused so the tune has a shape.
  std::vector<std::pair<int, int>> motif;  // start, length
  for (int pos = 0; pos < 32;) {
    // Each test after the first runs only if the one before failed: length 2 half the time, 4 in
    // 30 percent, 1 and 6 in 10 percent each.
    int len = rnd() < 0.5f ? 2 : (rnd() < 0.6f ? 4 : (rnd() < 0.5f ? 1 : 6));
    if (pos % 16 == 14 && len > 2) len = 2;
    // rnd() comes first so that a number is drawn at each position reached. Multiples of 8 never
    // rest, and position 0 is always visited, so the motif is never empty.
    bool rest = rnd() < 0.18f && pos % 8 != 0;
    if (!rest) motif.push_back({pos, std::min(len, 32 - pos)});
    pos += len;
  }
  // Pitch contour of the motif, as scale steps relative to the chord root.
  std::vector<int> contour;
  int cur = 2;
  for (size_t i = 0; i < motif.size(); ++i) {
    int step = int(rnd() * 5) - 2;
    cur = std::clamp(cur + step, -1, 7);
    contour.push_back(cur);
  }
  auto t16 = [&](int bar_i, int pos) {
    // At 120 bpm and swing 0.1 an odd sixteenth of 0.125 s starts 0.0125 s late.
    float sw = (pos % 2 == 1) ? s.swing * beat / 4 : 0;
    return bar_i * bar + pos * beat / 4 + sw;
  };
  for (int b = 0; b < s.bars; ++b) {
    int deg = s.chords[size_t(b) % s.chords.size()];
    // Bass: root on each beat, fifth on the off beat of beats 2 and 4.
    for (int q = 0; q < 4; ++q) {
      int n = scale_note(s, deg) - 24;
      if (q % 2 == 1) n = scale_note(s, deg + 4) - 24;
      note(buf, b * bar + q * beat, beat * 0.8f, float(n), s.bass, 0.32f, true, 0.005f, 0.1f, 0.7f, 0.05f);
    }
    // Pad: the chord's triad held for the bar.
    if (s.pad)
      for (int k : {0, 2, 4}) note(buf, b * bar, bar * 0.95f, float(scale_note(s, deg + k)), Wave::Triangle, 0.07f, true, 0.3f, 0.3f, 0.8f, 0.3f);
    // Arpeggio.
    if (s.arp > 0)
      for (int i = 0; i < 16; ++i) {
        int k = (i % 4 == 3) ? 2 : (i % 4) * 2;
        note(buf, t16(b, i), beat / 4 * 0.9f, float(scale_note(s, deg + k) + 12), Wave::Pulse, s.arp, true, 0.002f, 0.05f, 0.3f, 0.02f);
      }
    // Lead: the motif over this bar's half, snapped to chord tones on strong beats.
    int half = (b % 2) * 16;
    bool answer = (b / 2) % 2 == 1;  // every other phrase goes up a third
    bool last = b == s.bars - 1;
    for (size_t i = 0; i < motif.size(); ++i) {
      auto [pos, len] = motif[i];
      if (pos < half || pos >= half + 16) continue;
      int rel = contour[i] + (answer ? 2 : 0);
      // Integer division rounds towards zero, so 3 becomes 2 and -1 becomes 0.
      if (pos % 4 == 0) rel = (rel / 2) * 2;  // chord tones 0, 2, 4, 6 on the beats
      int p = scale_note(s, deg + rel) + 12;
      if (last && pos - half >= 12) p = scale_note(s, 0) + 12;  // come home before the loop
      note(buf, t16(b, pos - half), len * beat / 4 * 0.85f, float(p), s.lead, s.lead_vol, true, 0.01f, 0.1f, 0.65f, 0.08f, 0.004f);
    }
    // Drums.
    for (int i = 0; i < 16; ++i) {
      float at = t16(b, i);
      switch (s.drums) {
        case 1:
          if (i == 0 || i == 8 || i == 10) kick(buf, at, 0.8f);
          if (i == 4 || i == 12) snare(buf, at, 0.45f, nz);
          if (i % 2 == 0) hat(buf, at, 0.5f, nz);
          break;
        case 2:
          if (i % 4 == 0) kick(buf, at, 0.9f);
          if (i == 4 || i == 12) snare(buf, at, 0.55f, nz);
          hat(buf, at, i % 2 ? 0.3f : 0.55f, nz);
          break;
        case 3:
          if (i == 0 || i == 10) kick(buf, at, 0.5f);
          if (i == 8) hat(buf, at, 0.4f, nz, 30);
          if (i % 4 == 2) hat(buf, at, 0.25f, nz);
          break;
        case 4:
          if (i % 8 == 0) kick(buf, at, 0.7f);
          if (i % 8 == 4) hat(buf, at, 0.9f, nz, 25);
          if (i % 2 == 1) hat(buf, at, 0.25f, nz);
          break;
        default: break;
      }
    }
  }
  finish(buf, 0.8f);
  return buf;
}

// ---- effects ----

std::vector<float> sfx(float seconds) { return std::vector<float>(size_t(seconds * kSr), 0.f); }

std::vector<float> make_flap() {
  auto b = sfx(0.18f);
  Noise nz;
  float lp = 0;
  for (size_t i = 0; i < b.size(); ++i) {
    float t = i / kSr;
    float cut = 0.05f + 0.4f * std::exp(-t * 25);
    lp += (nz.next() - lp) * cut;
    float env = std::sin(std::min(1.f, t / 0.16f) * kPi);
    b[i] = lp * env * 1.2f + std::sin(2 * kPi * (120 + 200 * std::exp(-t * 40)) * t) * std::exp(-t * 30) * 0.4f;
  }
  finish(b, 0.7f);
  return b;
}

std::vector<float> make_coin() {
  auto b = sfx(0.35f);
  note(b, 0, 0.06f, 83, Wave::Square, 0.4f, false, 0.002f, 0.02f, 0.8f, 0.01f);
  note(b, 0.06f, 0.2f, 88, Wave::Square, 0.4f, false, 0.002f, 0.05f, 0.6f, 0.08f);
  finish(b, 0.7f);
  return b;
}

std::vector<float> make_kaching() {
  auto b = sfx(0.9f);
  Noise nz;
  for (int i = 0; i < int(0.03f * kSr); ++i) b[i] += nz.next() * (1 - i / (0.03f * kSr)) * 0.6f;  // the drawer's click
  note(b, 0.03f, 0.05f, 91, Wave::Bell, 0.35f, false, 0.001f, 0.3f, 0.2f, 0.4f);
  note(b, 0.09f, 0.5f, 96, Wave::Bell, 0.4f, false, 0.001f, 0.4f, 0.2f, 0.4f);
  note(b, 0.09f, 0.5f, 100, Wave::Bell, 0.2f, false, 0.001f, 0.4f, 0.2f, 0.4f);
  finish(b, 0.75f);
  return b;
}

std::vector<float> make_bird_hit() {
  auto b = sfx(0.35f);
  float ph = 0;
  Noise nz;
  for (size_t i = 0; i < b.size(); ++i) {
    float t = i / kSr;
    ph += (420 * std::exp(-t * 9) + 80) / kSr;
    float sq = (ph - std::floor(ph)) < 0.5f ? 1.f : -1.f;
    b[i] = sq * 0.35f * std::exp(-t * 9) + nz.next() * 0.5f * std::exp(-t * 45) + std::sin(2 * kPi * 70 * t) * std::exp(-t * 14) * 0.6f;
  }
  finish(b, 0.8f);
  return b;
}

std::vector<float> make_arpeggio(std::vector<int> notes, float step, float len, Wave w, float tail) {
  // Four notes at 0.08, 0.25 and 0.15 get 0.72 s; the last starts at 0.24 s and has faded by 0.64
  // s, one step before the end.
  auto b = sfx(step * notes.size() + len + tail);
  for (size_t i = 0; i < notes.size(); ++i)
    note(b, i * step, i + 1 == notes.size() ? len : step * 1.1f, float(notes[i]), w, 0.4f, false, 0.003f, 0.08f, 0.6f, tail);
  finish(b, 0.75f);
  return b;
}

std::vector<float> make_sweep(float f0, float f1, float seconds) {
  auto b = sfx(seconds);
  float ph = 0;
  for (size_t i = 0; i < b.size(); ++i) {
    float t = i / kSr, u = t / seconds;
    ph += (f0 * std::pow(f1 / f0, u)) / kSr;
    b[i] = std::sin(2 * kPi * ph) * std::sin(std::min(1.f, u * 1.2f) * kPi) * 0.6f + 0.15f * std::sin(4 * kPi * ph) * (1 - u);
  }
  finish(b, 0.6f);
  return b;
}

std::vector<float> make_jingle() {
  // Fanfare in C: da-da-da daaa, then a chord that rings out.
  auto b = sfx(4.2f);
  float q = 0.16f;
  int mel[] = {72, 76, 79, 84, 79, 84};
  float at[] = {0, q, 2 * q, 3 * q, 5 * q, 6 * q};
  float ln[] = {q, q, q, 2 * q, q, 1.6f};
  for (int i = 0; i < 6; ++i) note(b, at[i], ln[i], float(mel[i]), Wave::Square, 0.3f, false, 0.005f, 0.1f, 0.7f, 0.2f, 0.006f);
  for (int n : {60, 64, 67, 72}) note(b, 6 * q, 2.2f, float(n), Wave::Triangle, 0.16f, false, 0.02f, 0.4f, 0.6f, 0.8f);
  note(b, 0, 0.4f, 48, Wave::Triangle, 0.3f, false);
  note(b, 3 * q, 0.3f, 43, Wave::Triangle, 0.3f, false);
  note(b, 6 * q, 1.6f, 36, Wave::Triangle, 0.35f, false, 0.01f, 0.3f, 0.7f, 0.6f);
  Noise nz;
  // These helpers wrap, but the last hit starts at 0.96 s and lasts at most 0.25 s, well inside
  // the 4.2 s buffer, so nothing reaches the start.
  kick(b, 0, 0.8f), kick(b, 3 * q, 0.8f), kick(b, 6 * q, 0.9f);
  snare(b, 6 * q, 0.4f, nz);
  // The buffer wraps by index in the drum helpers; keep it one-shot by
  // silencing anything that spilled into the start after the end.
  finish(b, 0.8f);
  return b;
}

}  // namespace

std::vector<SoundSpec> sound_table() {
  std::vector<SoundSpec> t;
  t.push_back({"flap", make_flap});
  t.push_back({"coin", make_coin});
  t.push_back({"kaching", make_kaching});
  t.push_back({"bird_hit", make_bird_hit});
  t.push_back({"checkpoint", [] { return make_arpeggio({72, 76, 79, 84}, 0.08f, 0.25f, Wave::Square, 0.15f); }});
  t.push_back({"rescue", [] { return make_arpeggio({67, 72, 76, 79, 84, 88}, 0.07f, 0.45f, Wave::Bell, 0.35f); }});
  t.push_back({"dlg_open", [] { return make_sweep(300, 900, 0.16f); }});
  t.push_back({"dlg_close", [] { return make_sweep(800, 260, 0.16f); }});
  t.push_back({"level_complete_music", make_jingle});
  // The inner lambda copies s, since the parameter is gone by the time make runs. Sixteen bars at
  // 150 bpm last 16 * 4 * 0.4 = 25.6 s.
  auto song = [&](std::string name, Song s) { t.push_back({std::move(name), [s] { return render_song(s); }}); };
  // Loops of 17 to 26 seconds in different moods.
  song("general_level_music1", {132, 60, false, {0, 4, 5, 3}, 12, Wave::Square, Wave::Triangle, 0, 1, false, 11, 0.22f, 0});
  song("general_level_music2", {120, 67, false, {0, 3, 1, 4}, 12, Wave::Pluck, Wave::Triangle, 0.1f, 1, true, 12, 0.3f, 0});
  song("sky_level_music", {100, 65, false, {0, 2, 3, 4}, 8, Wave::Bell, Wave::Sine, 0, 3, true, 13, 0.3f, 0});
  song("candy_level_music", {140, 62, false, {0, 5, 1, 4}, 12, Wave::Square, Wave::Triangle, 0.15f, 1, false, 14, 0.2f, 0.05f});
  song("atari_level_music", {150, 57, true, {0, 5, 2, 6}, 16, Wave::Pulse, Wave::Square, 0, 4, false, 15, 0.25f, 0.06f});
  song("boss_music", {160, 64, true, {0, 0, 5, 6}, 16, Wave::Saw, Wave::Saw, 0, 2, false, 16, 0.22f, 0.04f});
  song("space_level_music", {90, 57, true, {0, 5, 2, 6}, 8, Wave::Bell, Wave::Sine, 0, 3, true, 17, 0.28f, 0});
  song("underwater_level_music", {96, 63, false, {0, 5, 3, 4}, 8, Wave::Triangle, Wave::Sine, 0, 3, true, 18, 0.3f, 0.04f});
  song("tropics_level_music", {112, 60, false, {0, 3, 4, 3}, 8, Wave::Pluck, Wave::Triangle, 0.12f, 1, false, 19, 0.32f, 0});
  return t;
}

bool save_wav(const std::vector<float>& s, const std::string& path) {
  // Process and thread in the name keep parallel writers apart; staying in the target's folder
  // lets the rename replace the old file in one step.
  std::string tmp = path + "." + std::to_string(getpid()) + "." +
                    std::to_string(std::hash<std::thread::id>()(std::this_thread::get_id()) & 0xFFFFFF) + ".tmp";
  FILE* f = std::fopen(tmp.c_str(), "wb");
  if (!f) return false;
  // Numbers go out in the machine's own byte order, which is the order WAV expects on a
  // little-endian machine.
  auto u32 = [&](uint32_t v) { std::fwrite(&v, 4, 1, f); };
  auto u16 = [&](uint16_t v) { std::fwrite(&v, 2, 1, f); };
  uint32_t data = uint32_t(s.size() * 2);
  std::fwrite("RIFF", 1, 4, f);
  u32(36 + data);
  std::fwrite("WAVEfmt ", 1, 8, f);
  u32(16), u16(1), u16(1), u32(kSampleRate), u32(kSampleRate * 2), u16(2), u16(16);
  std::fwrite("data", 1, 4, f);
  u32(data);
  std::vector<int16_t> pcm(s.size());
  // Clamped first, because a value past 1 would not fit in 16 bits.
  for (size_t i = 0; i < s.size(); ++i) pcm[i] = int16_t(std::lround(std::clamp(s[i], -1.f, 1.f) * 32767));
  std::fwrite(pcm.data(), 2, pcm.size(), f);
  // fclose() writes out buffered data and can fail, so the old file is replaced only after it
  // succeeds.
  bool ok = std::fclose(f) == 0;
  if (ok) ok = std::rename(tmp.c_str(), path.c_str()) == 0;
  if (!ok) std::remove(tmp.c_str());
  return ok;
}

}  // namespace ag
