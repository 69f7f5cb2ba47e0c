/*
 * Stores each level call as a PublisherEvent, then raises Recorded.
 */
#include "platform/outside/RecordingPublisherSdk.h"

namespace hh {

void RecordingPublisherSdk::LevelStarted(int level) { Record({PublisherEvent::Kind::LevelStarted, level}); }
void RecordingPublisherSdk::LevelCompleted(int level) { Record({PublisherEvent::Kind::LevelCompleted, level}); }
void RecordingPublisherSdk::LevelFailed(int level) { Record({PublisherEvent::Kind::LevelFailed, level}); }

void RecordingPublisherSdk::Record(PublisherEvent e) {
  events.push_back(e);
  // Passes the parameter, not the list element, so a handler may change the list.
  Recorded(e);
}

}  // namespace hh
