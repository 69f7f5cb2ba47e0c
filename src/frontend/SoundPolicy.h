#pragma once
// When each front end's sound player plays what: the rule both players follow, whatever their
// device. Every clip is made by the program (frontend/SoundSynth.h): the effects once, at start, and
// a music track only when a source asks for it; only the track that plays is kept.
//   - A source told to play a clip that is held plays it at once.
//   - A source told to play a clip that is not held yet is silenced (a start cuts off what played)
//     and waits for the clip when the program makes it: it starts when the clip is made, if the
//     source still plays then. A clip name the program does not make plays nothing and never waits.
//   - Asking for a music track that is not held lets go of the other tracks first.
//   - The track asked for is made before the effects still to make: the player hears it first.
#include <string>

namespace hh::render {

// The music tracks' clip names start with "music_".
bool IsMusicClip(const std::string& name);
// Whether the program makes a clip of that name (the scene's own sounds).
bool MadeClip(const std::string& name);
// Whether a source told to play `name` while it is not held waits for it (see above).
inline bool WaitsForClip(const std::string& name) { return MadeClip(name); }

}  // namespace hh::render
