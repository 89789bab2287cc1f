# Mends the Turtle description that JUCE 7.0.5 generates into the LV2 bundle. It runs as
# a post-build step right after JUCE's own, which loads the freshly linked plug-in and
# rewrites manifest.ttl, dsp.ttl and ui.ttl from scratch:
#
#   cmake -D BUNDLE_DIR=<path to Quenmara.lv2> -P CorrectLv2Description.cmake
#
# What JUCE 7.0.5 gets wrong, and what this does about it:
# - Scale points of discrete parameters carry normalised values (0, 1/14, ...) while the
#   parameter's range is in host units (0..14), so hosts label and snap the wrong items.
#   Each point is moved to the host value it stands for, computed from the range that
#   JUCE declares for the same parameter.
# - The plug-in's class is always plain lv2:Plugin, and it is not declared a doap:Project,
#   which doap:maintainer and doap:release require. Both are added.
# - Every program becomes a preset, even one without a name; hosts list such a preset
#   as a blank entry, and its state key is a property nobody defines. Unnamed ones go.
# - The maintainer's e-mail is written as <>, which resolves to dsp.ttl itself, and the
#   description is the product name again.
# - ui.ttl lists ui:noUserResize (a feature) as extension data and opts:interface
#   (extension data) as a feature. Neither changes what the UI does; both entries go.
#
# Every edit matches the exact text JUCE writes. When that text changes (a new JUCE, a
# new kind of parameter), the build stops here with a message rather than shipping a
# description that is half corrected.
#
# What hosts show about Quenmara that juce_add_plugin has no way to say. This file is
# the one place for it; editing it relinks the bundle, so the change reaches the build.
set(LV2_CLASS "lv2:DelayPlugin")
set(MAINTAINER_EMAIL "support@corvanthe.audio")
set(DESCRIPTION "A stereo delay with free or tempo-synced times, ping-pong feedback, filtering and a bucket-brigade character, rolled by FATE and CHAOS and joined to a deck of creative-prompt cards.")

cmake_minimum_required(VERSION 3.22)

include(${CMAKE_CURRENT_LIST_DIR}/TextCorrection.cmake)
set(CORRECTION_SUBJECT "Cannot correct the LV2 description in ${BUNDLE_DIR}")

function(count_matches out regex text)
    # Only for patterns whose matches hold no semicolon or bracket, so that the list
    # length is the count.
    string(REGEX MATCHALL "${regex}" matches "${text}")
    list(LENGTH matches count)
    set(${out} ${count} PARENT_SCOPE)
endfunction()

# "0.0714286" -> 71428 (millionths, truncated); fails on anything but a plain decimal in 0..1.
function(to_millionths out text what)
    if(NOT text MATCHES "^([01])(\\.([0-9]+))?$")
        fail("${what}: expected a normalised value, found '${text}'")
    endif()
    set(whole ${CMAKE_MATCH_1})
    string(SUBSTRING "${CMAKE_MATCH_3}000000" 0 6 fraction)
    string(REGEX REPLACE "^0+" "" fraction "${fraction}")
    if(fraction STREQUAL "")
        set(fraction 0)
    endif()
    math(EXPR result "${whole} * 1000000 + ${fraction}")
    set(${out} ${result} PARENT_SCOPE)
endfunction()

# One parameter's block of dsp.ttl, from "plug:<id>" to its closing " .".
function(correct_scale_points var)
    set(block "${${var}}")
    if(NOT block MATCHES "^plug:([A-Za-z0-9_]+)\n")
        fail("a block with scale points does not start with its parameter")
    endif()
    set(id ${CMAKE_MATCH_1})
    if(NOT block MATCHES "\n\tlv2:minimum (-?[0-9]+) ;\n\tlv2:maximum (-?[0-9]+)[\t ]*;\n")
        fail("${id}: no whole-number range before its scale points")
    endif()
    set(minimum ${CMAKE_MATCH_1})
    set(maximum ${CMAKE_MATCH_2})

    count_matches(points "\t\trdf:value [^ \n]+" "${block}")
    count_matches(labels "\t\trdfs:label \"" "${block}")
    if(points LESS 2 OR NOT points EQUAL labels)
        fail("${id}: ${points} scale point values for ${labels} labels")
    endif()

    math(EXPR last "${points} - 1")
    math(EXPR span "${maximum} - ${minimum}")
    set(corrected "")
    set(rest "${block}")
    foreach(index RANGE 0 ${last})
        string(FIND "${rest}" "\t\trdf:value " at)
        string(SUBSTRING "${rest}" 0 ${at} before)
        math(EXPR valueStart "${at} + 12")
        string(SUBSTRING "${rest}" ${valueStart} -1 rest)
        string(FIND "${rest}" " ;\n" valueEnd)
        string(SUBSTRING "${rest}" 0 ${valueEnd} written)
        string(SUBSTRING "${rest}" ${valueEnd} -1 rest)

        # JUCE puts point i of n at i / (n - 1); anything else means it has changed.
        to_millionths(found "${written}" "${id} point ${index}")
        math(EXPR expected "${index} * 1000000 / ${last}")
        math(EXPR off "${found} - ${expected}")
        if(off LESS -2 OR off GREATER 2)
            fail("${id} point ${index} is ${written}, not ${index}/${last} as JUCE 7.0.5 writes it")
        endif()

        math(EXPR scaled "${index} * ${span}")
        math(EXPR remainder "${scaled} % ${last}")
        if(NOT remainder EQUAL 0)
            fail("${id} point ${index} falls between whole numbers of its range ${minimum}..${maximum}")
        endif()
        math(EXPR value "${minimum} + ${scaled} / ${last}")
        string(APPEND corrected "${before}\t\trdf:value ${value}")
    endforeach()
    string(APPEND corrected "${rest}")
    set(${var} "${corrected}" PARENT_SCOPE)
endfunction()

if(NOT BUNDLE_DIR OR NOT IS_DIRECTORY "${BUNDLE_DIR}")
    message(FATAL_ERROR "Pass the LV2 bundle folder as -D BUNDLE_DIR=...")
endif()
foreach(text IN ITEMS "${DESCRIPTION}" "${MAINTAINER_EMAIL}")
    if(text MATCHES "[\"\\\\\n<>]")
        fail("quotes, backslashes, angle brackets and line breaks cannot go into the Turtle as written: ${text}")
    endif()
endforeach()

# --- manifest.ttl: unnamed presets ------------------------------------------------------
file(READ "${BUNDLE_DIR}/manifest.ttl" manifest)
count_matches(presetsBefore "\ta pset:Preset " "${manifest}")
string(REGEX REPLACE
    "<[^<>\n]+>\n\ta pset:Preset ;\n\tlv2:appliesTo <[^<>\n]+> ;\n\trdfs:label \"\" ;\n\tstate:state \\[ <[^<>\n]+> \"[0-9]+\"\\^\\^xsd:int ; \\] \\.\n\n?"
    "" manifest "${manifest}")
string(FIND "${manifest}" "rdfs:label \"\"" blankLabel)
if(NOT blankLabel EQUAL -1)
    fail("manifest.ttl still has an unnamed entry after removing JUCE's unnamed presets")
endif()
string(FIND "${manifest}" "\n\ta lv2:Plugin ;\n" pluginEntry)
if(pluginEntry EQUAL -1)
    fail("manifest.ttl does not declare the plug-in")
endif()
count_matches(presetsAfter "\ta pset:Preset " "${manifest}")
math(EXPR presetsRemoved "${presetsBefore} - ${presetsAfter}")

# --- dsp.ttl: scale points, class, maintainer, description -----------------------------
file(READ "${BUNDLE_DIR}/dsp.ttl" dsp)
count_matches(scalePointLists "\tlv2:scalePoint " "${dsp}")
set(corrected "")
set(rest "${dsp}")
set(enumerated 0)
while(NOT rest STREQUAL "")
    string(FIND "${rest}" "\n\n" blockEnd)
    if(blockEnd EQUAL -1)
        set(block "${rest}")
        set(rest "")
    else()
        math(EXPR blockEnd "${blockEnd} + 2")
        string(SUBSTRING "${rest}" 0 ${blockEnd} block)
        string(SUBSTRING "${rest}" ${blockEnd} -1 rest)
    endif()
    string(FIND "${block}" "\tlv2:scalePoint [" hasScalePoints)
    if(NOT hasScalePoints EQUAL -1)
        correct_scale_points(block)
        math(EXPR enumerated "${enumerated} + 1")
    endif()
    string(APPEND corrected "${block}")
endwhile()
if(NOT enumerated EQUAL scalePointLists)
    fail("corrected ${enumerated} of ${scalePointLists} parameters with scale points")
endif()
set(dsp "${corrected}")

replace_once(dsp "\ta lv2:Plugin ;\n\tdoap:name \""
                 "\ta lv2:Plugin , ${LV2_CLASS} , doap:Project ;\n\tdoap:name \""
                 "the plug-in's class")
replace_once(dsp "\t\tfoaf:mbox <> ;\n"
                 "\t\tfoaf:mbox <mailto:${MAINTAINER_EMAIL}> ;\n"
                 "the maintainer's empty e-mail")
string(FIND "${dsp}" "\t\tfoaf:homepage <http" homepage)
if(homepage EQUAL -1)
    fail("the maintainer has no web address (COMPANY_WEBSITE in juce_add_plugin)")
endif()
string(FIND "${dsp}" "\tdoap:description \"" descriptionAt)
string(FIND "${dsp}" "\tdoap:description \"" lastDescriptionAt REVERSE)
if(descriptionAt EQUAL -1 OR NOT descriptionAt EQUAL lastDescriptionAt)
    fail("the plug-in's description: expected exactly one")
endif()
string(REGEX REPLACE "\tdoap:description \"[^\"\n]*\" ;\n" "\tdoap:description \"${DESCRIPTION}\" ;\n" dsp "${dsp}")

# --- ui.ttl: a feature listed as extension data, and the reverse -----------------------
file(READ "${BUNDLE_DIR}/ui.ttl" ui)
replace_once(ui "\t\topts:interface ,\n\t\tui:noUserResize ,\n\t\tui:resize ;\n"
                "\t\topts:interface ,\n\t\tui:resize ;\n"
                "ui:noUserResize among the UI's extension data")
replace_once(ui "\t\topts:interface ,\n\t\topts:options ;\n"
                "\t\topts:options ;\n"
                "opts:interface among the UI's optional features")

# Written only once everything has been checked, so a failure leaves JUCE's files as
# they were (and the failed post-build step removes the binary, so the next build runs
# JUCE's step and this one again).
write_atomically("${BUNDLE_DIR}/manifest.ttl" "${manifest}")
write_atomically("${BUNDLE_DIR}/dsp.ttl" "${dsp}")
write_atomically("${BUNDLE_DIR}/ui.ttl" "${ui}")
message(STATUS "LV2 description corrected: ${enumerated} enumerated parameters in host units, "
               "class ${LV2_CLASS}, ${presetsRemoved} unnamed preset(s) removed")
