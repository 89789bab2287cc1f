// The built LV2 as lilv-based hosts (Ardour, jalv, Carla) drive it, through its atom
// ports: what the plug-in tells the host of its parameter values. A host learns them
// only from the patch:Set messages the plug-in sends; one that asks sends a patch:Get.
// The plug-in has to tell every value after it is instantiated, after a state is
// restored and whenever it is asked, and every value a FATE roll writes.
//
// No JUCE in this program: JUCE's hosting carries its own copy of lilv.

#include <chrono>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include <lilv/lilv.h>
#include <lv2/atom/forge.h>
#include <lv2/atom/util.h>
#include <lv2/buf-size/buf-size.h>
#include <lv2/options/options.h>
#include <lv2/patch/patch.h>
#include <lv2/state/state.h>
#include <lv2/urid/urid.h>

#include <gtest/gtest.h>

namespace
{
// What the host maps URIs to, shared by every instance as in a real host.
class UriMap
{
public:
    LV2_URID map (const char* uri)
    {
        const auto [it, added] = ids.emplace (uri, static_cast<LV2_URID> (uris.size() + 1));
        if (added)
            uris.push_back (uri);
        return it->second;
    }

    const char* unmap (LV2_URID id) const { return id > 0 && id <= uris.size() ? uris[id - 1].c_str() : nullptr; }

    LV2_URID_Map mapFeature { this, [] (LV2_URID_Map_Handle h, const char* uri) { return static_cast<UriMap*> (h)->map (uri); } };
    LV2_URID_Unmap unmapFeature { this, [] (LV2_URID_Unmap_Handle h, LV2_URID id) { return static_cast<UriMap*> (h)->unmap (id); } };

private:
    std::map<std::string, LV2_URID> ids;
    std::vector<std::string> uris;
};

UriMap uriMap;

constexpr double sampleRate = 48000.0;
constexpr int32_t blockSize = 256;
constexpr size_t atomBufferBytes = 1 << 16;

// The bundle as lilv reads it, once for the whole program.
struct Bundle
{
    Bundle()
    {
        auto* bundleUri = lilv_new_file_uri (world, nullptr, QUENMARA_LV2_BUNDLE "/");
        lilv_world_load_bundle (world, bundleUri);
        lilv_node_free (bundleUri);

        auto* pluginUri = lilv_new_uri (world, QUENMARA_LV2_URI);
        plugin = lilv_plugins_get_by_uri (lilv_world_get_all_plugins (world), pluginUri);

        // The parameters a host may set, with the defaults it would show before it hears
        // from the plug-in.
        auto* writable = lilv_new_uri (world, LV2_PATCH__writable);
        auto* defaultValue = lilv_new_uri (world, LV2_CORE__default);
        auto* properties = lilv_plugin_get_value (plugin, writable); // loads the plug-in's data too
        LILV_FOREACH (nodes, i, properties)
        {
            const auto* property = lilv_nodes_get (properties, i);
            auto* value = lilv_world_get (world, property, defaultValue, nullptr);
            defaults[lilv_node_as_uri (property)] = value != nullptr ? lilv_node_as_float (value) : NAN;
            lilv_node_free (value);
        }
        lilv_nodes_free (properties);
        lilv_node_free (defaultValue);
        lilv_node_free (writable);
        lilv_node_free (pluginUri);
    }

    ~Bundle() { lilv_world_free (world); }

    std::string parameterUri (const char* id) const { return std::string (QUENMARA_LV2_URI) + ":" + id; }

    LilvWorld* world = lilv_world_new();
    const LilvPlugin* plugin = nullptr;
    std::map<std::string, float> defaults;
};

Bundle& bundle()
{
    static Bundle shared;
    return shared;
}

// What one run's output held: the value of each parameter the plug-in announced.
using Announced = std::map<std::string, float>;

// One instance with its ports connected, run a block at a time with the host's messages.
class Instance
{
public:
    Instance()
    {
        const LV2_Feature mapFeature { LV2_URID__map, &uriMap.mapFeature };
        const LV2_Feature unmapFeature { LV2_URID__unmap, &uriMap.unmapFeature };
        const LV2_Options_Option options[] {
            { LV2_OPTIONS_INSTANCE, 0, uriMap.map (LV2_BUF_SIZE__minBlockLength), sizeof (int32_t), uriMap.map (LV2_ATOM__Int), &minBlock },
            { LV2_OPTIONS_INSTANCE, 0, uriMap.map (LV2_BUF_SIZE__maxBlockLength), sizeof (int32_t), uriMap.map (LV2_ATOM__Int), &blockSize },
            { LV2_OPTIONS_INSTANCE, 0, 0, 0, 0, nullptr },
        };
        const LV2_Feature optionsFeature { LV2_OPTIONS__options, const_cast<LV2_Options_Option*> (options) };
        const LV2_Feature boundedBlocks { LV2_BUF_SIZE__boundedBlockLength, nullptr };
        const LV2_Feature* features[] { &mapFeature, &unmapFeature, &optionsFeature, &boundedBlocks, nullptr };

        instance = lilv_plugin_instantiate (bundle().plugin, sampleRate, features);
        if (instance == nullptr)
            return;

        auto* world = bundle().world;
        auto* audioPort = lilv_new_uri (world, LV2_CORE__AudioPort);
        auto* atomPort = lilv_new_uri (world, LV2_ATOM__AtomPort);
        auto* inputPort = lilv_new_uri (world, LV2_CORE__InputPort);
        // Control ports (enabled, free-wheeling, latency) at their defaults.
        const auto numPorts = lilv_plugin_get_num_ports (bundle().plugin);
        controls.resize (numPorts, 0.0f);
        lilv_plugin_get_port_ranges_float (bundle().plugin, nullptr, nullptr, controls.data());
        audio.reserve (numPorts);
        for (uint32_t index = 0; index < numPorts; ++index)
        {
            const auto* port = lilv_plugin_get_port_by_index (bundle().plugin, index);
            void* data = &controls[index];
            if (lilv_port_is_a (bundle().plugin, port, audioPort))
                data = audio.emplace_back (static_cast<size_t> (blockSize), 0.0f).data();
            else if (lilv_port_is_a (bundle().plugin, port, atomPort))
                data = lilv_port_is_a (bundle().plugin, port, inputPort) ? static_cast<void*> (input.data())
                                                                         : static_cast<void*> (output.data());
            else if (std::isnan (controls[index]))
                controls[index] = 0.0f;
            lilv_instance_connect_port (instance, index, data);
        }
        lilv_node_free (inputPort);
        lilv_node_free (atomPort);
        lilv_node_free (audioPort);

        lilv_instance_activate (instance);
    }

    ~Instance()
    {
        if (instance != nullptr)
        {
            lilv_instance_deactivate (instance);
            lilv_instance_free (instance);
        }
    }

    bool isValid() const { return instance != nullptr; }

    // Runs one block with the given messages on the input and returns what the plug-in
    // announced on its output.
    Announced run (const std::vector<std::pair<std::string, float>>& sets = {}, bool get = false)
    {
        LV2_Atom_Forge forge;
        lv2_atom_forge_init (&forge, &uriMap.mapFeature);
        lv2_atom_forge_set_buffer (&forge, reinterpret_cast<uint8_t*> (input.data()), atomBufferBytes);
        LV2_Atom_Forge_Frame sequence;
        lv2_atom_forge_sequence_head (&forge, &sequence, 0);
        for (const auto& [uri, value] : sets)
        {
            LV2_Atom_Forge_Frame object;
            lv2_atom_forge_frame_time (&forge, 0);
            lv2_atom_forge_object (&forge, &object, 0, uriMap.map (LV2_PATCH__Set));
            lv2_atom_forge_key (&forge, uriMap.map (LV2_PATCH__property));
            lv2_atom_forge_urid (&forge, uriMap.map (uri.c_str()));
            lv2_atom_forge_key (&forge, uriMap.map (LV2_PATCH__value));
            lv2_atom_forge_float (&forge, value);
            lv2_atom_forge_pop (&forge, &object);
        }
        if (get)
        {
            LV2_Atom_Forge_Frame object;
            lv2_atom_forge_frame_time (&forge, 0);
            lv2_atom_forge_object (&forge, &object, 0, uriMap.map (LV2_PATCH__Get));
            lv2_atom_forge_pop (&forge, &object);
        }
        lv2_atom_forge_pop (&forge, &sequence);

        // The host hands over an empty buffer and says how much room it has.
        auto* out = reinterpret_cast<LV2_Atom_Sequence*> (output.data());
        out->atom.type = uriMap.map (LV2_ATOM__Chunk);
        out->atom.size = static_cast<uint32_t> (atomBufferBytes - sizeof (LV2_Atom));

        lilv_instance_run (instance, static_cast<uint32_t> (blockSize));

        Announced announced;
        if (out->atom.type != uriMap.map (LV2_ATOM__Sequence))
            return announced;

        LV2_ATOM_SEQUENCE_FOREACH (out, event)
        {
            if (event->body.type != uriMap.map (LV2_ATOM__Object))
                continue;
            const auto* object = reinterpret_cast<const LV2_Atom_Object*> (&event->body);
            if (object->body.otype != uriMap.map (LV2_PATCH__Set))
                continue;
            const LV2_Atom* property = nullptr;
            const LV2_Atom* value = nullptr;
            lv2_atom_object_get (object, uriMap.map (LV2_PATCH__property), &property, uriMap.map (LV2_PATCH__value), &value, 0);
            if (property != nullptr && value != nullptr && property->type == uriMap.map (LV2_ATOM__URID)
                && value->type == uriMap.map (LV2_ATOM__Float))
                announced[uriMap.unmap (reinterpret_cast<const LV2_Atom_URID*> (property)->body)]
                    = reinterpret_cast<const LV2_Atom_Float*> (value)->body;
        }
        return announced;
    }

    // The state a host saves for its session, and its restore.
    std::unique_ptr<LilvState, void (*) (LilvState*)> save() const
    {
        return { lilv_state_new_from_instance (bundle().plugin, instance, &uriMap.mapFeature, nullptr, nullptr, nullptr,
                                               nullptr, nullptr, nullptr, LV2_STATE_IS_POD | LV2_STATE_IS_PORTABLE, nullptr),
                 lilv_state_free };
    }

    void restore (const LilvState& state) { lilv_state_restore (&state, instance, nullptr, nullptr, 0, nullptr); }

private:
    static constexpr int32_t minBlock = 1;

    LilvInstance* instance = nullptr;
    std::vector<float> controls;
    std::vector<std::vector<float>> audio;
    // Atom buffers must be 64-bit aligned.
    std::vector<uint64_t> input = std::vector<uint64_t> (atomBufferBytes / sizeof (uint64_t));
    std::vector<uint64_t> output = std::vector<uint64_t> (atomBufferBytes / sizeof (uint64_t));
};

std::string id (const std::string& parameterUri) { return parameterUri.substr (parameterUri.rfind (':') + 1); }

// The value announced for a parameter; not a number when there was none.
float valueOf (const Announced& announced, const char* parameterId)
{
    const auto found = announced.find (bundle().parameterUri (parameterId));
    return found != announced.end() ? found->second : NAN;
}

// Every parameter the host may set, each announced once.
void expectEveryParameter (const Announced& announced)
{
    EXPECT_EQ (bundle().defaults.size(), 22u);
    for (const auto& [uri, defaultValue] : bundle().defaults)
        EXPECT_EQ (announced.count (uri), 1u) << id (uri) << " was not announced";
}
} // namespace

TEST (Lv2HostMessages, TheFirstRunAnnouncesEveryValue)
{
    Instance plugin;
    ASSERT_TRUE (plugin.isValid());
    const auto announced = plugin.run();
    expectEveryParameter (announced);
    for (const auto& [uri, defaultValue] : bundle().defaults)
        if (const auto found = announced.find (uri); found != announced.end())
            EXPECT_FLOAT_EQ (found->second, defaultValue) << id (uri);

    EXPECT_TRUE (plugin.run().empty()) << "nothing changed since";
}

TEST (Lv2HostMessages, APatchGetIsAnsweredWithEveryValueAsItIsNow)
{
    Instance plugin;
    ASSERT_TRUE (plugin.isValid());
    plugin.run();
    plugin.run ({ { bundle().parameterUri ("mix"), 0.8f }, { bundle().parameterUri ("mode"), 1.0f } });

    const auto answer = plugin.run ({}, true);
    expectEveryParameter (answer);
    EXPECT_FLOAT_EQ (valueOf (answer, "mix"), 0.8f);
    EXPECT_FLOAT_EQ (valueOf (answer, "mode"), 1.0f);
}

TEST (Lv2HostMessages, ARestoredStateIsAnnouncedInFull)
{
    Instance saving;
    ASSERT_TRUE (saving.isValid());
    saving.run();
    saving.run ({ { bundle().parameterUri ("mix"), 0.6f }, { bundle().parameterUri ("sync"), 0.0f },
                  { bundle().parameterUri ("timeL"), 730.0f } });
    const auto expected = saving.run ({}, true);
    const auto state = saving.save();
    ASSERT_NE (state, nullptr);

    // Values the host had sent this instance, some as in the state and some not.
    Instance restoring;
    ASSERT_TRUE (restoring.isValid());
    restoring.run();
    restoring.run ({ { bundle().parameterUri ("mix"), 0.6f }, { bundle().parameterUri ("feedback"), 0.9f } });

    restoring.restore (*state);
    const auto announced = restoring.run();
    expectEveryParameter (announced);
    EXPECT_EQ (announced, expected);
}

TEST (Lv2HostMessages, EveryValueAFateRollWritesIsAnnounced)
{
    Instance plugin;
    ASSERT_TRUE (plugin.isValid());
    plugin.run();
    plugin.run ({ { bundle().parameterUri ("chaos"), 1.0f }, { bundle().parameterUri ("mode"), 1.0f } });

    // The roll happens on the plug-in's own message thread, soon after the host's FATE
    // arrives; the blocks that follow carry what it wrote (FATE too, as the roll writes it).
    Announced announced;
    plugin.run ({ { bundle().parameterUri ("fate"), 1234.0f } });
    const char* rolled[] { "fate", "divisionL", "divisionR", "timeL", "timeR", "feedback", "width", "highPass",
                           "lowPass", "pingPong", "bbdAge", "bbdDrive", "bbdNoise", "bbdMod", "bbdTone" };
    const auto allAnnounced = [&]
    {
        for (const auto* rolledId : rolled)
            if (announced.count (bundle().parameterUri (rolledId)) == 0)
                return false;
        return true;
    };
    for (int block = 0; block < 2000 && ! allAnnounced(); ++block)
    {
        for (const auto& change : plugin.run())
            announced[change.first] = change.second;
        std::this_thread::sleep_for (std::chrono::milliseconds (2));
    }

    for (const auto* rolledId : rolled)
        EXPECT_EQ (announced.count (bundle().parameterUri (rolledId)), 1u) << rolledId;
    EXPECT_FLOAT_EQ (valueOf (plugin.run ({}, true), "fate"), 1234.0f);
}

int main (int argc, char** argv)
{
    // The plug-in reads and writes its data folder under HOME: keep it off the real one.
    auto pattern = (std::filesystem::temp_directory_path() / "quenmara-lv2-home-XXXXXX").string();
    if (::mkdtemp (pattern.data()) == nullptr)
        return 1;
    const std::filesystem::path home (pattern);
    std::filesystem::create_directories (home / "Documents");
    ::setenv ("HOME", home.c_str(), 1);
    ::setenv ("XDG_CONFIG_HOME", (home / ".config").c_str(), 1);
    ::setenv ("XDG_DATA_HOME", (home / ".local/share").c_str(), 1);
    ::setenv ("XDG_CACHE_HOME", (home / ".cache").c_str(), 1);
    ::setenv ("XDG_STATE_HOME", (home / ".local/state").c_str(), 1);
    ::setenv ("XDG_DOCUMENTS_DIR", (home / "Documents").c_str(), 1);

    ::testing::InitGoogleTest (&argc, argv);
    const auto result = RUN_ALL_TESTS();

    std::error_code ignored;
    std::filesystem::remove_all (home, ignored);
    return result;
}
