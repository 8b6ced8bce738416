# The two deliverables compile the same sources; the MIDI-effect build differs by
# VANDREL_MIDI_EFFECT=1. Each deliverable's shared-code target is a static
# library holding our code and the JUCE modules; the test programs link it.

set(VANDREL_COMPANY "Vandrel")
set(VANDREL_MANUFACTURER_CODE "Vndl")

file(GLOB_RECURSE VANDREL_SOURCES CONFIGURE_DEPENDS
    "${CMAKE_SOURCE_DIR}/core/*.cpp"
    "${CMAKE_SOURCE_DIR}/video/*.cpp"
    "${CMAKE_SOURCE_DIR}/sound/*.cpp"
    "${CMAKE_SOURCE_DIR}/editor/*.cpp")

# The typeface and the header mark, compiled into both deliverables as resource data
# (header VandrelAssets.h, namespace VandrelAssets): one data pointer and one size
# constant per file, made from assets/ at build time.
juce_add_binary_data(VandrelAssets
    NAMESPACE VandrelAssets
    HEADER_NAME VandrelAssets.h
    SOURCES
        "${CMAKE_SOURCE_DIR}/assets/Outfit-Regular.ttf"
        "${CMAKE_SOURCE_DIR}/assets/Outfit-Bold.ttf"
        "${CMAKE_SOURCE_DIR}/assets/icon-mark.png")

function(vandrel_configure_shared_code target midi_effect)
    target_sources(${target} PRIVATE ${VANDREL_SOURCES})
    target_include_directories(${target} PUBLIC "${CMAKE_SOURCE_DIR}")
    target_compile_definitions(${target}
        PUBLIC
            VANDREL_MIDI_EFFECT=${midi_effect}
            ${VANDREL_JUCE_DEFINITIONS})
    target_link_libraries(${target}
        PRIVATE
            juce::juce_audio_processors
            juce::juce_audio_formats
            juce::juce_dsp
            juce::juce_gui_extra
        PUBLIC
            VandrelAssets
            PkgConfig::VANDREL_CODECS
            PkgConfig::VANDREL_FFMPEG
            juce::juce_recommended_config_flags
            juce::juce_recommended_warning_flags)
endfunction()

# Debian's JUCE defines JucePlugin_LV2URI as the plug-in name before JUCE reads
# the generated LV2 defines; give the LV2 wrapper the real URI instead.
function(vandrel_fix_lv2_uri target)
    if(TARGET ${target}_LV2)
        get_target_property(uri ${target} JUCE_LV2URI)
        target_compile_definitions(${target}_LV2 PRIVATE "JucePlugin_LV2URI=\"${uri}\"")
    endif()
endfunction()

# The instrument: JUCE's standalone program around the full processor.
juce_add_plugin(Vandrel
    PRODUCT_NAME "Vandrel"
    COMPANY_NAME "${VANDREL_COMPANY}"
    PLUGIN_MANUFACTURER_CODE ${VANDREL_MANUFACTURER_CODE}
    PLUGIN_CODE Vndr
    FORMATS Standalone
    IS_SYNTH TRUE
    NEEDS_MIDI_INPUT TRUE
    NEEDS_MIDI_OUTPUT TRUE
    IS_MIDI_EFFECT FALSE
    EDITOR_WANTS_KEYBOARD_FOCUS FALSE
    COPY_PLUGIN_AFTER_BUILD FALSE)
vandrel_configure_shared_code(Vandrel 0)
target_link_libraries(Vandrel PRIVATE juce::juce_audio_utils)

# The MIDI effect: the same processor without audio buses or granular sound.
# The LV2 URI is fixed for good: hosts key sessions and presets on it.
juce_add_plugin(VandrelMidi
    PRODUCT_NAME "Vandrel MIDI"
    COMPANY_NAME "${VANDREL_COMPANY}"
    PLUGIN_MANUFACTURER_CODE ${VANDREL_MANUFACTURER_CODE}
    PLUGIN_CODE Vndm
    FORMATS VST3 LV2
    IS_SYNTH FALSE
    NEEDS_MIDI_INPUT TRUE
    NEEDS_MIDI_OUTPUT TRUE
    IS_MIDI_EFFECT TRUE
    VST3_CATEGORIES Fx
    LV2URI "urn:vandrel:vandrel-midi"
    EDITOR_WANTS_KEYBOARD_FOCUS FALSE
    COPY_PLUGIN_AFTER_BUILD FALSE)
vandrel_configure_shared_code(VandrelMidi 1)
vandrel_fix_lv2_uri(VandrelMidi)

# Sanitizer builds exist for the tests only.
if(VANDREL_SANITIZER)
    foreach(target Vandrel_Standalone VandrelMidi VandrelMidi_VST3 VandrelMidi_LV2)
        if(TARGET ${target})
            set_target_properties(${target} PROPERTIES EXCLUDE_FROM_ALL TRUE)
        endif()
    endforeach()
endif()
