# Writes corrected copies of the two JUCE 7.0.5 plug-in wrapper files that the VST3 and
# LV2 builds compile in place of JUCE's own (CMakeLists.txt says where each is put in):
#
#   cmake -D WRAPPER=VST3|LV2 -D JUCE_MODULES=<JUCE's modules folder> -D OUTPUT=<file> -P CorrectJuceWrappers.cmake
#
# The copies are JUCE's files with the edits below and nothing else (CMake reads JUCE's
# CRLF line ends as plain ones), made at build time from the JUCE the build uses, so
# they never drift from it unnoticed.
#
# VST3: juce_audio_processors/format_types/juce_VST3Common.h
# - setUpInputChannels copies each input bus's channel mapping, which holds a std::vector,
#   on every process call: an allocation and a free on the audio thread, outside the
#   plug-in's processBlock. The mapping is read through a reference instead.
#
# LV2: juce_audio_plugin_client/LV2/juce_LV2_Client.cpp
# - The wrapper tells the host a parameter's value (a patch:Set on its output) only when
#   the value changes while it runs. A host that asks with patch:Get (Ardour does, when
#   it adds the plug-in) gets no answer, and one that comes up with its own idea of the
#   values keeps it. The wrapper now announces every value, as if each had just changed,
#   after it is instantiated, after a state or program is restored, and when a host
#   sends a patch:Get for the plug-in.
# - A value the host sets is not echoed back, which the wrapper arranges with a plain
#   flag raised on the audio thread while it applies the value; a change the plug-in
#   makes on its message thread at that moment (a FATE roll) was dropped with the echo,
#   and the flag was a data race. The flag now names the thread that raised it.

cmake_minimum_required(VERSION 3.22)

include(${CMAKE_CURRENT_LIST_DIR}/TextCorrection.cmake)
set(CORRECTION_SUBJECT "Cannot correct JUCE's ${WRAPPER} wrapper")

if(NOT JUCE_MODULES OR NOT IS_DIRECTORY "${JUCE_MODULES}" OR NOT OUTPUT)
    message(FATAL_ERROR "Pass -D WRAPPER=VST3|LV2 -D JUCE_MODULES=<folder> -D OUTPUT=<file>")
endif()

if(WRAPPER STREQUAL "VST3")
    file(READ "${JUCE_MODULES}/juce_audio_processors/format_types/juce_VST3Common.h" text)

    replace_once(text
        "            const auto mapping = map[busIndex];\n"
        "            const auto& mapping = map[busIndex];\n"
        "the input bus mapping copied on every process call")

elseif(WRAPPER STREQUAL "LV2")
    file(READ "${JUCE_MODULES}/juce_audio_plugin_client/LV2/juce_LV2_Client.cpp" text)

    # --- the host's own writes, told apart by thread ------------------------------------
    replace_once(text [==[
            if (scaledValue != param->getValue())
            {
                ScopedValueSetter<bool> scope (ignoreCallbacks, true);
                param->setValueNotifyingHost (scaledValue);
            }
]==] [==[
            if (scaledValue != param->getValue())
            {
                hostWriter.store (Thread::getCurrentThreadId());
                param->setValueNotifyingHost (scaledValue);
                hostWriter.store (nullptr);
            }
]==] "the host's write of a parameter")
    replace_each(text
        "        if (! ignoreCallbacks)\n"
        "        if (! isHostWritingOnThisThread())\n"
        3 "the listener callbacks that skip the host's own writes")
    replace_once(text
        "    bool ignoreCallbacks = false;\n"
        [==[
    bool isHostWritingOnThisThread() const noexcept
    {
        const auto writer = hostWriter.load();
        return writer != nullptr && writer == Thread::getCurrentThreadId();
    }

    std::atomic<Thread::ThreadID> hostWriter { nullptr };
]==] "the flag that marks the host's own writes")

    # --- every value, announced as if each had just changed --------------------------------
    replace_once(text [==[
private:
    void audioProcessorParameterChanged (AudioProcessor*, int parameterIndex, float value) override
]==] [==[
    // The next run tells the host every value. Lock-free, so the audio thread may ask.
    void announceAll()
    {
        for (size_t index = 0; index < indexToUridMap.size(); ++index)
            stateCache.setValueAndBits (index, legacyParameters.getParamForIndex ((int) index)->getValue(), newClientValue);
    }

private:
    void audioProcessorParameterChanged (AudioProcessor*, int parameterIndex, float value) override
]==] "the parameter storage's private part")

    # --- when: after instantiation, on a host's patch:Get, after restores -------------------
    replace_once(text [==[
        processor->setPlayHead (&playHead);
        prepare (sampleRate, (int) maxBlockSize);
    }
]==] [==[
        processor->setPlayHead (&playHead);
        prepare (sampleRate, (int) maxBlockSize);
        parameters.announceAll();
    }
]==] "the instance's constructor")
    replace_once(text [==[
            patchSetHelper.processPatchSet (event, Callback { *this });

            playHead.readNewInfo (event);
]==] [==[
            patchSetHelper.processPatchSet (event, Callback { *this });

            if (isPatchGetForThisPlugin (event))
                parameters.announceAll();

            playHead.readNewInfo (event);
]==] "the input events of a run")
    replace_once(text
        "            processor->setCurrentProgram (programIndex);\n"
        "            processor->setCurrentProgram (programIndex);\n            parameters.announceAll();\n"
        "the restore of a program")
    replace_once(text
        "        processor->setStateInformation (block.getData(), (int) block.getSize());\n"
        "        processor->setStateInformation (block.getData(), (int) block.getSize());\n        parameters.announceAll();\n"
        "the restore of a state")
    replace_once(text [==[
    void deactivate() {}
]==] [==[
    void deactivate() {}

    // patch:Get with no subject asks about the plug-in itself; a property named in it is
    // answered along with all the others.
    bool isPatchGetForThisPlugin (const LV2_Atom_Event* event) const noexcept
    {
        if (event->body.type != mLV2_ATOM__Object && event->body.type != mLV2_ATOM__Blank)
            return false;

        const auto* object = reinterpret_cast<const LV2_Atom_Object*> (&event->body);

        if (object->body.otype != mLV2_PATCH__Get)
            return false;

        const LV2_Atom* subject = nullptr;
        LV2_Atom_Object_Query query[] { { mLV2_PATCH__subject, &subject }, LV2_ATOM_OBJECT_QUERY_END };
        lv2_atom_object_query (object, query);

        return patchSetHelper.isPlugin (subject);
    }
]==] "the instance's deactivate")
    replace_once(text
        "    X (LV2_PATCH__Set)\n    X (LV2_STATE__StateChanged)\n"
        "    X (LV2_PATCH__Set)\n    X (LV2_STATE__StateChanged)\n    X (LV2_ATOM__Blank)\n    X (LV2_ATOM__Object)\n    X (LV2_PATCH__Get)\n    X (LV2_PATCH__subject)\n"
        "the instance's URIDs")

else()
    message(FATAL_ERROR "WRAPPER must be VST3 or LV2, not '${WRAPPER}'")
endif()

get_filename_component(outputFolder "${OUTPUT}" DIRECTORY)
file(MAKE_DIRECTORY "${outputFolder}")
write_atomically("${OUTPUT}" "${text}")
