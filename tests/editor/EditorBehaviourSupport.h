#pragma once

#include <utility>
#include <vector>

#include "DesktopStandIn.h"
#include "EditorTestSupport.h"

namespace quenmara::test
{
inline void tick (QuenmaraAudioProcessorEditor& editor, int ticks = 1)
{
    for (int i = 0; i < ticks; ++i)
        editor.timerCallback();
}

// A click as the user makes it: delivered as a message, like a real one.
inline void click (juce::Button& button)
{
    button.triggerClick();
    dispatchPendingMessages();
}

inline void rightClick (juce::Component& c)
{
    c.mouseDown (mouseEventFor (c, rightButton, false));
    c.mouseUp (mouseEventFor (c, rightButton, false));
}

inline void leftClick (juce::Component& c)
{
    c.mouseDown (mouseEventFor (c, leftButton, false));
    c.mouseUp (mouseEventFor (c, leftButton, false));
}

// A deck file's text: one card per (id, text).
inline juce::String deckText (const std::vector<std::pair<juce::String, juce::String>>& cards, const char* lineEnd = "\n")
{
    juce::StringArray lines;
    for (const auto& [id, text] : cards)
        lines.add ("    { \"id\": " + juce::JSON::toString (id) + ", \"text\": " + juce::JSON::toString (text) + " }");
    return juce::String ("{") + lineEnd + "  \"ideas\": [" + lineEnd + lines.joinIntoString (juce::String (",") + lineEnd)
           + lineEnd + "  ]" + lineEnd + "}" + lineEnd;
}

// Writes a file as another program would save over it. Its time moves on by whole
// seconds, so the change shows whatever the file system's clock resolution.
inline void saveOver (const juce::File& file, const juce::String& text)
{
    const auto before = file.getLastModificationTime();
    ASSERT_TRUE (file.getParentDirectory().createDirectory());
    ASSERT_TRUE (file.replaceWithText (text, false, false, nullptr));
    ASSERT_TRUE (file.setLastModificationTime (juce::jmax (before, juce::Time::getCurrentTime()) + juce::RelativeTime::seconds (2)));
}

struct MenuEntry
{
    int id;
    juce::String text;
    bool header = false, separator = false, enabled = true, ticked = false;

    bool operator== (const MenuEntry&) const = default;
};

inline std::ostream& operator<< (std::ostream& os, const MenuEntry& e)
{
    return os << "{" << e.id << " \"" << e.text << "\"" << (e.header ? " header" : "") << (e.separator ? " separator" : "")
              << (e.enabled ? "" : " disabled") << (e.ticked ? " ticked" : "") << "}";
}

inline std::vector<MenuEntry> entriesOf (const juce::PopupMenu& menu)
{
    std::vector<MenuEntry> entries;
    for (juce::PopupMenu::MenuItemIterator it (menu); it.next();)
    {
        const auto& item = it.getItem();
        entries.push_back ({ item.itemID, item.text, item.isSectionHeader, item.isSeparator, item.isEnabled, item.isTicked });
    }
    return entries;
}

inline MenuEntry item (int id, const char* text) { return { id, text }; }
inline MenuEntry header (const char* text) { return { 0, text, true }; }
inline MenuEntry separator() { return { 0, {}, false, true }; }

// An open popup menu's window: a child of `parent`, or a window of its own on the
// desktop when no parent is given.
inline juce::Component* findMenuWindow (juce::Component* parent = nullptr)
{
    if (parent != nullptr)
    {
        for (auto* child : parent->getChildren())
            if (child->getName() == "menu" && child->isVisible())
                return child;
        return nullptr;
    }

    auto& desktop = juce::Desktop::getInstance();
    for (int i = desktop.getNumComponents(); --i >= 0;)
        if (auto* c = desktop.getComponent (i); c->getName() == "menu" && c->isVisible())
            return c;
    return nullptr;
}

// Every preset file's name and bytes: what no dialog answered after the editor went
// may change.
inline juce::StringPairArray presetFilesOnDisk()
{
    juce::StringPairArray files;
    for (const auto& f : QuenmaraAudioProcessor::getUserPresetDirectory().findChildFiles (juce::File::findFiles, false))
        files.set (f.getFileName(), f.loadFileAsString());
    return files;
}
} // namespace quenmara::test
