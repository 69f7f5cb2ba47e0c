#pragma once
// One 64-bit value for the state of a world at the end of a frame, to compare two runs frame by frame.
// Folded, in this order: every scene object in the world's object order (own shown flag, world
// position, world rotation), every collision box in the physics world's order (enabled flag), every
// navigation agent in the navigation's order (position, velocity in the crowd). Floats go in as their
// bits, with -0 taken as +0, so equal states give equal values.
//
// The hash is our own and fixed, so the value is the same on every platform and standard library:
// the state is a sequence of 64-bit words, and each word w is folded as h = Mix(h ^ w), starting from
// h = 0, where Mix is the splitmix64 step (x += 0x9e3779b97f4a7c15; x = (x ^ x >> 30) *
// 0xbf58476d1ce4e5b9; x = (x ^ x >> 27) * 0x94d049bb133111eb; x ^ x >> 31). The words:
//   per object   shown | x << 32,  y | z << 32,  rotation w | x << 32,  rotation y | z << 32
//   per box      enabled
//   per agent    x | y << 32,  z | velocity x << 32,  velocity y | z << 32
// (a flag is 0 or 1; x, y, z and w are the 32 bits of the float).
// World positions and rotations are the ones Placement reports, worked out once per object.
#include <cstdint>

namespace hh {

class World;

uint64_t StateDigest(const World& world);

}  // namespace hh
