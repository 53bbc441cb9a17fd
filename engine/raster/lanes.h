// Whether the processor has the 256-bit integer lanes (AVX2) that the
// software rasteriser's wide paths draw in, asked of the processor once.
// Every path with a wide form takes its choice from here and from nowhere
// else, so a test can hold it to what the processor says. A processor with
// wider lanes draws in these: every one that draws wide tests what it draws.
#pragma once

namespace wb {

bool has_wide_lanes();

}  // namespace wb
