// The course keeps what a body's fields say from one frame to the next and
// reads them again only once they were written: a write in the middle of a
// level, to the body or to an object its fields name (a gate's binder, the
// serpent's head), by a plain set, an erase, a kept slot or a change of its
// class, shows in the very next look, and so does writing it back. Played on
// Level 24 with real frames and taps, the course updated before each frame
// as the autopilot's is.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/course.h"
#include "app/forecast.h"
#include "app/play.h"
#include "engine/engine.h"
#include "flow/game.h"
#include "layout/object_class.h"
#include "layout/runtime.h"
#include "tests/shipped_course.h"

namespace wb {
namespace {

// What the planner makes of one body.
struct Sight {
  bool listed = false;
  ContactHarm harm = ContactHarm::Harmless;
  bool stomp_above = true;
  bool foreseen = false;  // its height follows a rule (a hover, its binder's)
  bool operator==(const Sight&) const = default;
};

std::ostream& operator<<(std::ostream& os, const Sight& s) {
  return os << (s.listed ? "" : "unlisted ") << contact_harm_name(s.harm) << (s.stomp_above ? " above" : " below")
            << (s.foreseen ? " foreseen" : "");
}

class BodyFactsPlay : public ShippedCourse {
 protected:
  BodyFactsPlay() { play("Level24"); }
  // Each frame with the course read before it, as the autopilot reads it.
  void frame() override {
    course.update(game);
    ShippedCourse::frame();
  }
  // The course's look before the next frame (a second look in one frame
  // reads the same way as the first).
  Sight sight(const DisplayRef& obj) {
    course.update(game);
    Sight s;
    for (const CourseBody& b : course.bodies()) {
      if (b.obj != obj) continue;
      s.listed = true;
      s.harm = b.harm;
      s.stomp_above = b.stomp_above;
      std::vector<double> times{1 / 30.0, 2 / 30.0};
      std::vector<Point> shift(times.size());
      const CameraRun camera(game, 2);
      s.foreseen = forecast_shift(game, b, camera, times, shift).y;
    }
    return s;
  }

  Course course;
};

struct FactCase {
  const char* name;
  const char* body;  // of Level 24
  double camera_x;   // where the body is on the screen
  // The write, and the planner's sight of the body after it.
  void (*write)(DisplayObject& body);
  Sight after;
};

const FactCase kCases[] = {
    {"StompBelow", "img_1895", 400, [](DisplayObject& b) { b.fields.set("stomp", std::string("below")); },
     {true, ContactHarm::Stomp, false, true}},
    {"Dying", "img_1895", 400, [](DisplayObject& b) { b.fields.set("dying", true); },
     {true, ContactHarm::Harmless, true, false}},
    {"SavePoint", "img_1895", 400, [](DisplayObject& b) { b.fields.set("save_point", true); },
     {true, ContactHarm::Harmless, true, true}},
    {"NoWave", "img_1895", 400, [](DisplayObject& b) { b.fields.erase("ai"); },
     {true, ContactHarm::Deadly, true, false}},
    {"BecomesACoin", "img_1895", 400, [](DisplayObject& b) { set_object_class(b, ObjectClass::Coin); },
     {true, ContactHarm::Pickup, true, true}},
    // The gate's pipe rides its binder's wave: the binder's behaviour, in
    // its own fields, is one that holds it still.
    {"BinderStill", "img_2026", 5000,
     [](DisplayObject& b) { b.fields.object("bind_target")->fields.set("ai", std::string("still")); },
     {true, ContactHarm::Deadly, true, false}},
};

void PrintTo(const FactCase& c, std::ostream* os) { *os << c.name << " on " << c.body; }

class Writes : public BodyFactsPlay, public ::testing::WithParamInterface<FactCase> {};

TEST_P(Writes, ShowInTheNextLookAndWritingBackUndoesThem) {
  const FactCase& c = GetParam();
  until_camera(c.camera_x);
  const DisplayRef obj = object(c.body);
  frame();
  const Sight before = sight(obj);
  ASSERT_TRUE(before.listed);
  ASSERT_EQ(before, (Sight{true, ContactHarm::Deadly, true, true})) << "a hovering pipe as the level has it";
  // The body and what its fields name, as they were, to write back.
  const PropStore own = obj->fields;
  const DisplayRef binder = obj->fields.object("bind_target");
  const PropStore binders = binder ? binder->fields : PropStore{};
  const ObjectClass cls = object_class(*obj);

  c.write(*obj);
  EXPECT_EQ(sight(obj), c.after) << "in the same frame";
  frame();
  EXPECT_EQ(sight(obj), c.after) << "a frame on";

  obj->fields = own;
  if (binder) binder->fields = binders;
  set_object_class(*obj, cls);
  EXPECT_EQ(sight(obj), before) << "written back";
}

INSTANTIATE_TEST_SUITE_P(Level24, Writes, ::testing::ValuesIn(kCases),
                         [](const auto& info) { return std::string(info.param.name); });

// Writes that go past set(): a kept slot (the behaviours' own way of writing
// a field each frame), and the serpent's head, another object, falling.
TEST_F(BodyFactsPlay, ASlotWriteAndTheHeadsFallShowToo) {
  until_camera(400);
  const DisplayRef pipe = object("img_1895");
  pipe->fields.set("stomp", std::string("above"));
  frame();
  ASSERT_EQ(sight(pipe), (Sight{true, ContactHarm::Stomp, true, true}));
  std::uint64_t seen = pipe->fields.version();
  pipe->fields.set_seen("stomp", pipe->fields.slot("stomp"), seen, std::string("below"));
  EXPECT_EQ(sight(pipe), (Sight{true, ContactHarm::Stomp, false, true}));

  // A stand-in head: any object's fields will do for its "falling".
  const DisplayRef head = object("img_2026");
  pipe->fields.erase("stomp");
  pipe->fields.set("snake_boss", head);
  frame();
  EXPECT_EQ(sight(pipe).harm, ContactHarm::Deadly);
  head->fields.set("falling", true);
  EXPECT_EQ(sight(pipe).harm, ContactHarm::Harmless) << "a falling serpent harms nobody";
  frame();
  head->fields.erase("falling");
  EXPECT_EQ(sight(pipe).harm, ContactHarm::Deadly);
}

}  // namespace
}  // namespace wb
