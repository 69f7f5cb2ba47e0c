#include <gtest/gtest.h>

#include <vector>

#include "platform/core/Math.h"
#include "platform/core/Placement.h"
#include "test_support/Near.h"

using namespace hh;

TEST(Rotation, EulerAppliesZThenXThenY) {
  // Roll 90 turns +x into +y; a pitch of 90 then turns +y into +z; a yaw of 90 turns +z into +x.
  const Quat q = EulerToQuat({90, 90, 90});
  ExpectNear(q * Vec3(1, 0, 0), Vec3(1, 0, 0));
  ExpectNear(EulerToQuat({0, 90, 0}) * Vec3(0, 0, 1), Vec3(1, 0, 0));
  ExpectNear(EulerToQuat({90, 0, 0}) * Vec3(0, 0, 1), Vec3(0, -1, 0));
  ExpectNear(EulerToQuat({0, 0, 90}) * Vec3(1, 0, 0), Vec3(0, 1, 0));
}

TEST(Rotation, EulerReadsBackInRange) {
  struct Case {
    Vec3 in, out;
  } cases[] = {
      {{0, 0, 0}, {0, 0, 0}},       {{30, 45, 60}, {30, 45, 60}},   {{0, -90, 0}, {0, 270, 0}},
      {{0, 450, 0}, {0, 90, 0}},    {{-30, 10, 0}, {330, 10, 0}},   {{90, 120, 0}, {90, 120, 0}},
      {{10, 200, 350}, {10, 200, 350}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.in.x << "," << c.in.y << "," << c.in.z);
    ExpectNear(QuatToEuler(EulerToQuat(c.in)), c.out, 1e-3f);
  }
}

TEST(Rotation, LookAtKeepsWorldUpAndPointsForward) {
  Placement t(nullptr);
  t.offset = {1, 0, 1};
  t.LookAt({1, 0, 5});
  ExpectNear(t.forward(), {0, 0, 1});
  t.LookAt({3, 0, 1});
  ExpectNear(t.forward(), {1, 0, 0});
  EXPECT_NEAR(t.angles().y, 90, 1e-3);
  t.LookAt({1, 0, -3});
  EXPECT_NEAR(t.angles().y, 180, 1e-3);
  t.LookAt({1, 2, 3});  // up and ahead: pitch negative (nose up), no roll
  ExpectNear(t.up().y > 0 ? 1.0f : 0.0f, 1.0f);
  EXPECT_NEAR(t.angles().z, 0, 1e-3);
}

TEST(TransformTree, WorldAndLocalPlacement) {
  Placement parent(nullptr), child(nullptr);
  parent.offset = {10, 0, 0};
  parent.SetAngles({0, 90, 0});
  child.SetParent(&parent, false);
  child.offset = {0, 0, 1};  // one step along the parent's forward (+x in the world)
  ExpectNear(child.position(), {11, 0, 0});
  child.SetPosition({10, 5, -2});
  ExpectNear(child.position(), {10, 5, -2});
  ExpectNear(child.offset, {2, 5, 0});
  EXPECT_NEAR(child.angles().y, 90, 1e-3);
  child.SetAngles({0, 0, 0});
  EXPECT_NEAR(child.offsetAngles().y, 270, 1e-3);
}

TEST(TransformTree, ReparentingKeepsWorldPlacement) {
  Placement a(nullptr), b(nullptr), c(nullptr);
  a.offset = {1, 2, 3};
  b.offset = {-4, 0, 2};
  b.SetAngles({0, 45, 0});
  c.SetParent(&a, false);
  c.offset = {0, 1, 0};
  c.SetOffsetAngles({0, 30, 0});
  const Vec3 before = c.position();
  const Vec3 eulerBefore = c.angles();
  c.SetParent(&b, true);
  ExpectNear(c.position(), before);
  ExpectNear(c.angles(), eulerBefore, 1e-3f);
  EXPECT_EQ(c.parent(), &b);
  EXPECT_TRUE(a.children().empty());
  // Without keeping, the local values stay and the world placement follows the new parent.
  c.SetParent(&a, false);
  ExpectNear(c.position(), a.ToWorld(c.offset));
}

// World poses are kept between reads; every later change, made through a setter or straight into
// the local values, of the placement or of any parent, must show in the next read.
TEST(TransformTree, AWorldPoseReadOnceFollowsEveryLaterChange) {
  Placement root(nullptr), middle(nullptr), leaf(nullptr), other(nullptr);
  root.offset = {1, 2, 3};
  root.SetOffsetAngles({0, 30, 0});
  middle.SetParent(&root, false);
  middle.offset = {0, 1, 2};
  middle.offsetScale = {2, 2, 2};
  leaf.SetParent(&middle, false);
  leaf.offset = {0.5f, 0, -1};
  other.offset = {-3, 0, 0};
  other.SetOffsetAngles({0, -60, 10});

  struct Change {
    const char* what;
    void (*make)(Placement& root, Placement& middle, Placement& leaf, Placement& other);
  };
  const Change changes[] = {
      {"root moved in place", [](Placement& r, Placement&, Placement&, Placement&) { r.offset.x += 0.25f; }},
      {"root turned", [](Placement& r, Placement&, Placement&, Placement&) { r.SetAngles({0, 75, 5}); }},
      {"middle rescaled", [](Placement&, Placement& m, Placement&, Placement&) { m.offsetScale.z = 0.5f; }},
      {"middle rotation written", [](Placement&, Placement& m, Placement&, Placement&) {
         m.offsetRotation = EulerToQuat({20, 0, 0});
       }},
      {"leaf moved", [](Placement&, Placement&, Placement& l, Placement&) { l.SetPosition({4, 4, 4}); }},
      {"middle hung under another", [](Placement&, Placement& m, Placement&, Placement& o) { m.SetParent(&o, false); }},
      {"the new parent moved", [](Placement&, Placement&, Placement&, Placement& o) { o.offset.y = -2; }},
      {"middle hung at the root", [](Placement&, Placement& m, Placement&, Placement&) { m.SetParent(nullptr, false); }},
  };
  // The pose composed from the local values, parent by parent, as an uncached walk would.
  struct Pose {
    Vec3 position;
    Quat rotation;
    Vec3 scale;
  };
  const auto compose = [](const Placement& p) {
    std::vector<const Placement*> chain;
    for (const Placement* q = &p; q; q = q->parent()) chain.push_back(q);
    Pose w{chain.back()->offset, chain.back()->offsetRotation, chain.back()->offsetScale};
    for (auto it = chain.rbegin() + 1; it != chain.rend(); ++it) {
      const Placement& q = **it;
      const Vec3 step = w.rotation * (q.offset * w.scale);
      w = {w.position + step, glm::normalize(w.rotation * q.offsetRotation), w.scale * q.offsetScale};
    }
    return w;
  };
  for (const Change& c : changes) {
    // Read everything first so each pose is held, then change. The reads in read-only scopes (one
    // inside another) hold them too, and a scope must not outlive itself.
    for (const Placement* p : {&root, &middle, &leaf, &other}) (void)p->position();
    {
      const Placement::ReadOnlyScope outer;
      {
        const Placement::ReadOnlyScope inner;
        for (const Placement* p : {&leaf, &middle, &root, &other}) (void)p->position();
      }
      for (const Placement* p : {&root, &middle, &leaf, &other}) (void)p->rotation();
    }
    c.make(root, middle, leaf, other);
    for (const Placement* p : {&root, &middle, &leaf, &other}) {
      const Pose want = compose(*p);
      EXPECT_EQ(p->position(), want.position) << c.what;
      EXPECT_EQ(p->rotation(), want.rotation) << c.what;
      EXPECT_EQ(p->worldScale(), want.scale) << c.what;
    }
  }
}
