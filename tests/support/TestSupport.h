#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include "TemporaryHome.h"

namespace quenmara::test
{
// Runs every message already waiting on the message queue (async updates, timers
// due, callAsync), then returns.
void dispatchPendingMessages();
} // namespace quenmara::test
