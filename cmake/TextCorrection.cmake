# Helpers for the scripts that mend what JUCE 7.0.5 ships or writes. Every edit matches
# the exact text JUCE has, once; when that text changes (a new JUCE), the build stops
# with a message naming the edit, rather than going on with a file half corrected.
#
# A script sets CORRECTION_SUBJECT (what it corrects, for the messages) before using them.
# Texts are only ever handled as quoted strings, never as CMake lists: C++ and Turtle are
# full of the semicolons and brackets that CMake would otherwise split on.

function(fail why)
    message(FATAL_ERROR "${CORRECTION_SUBJECT}: ${why}")
endfunction()

# Replaces every `from` with `to` in the variable named `var`, which must hold it exactly
# `times` times.
function(replace_each var from to times what)
    string(LENGTH "${from}" fromLength)
    set(rest "${${var}}")
    set(found 0)
    while(TRUE)
        string(FIND "${rest}" "${from}" at)
        if(at EQUAL -1)
            break()
        endif()
        math(EXPR found "${found} + 1")
        math(EXPR after "${at} + ${fromLength}")
        string(SUBSTRING "${rest}" ${after} -1 rest)
    endwhile()
    if(NOT found EQUAL times)
        fail("${what}: the text JUCE has was found ${found} times, not ${times}")
    endif()
    string(REPLACE "${from}" "${to}" result "${${var}}")
    set(${var} "${result}" PARENT_SCOPE)
endfunction()

function(replace_once var from to what)
    replace_each(${var} "${from}" "${to}" 1 "${what}")
    set(${var} "${${var}}" PARENT_SCOPE)
endfunction()

function(write_atomically path text)
    file(WRITE "${path}.corrected" "${text}")
    file(RENAME "${path}.corrected" "${path}")
endfunction()
