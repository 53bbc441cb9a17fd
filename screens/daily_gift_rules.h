// The daily gift's rules over the save record: the streak a visit finds, and
// what collecting a day's gift grants. The screen (screens/daily_gift_screen.h)
// shows them.
#pragma once

#include <string>
#include <vector>

#include "services/save_record.h"

namespace wb::daily_gift {

constexpr int kDays = 5;

int weekday_of(long day);  // 0 Sunday .. 6 Saturday; `day` counts from 1970-01-01

struct Visit {
  std::vector<std::string> gifts;  // collected so far in the running streak
  bool collected_today = false;
};

// The streak as a visit on `today` finds it: a gap, or a finished streak,
// starts it over. Writes the visit's day back.
Visit visit(SaveRecord sd, long today);

// Whether nothing of the gift has been seen on `today` yet: neither a
// showing nor a collect has marked the day.
bool due(SaveView sd, long today);

int gift_amount(const std::string& kind, int day);

// Grants day `day`'s gift of `kind` (coins, one power-up, or a bundle of
// every kind in `powerup_kinds`) and marks today as collected.
void collect(SaveRecord sd, const std::string& kind, int day, long today,
             const std::vector<std::string>& powerup_kinds);

}  // namespace wb::daily_gift
