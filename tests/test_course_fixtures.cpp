// The course keeps a body's fixtures and box from one look to the next while
// the body stands as it was, and reads them again once it moved or its
// fixtures changed: after every look, each body's fixtures and box are the
// world's own, while bodies still on the screen are refiltered, made
// sensors and nudged between frames. Played on Level 12 with real frames and
// taps, the course updated before each frame as the autopilot's is.
#include <gtest/gtest.h>

#include <unordered_map>
#include <vector>

#include "app/course.h"
#include "app/play.h"
#include "engine/physics.h"
#include "flow/game.h"
#include "tests/shipped_course.h"

namespace wb {
namespace {

class CourseFixtures : public ShippedCourse {
 protected:
  CourseFixtures() { play("Level12"); }

  // Every body's fixtures and box as the course has them, against the world.
  void expect_the_worlds_own() {
    std::unordered_map<const DisplayObject*, Aabb> boxes;
    game.physics.for_each_body(
        [&](const DisplayRef& o, const Aabb& box, bool, std::uint16_t) { boxes[o.get()] = box; });
    for (const CourseBody& b : course.bodies()) {
      const std::vector<FixtureShape> now = game.physics.fixtures(*b.obj);
      ASSERT_EQ(b.fixtures.size(), now.size()) << b.obj->name;
      for (std::size_t i = 0; i < now.size(); ++i) {
        const FixtureShape &f = b.fixtures[i], &w = now[i];
        ASSERT_EQ(f.points.size(), w.points.size()) << b.obj->name;
        for (std::size_t k = 0; k < w.points.size(); ++k) {
          ASSERT_EQ(f.points[k].x, w.points[k].x) << b.obj->name;
          ASSERT_EQ(f.points[k].y, w.points[k].y) << b.obj->name;
        }
        ASSERT_EQ(f.centre.x, w.centre.x) << b.obj->name;
        ASSERT_EQ(f.centre.y, w.centre.y) << b.obj->name;
        ASSERT_EQ(f.category, w.category) << b.obj->name;
        ASSERT_EQ(f.mask, w.mask) << b.obj->name;
        ASSERT_EQ(f.sensor, w.sensor) << b.obj->name;
      }
      const Aabb& box = boxes.at(b.obj.get());
      ASSERT_EQ(b.box.x0, box.x0) << b.obj->name;
      ASSERT_EQ(b.box.y0, box.y0) << b.obj->name;
      ASSERT_EQ(b.box.x1, box.x1) << b.obj->name;
      ASSERT_EQ(b.box.y1, box.y1) << b.obj->name;
    }
  }

  Course course;
};

TEST_F(CourseFixtures, AreTheWorldsOwnAfterEveryLookWhileStillBodiesChange) {
  int still = 0, changed = 0;
  for (int f = 0; f < 240; ++f) {
    course.update(game);
    ASSERT_NO_FATAL_FAILURE(expect_the_worlds_own()) << "frame " << f;
    // Between frames, one body that stood still since the last look is
    // changed in a way of its own, and shows in the next look.
    for (const CourseBody& b : course.bodies()) {
      if (b.v.x != 0 || b.v.y != 0 || b.fixtures.empty()) continue;
      ++still;
      if (f % 3 != 0) break;
      const DisplayRef obj = b.obj;
      const FixtureShape& first = b.fixtures.front();
      switch (f / 3 % 4) {
        case 0: game.physics.set_filter(obj, first.category, std::uint16_t(first.mask ^ 0x4)); break;
        case 1: game.physics.set_fixture_filter(obj, first.element, first.category, std::uint16_t(first.mask ^ 0x8)); break;
        case 2: game.physics.set_sensor(obj, !first.sensor); break;
        case 3: obj->x += 0.5; break;
      }
      ++changed;
      break;
    }
    // A second look in the same frame reads the same way.
    course.update(game);
    ASSERT_NO_FATAL_FAILURE(expect_the_worlds_own()) << "frame " << f << ", looked at again";
    frame();
  }
  EXPECT_GT(still, 200) << "bodies that stood still were looked at";
  EXPECT_GT(changed, 60);
}

}  // namespace
}  // namespace wb
