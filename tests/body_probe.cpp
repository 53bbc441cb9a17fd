/*
 * Places a weightless sensor, gathers names through its collision listener over two world steps,
 * then takes away body and display object.
 */
#include "tests/body_probe.h"

#include <memory>

#include <gtest/gtest.h>

#include "engine/engine.h"

namespace wb {

std::set<std::string> probe_meets(Engine& engine, PhysicsWorld& world, double x, double y, std::uint16_t category,
                                  std::uint16_t mask, DisplayRef parent) {
  DisplayRef probe = engine.stage.new_rect(parent ? parent : world.reference(), x, y, 4, 4);
  probe->name = "probe";
  BodyDef def;
  def.type = BodyType::Dynamic;
  // A dynamic body would otherwise fall away from (x, y) between the steps.
  def.gravityScale = 0;
  def.isSensor = true;
  FixtureDef f;
  f.shape = FixtureDef::Shape::Round;
  f.radius = 2;
  f.categoryBits = category;
  f.maskBits = mask;
  def.fixtures = {f};
  EXPECT_TRUE(world.add_body(probe, def).ok());
  // Shared with the listener, so the set outlives whichever lets go first; two bodies of one name
  // count once.
  auto seen = std::make_shared<std::set<std::string>>();
  probe->listeners.add("collision", [seen](Event& e) {
    if (e.phase == "began" && e.other) seen->insert(e.other->name);
    return false;
  });
  world.step();
  world.step();
  world.remove_body(probe);
  probe->remove();
  return *seen;
}

}  // namespace wb
