// Synthesised sound effects and music loops, written as 16-bit mono WAV.
#pragma once

#include <functional>
#include <string>
#include <vector>

namespace ag {

constexpr int kSampleRate = 22050;

struct SoundSpec {
  std::string name;  // file is <name>.wav
  std::function<std::vector<float>()> make;
};

std::vector<SoundSpec> sound_table();

// Writes samples (-1..1) as a WAV file via a temporary name and a rename.
bool save_wav(const std::vector<float>& samples, const std::string& path);

}  // namespace ag
