#include "screens/daily_gift_rules.h"

#include <optional>

namespace wb::daily_gift {

namespace {

std::optional<long> stored_day(SaveView sd, std::string_view key) {
  if (auto d = sd.number({key})) return long(*d);  // a whole number of at most 1e9 (the schema)
  return std::nullopt;
}

}  // namespace

int weekday_of(long day) { return int(((day % 7) + 7 + 4) % 7); }

Visit visit(SaveRecord sd, long today) {
  Visit v;
  v.gifts = sd.texts({"gifts"});
  const int w = weekday_of(today);
  const std::optional<double> last = sd.number({"last_gift_weekday"});  // a whole 0..6 (the schema)
  const bool goes_on = last && (int(*last) + 1) % 7 == w;
  // Five kept are a finished streak: earlier builds kept day five's gift.
  if (!goes_on || v.gifts.size() >= std::size_t(kDays)) v.gifts.clear();
  sd.set_texts({"gifts"}, v.gifts);
  sd.set_number({"last_gift_weekday"}, w);
  sd.set_number({"last_gift_day"}, double(today));
  return v;
}

bool due(SaveView sd, long today) {
  return stored_day(sd, "last_gift_day") != today && stored_day(sd, "gift_collected_day") != today;
}

int gift_amount(const std::string& kind, int day) {
  if (day == 5) return kind == "coin" ? 1400 : 2;
  return kind == "coin" ? 100 * day : day;
}

void collect(SaveRecord sd, const std::string& kind, int day, long today,
             const std::vector<std::string>& powerup_kinds) {
  const int amount = gift_amount(kind, day);
  if (kind == "coin") {
    sd.add({"coins", "earned"}, amount);
  } else if (kind == "bundle") {
    for (const auto& k : powerup_kinds) sd.add({"powerups", k}, amount);
  } else {
    sd.add({"powerups", kind}, amount);
  }
  std::vector<std::string> gifts = sd.texts({"gifts"});
  if (day >= kDays) {
    gifts.clear();
    sd.set_null({"last_gift_weekday"});
  } else {
    // Entry `day`; a list shorter than the days before it takes it at its end.
    if (gifts.size() >= std::size_t(day)) gifts[std::size_t(day - 1)] = kind;
    else gifts.push_back(kind);
    sd.set_number({"last_gift_weekday"}, weekday_of(today));
  }
  sd.set_texts({"gifts"}, gifts);
  sd.set_number({"gift_collected_day"}, double(today));
  sd.set_number({"last_gift_day"}, double(today));
}

}  // namespace wb::daily_gift
