#pragma once

// The preset selector's item ids. INIT and the folder item keep fixed ids; the presets
// count up from firstPresetId in list order and step over the folder item's id, so the
// ids stay apart however many presets there are.
namespace quenmara::presetitems
{
inline constexpr int initId = 1;
inline constexpr int firstPresetId = 2;
inline constexpr int showFolderId = 9000;

constexpr int idOfPreset (int index) noexcept
{
    const auto id = firstPresetId + index;
    return id < showFolderId ? id : id + 1;
}

// The list index an item id stands for, or -1 for an id that is no preset's.
constexpr int presetIndexOf (int itemId) noexcept
{
    if (itemId < firstPresetId || itemId == showFolderId)
        return -1;
    return itemId < showFolderId ? itemId - firstPresetId : itemId - firstPresetId - 1;
}
} // namespace quenmara::presetitems
