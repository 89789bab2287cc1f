#pragma once

namespace quenmara::render
{
// Frames the tool hands the delay engine at a time, as a host hands the plug-in a block.
// Free of includes, so that the hosting test can feed the built plug-in the same blocks.
inline constexpr int renderBlockFrames = 1024;
} // namespace quenmara::render
