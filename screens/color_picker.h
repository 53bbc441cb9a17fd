// A grid of colour chips for the hero customisation: the 216 colours whose
// red, green and blue each take one of six levels, in twelve rows of
// eighteen, and a row of eighteen greys below. Every touch on a chip, in
// every phase, is announced on the engine's runtime dispatcher as the event
// "colorPickerTouch"; the listener decides which phase picks a colour.
// Components are bytes divided by 256, as in the hero records.
#pragma once

#include <array>
#include <optional>
#include <vector>

#include "engine/display.h"

namespace wb {

class Engine;

namespace color_picker {

constexpr int kColumns = 18;
constexpr int kRows = 13;
constexpr double kDefaultChip = 16;
constexpr double kTop = 40;  // the first row's centre lies this far below the group's origin
constexpr const char* kEvent = "colorPickerTouch";

// The colour of the chip in row r and column c, both from 1.
Color chip_color(int row, int column);

// A picker at (x, y) in the root group, or in `parent`. With a width or a
// height, the picker is scaled so that its chips span it.
DisplayRef create(Engine& engine, double x, double y, double chip = kDefaultChip,
                  std::optional<double> width = std::nullopt, std::optional<double> height = std::nullopt);
DisplayRef create(Engine& engine, const DisplayRef& parent, double x, double y, double chip = kDefaultChip,
                  std::optional<double> width = std::nullopt, std::optional<double> height = std::nullopt);

// The chips in creation order (row by row from the top, left to right):
// the chip of row r, column c is entry (r - 1) * 18 + c - 1.
std::vector<DisplayRef> rects(const DisplayRef& picker);

// What a "colorPickerTouch" event carries besides its phase, positions and
// time: the chip (also its target) and its colour in fields "r", "g", "b",
// "chip" and "color" (a std::array<double, 3>).
std::array<double, 3> event_color(const Event& e);

}  // namespace color_picker
}  // namespace wb
