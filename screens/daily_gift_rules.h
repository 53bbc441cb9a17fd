// The daily gift's rules over the save record: the streak a showing finds,
// and what collecting a day's gift grants. The screen
// (screens/daily_gift_screen.h) shows them.
#pragma once

#include <string>
#include <vector>

#include "services/save_record.h"

namespace wb::daily_gift {

constexpr int kDays = 5;

int weekday_of(long day);  // 0 Sunday .. 6 Saturday; `day` counts from 1970-01-01

struct Visit {
  std::vector<std::string> gifts;  // won so far in the running streak; today is day gifts.size() + 1
};

// The streak as a showing on `today` finds it. It goes on only when today is
// the weekday after the one stored in `last_gift_weekday`, however many weeks
// lie between; anything else (nothing stored, the same weekday, another one)
// starts it over. Stores today's weekday, and today for `due`; saves nothing.
Visit visit(SaveRecord sd, long today);

// Whether nothing of the gift has been seen on `today` yet: neither a
// showing nor a collect has marked the day. The weekday cannot tell this,
// so the calendar day is kept beside it for the game flow alone.
bool due(SaveView sd, long today);

int gift_amount(const std::string& kind, int day);

// Grants day `day`'s gift of `kind` (coins, one power-up, or a bundle of
// every kind in `powerup_kinds`) and moves the streak on: days 1 to 4 keep
// the kind as the day's entry of `gifts` and store today's weekday, day 5
// ends the streak (no gifts, no weekday). Marks today as seen.
void collect(SaveRecord sd, const std::string& kind, int day, long today,
             const std::vector<std::string>& powerup_kinds);

}  // namespace wb::daily_gift
