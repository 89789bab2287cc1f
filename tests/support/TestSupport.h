#pragma once

#include <functional>

#include <juce_audio_processors/juce_audio_processors.h>

#include "TemporaryHome.h"

namespace quenmara::test
{
// Runs every message already waiting on the message queue (async updates, timers
// due, callAsync), then returns.
void dispatchPendingMessages();

// Delivers messages as they come due (timers included) until `condition` holds or
// `timeoutMs` has passed; returns whether the condition came true.
bool dispatchMessagesUntil (const std::function<bool()>& condition, int timeoutMs);
} // namespace quenmara::test
