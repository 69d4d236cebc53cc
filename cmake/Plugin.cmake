# The plug-in: one shared-code library (the juce_add_plugin target, which also
# compiles the JUCE modules once) that the formats, the tools and the tests link,
# and the engine as its own library over juce_dsp / juce_audio_basics.

set(TESSALINE_LV2_URI "https://sorvelle.audio/plugins/tessaline")

juce_add_plugin(Tessaline
    PRODUCT_NAME "Tessaline"
    COMPANY_NAME "Sorvelle"
    COMPANY_WEBSITE "https://sorvelle.audio"
    COMPANY_EMAIL "support@sorvelle.audio"
    DESCRIPTION "Analog modeled chorus and vibrato pedal."
    VERSION ${PROJECT_VERSION}
    # Frozen: the VST3 class ID is derived from these two codes.
    PLUGIN_MANUFACTURER_CODE Srvl
    PLUGIN_CODE cTS1
    FORMATS VST3 LV2 Standalone
    IS_SYNTH FALSE
    NEEDS_MIDI_INPUT FALSE
    NEEDS_MIDI_OUTPUT FALSE
    IS_MIDI_EFFECT FALSE
    EDITOR_WANTS_KEYBOARD_FOCUS TRUE
    VST3_CATEGORIES Fx Modulation
    LV2URI "${TESSALINE_LV2_URI}"
    NEEDS_CURL TRUE
    NEEDS_WEB_BROWSER FALSE
    COPY_PLUGIN_AFTER_BUILD FALSE)

target_compile_definitions(Tessaline
    PUBLIC
        JucePlugin_LV2URI="${TESSALINE_LV2_URI}"
        JUCE_USE_CURL=1
        JUCE_WEB_BROWSER=0
        JUCE_USE_FLAC=0
        JUCE_USE_OGGVORBIS=0
        JUCE_VST3_CAN_REPLACE_VST2=0
        JUCE_DISPLAY_SPLASH_SCREEN=0
        JUCE_REPORT_APP_USAGE=0
        JUCE_STRICT_REFCOUNTEDPOINTER=1
        JUCE_MODAL_LOOPS_PERMITTED=0)

set(TESSALINE_SOURCES
    source/processor/FloatParameter.cpp
    source/processor/ParameterTable.cpp
    source/processor/PluginProcessor.cpp
    source/processor/EngineControl.cpp
    source/processor/StateDocument.cpp
    source/editor/Assets.cpp
    source/storage/PluginSettings.cpp
    source/editor/NativePresetDialogs.cpp
    source/storage/PresetLibrary.cpp
    source/editor/PresetMenu.cpp
    source/storage/PresetScan.cpp
    source/processor/ProcessorStorage.cpp
    source/common/StorageFiles.cpp
    source/editor/Knobs.cpp
    source/editor/LinkLauncher.cpp
    source/editor/LookAndFeel.cpp
    source/editor/MainPanel.cpp
    source/editor/PanelControls.cpp
    source/editor/PluginEditor.cpp
    source/editor/Widgets.cpp
    source/editor/NewsFeedComponent.cpp
    source/news/NewsfeedProcessor.cpp
    source/news/NewsfeedThread.cpp
    source/processor/ProcessorNews.cpp
    source/editor/panels/AboutPanel.cpp
    source/editor/panels/SettingsPanel.cpp)

target_sources(Tessaline PRIVATE ${TESSALINE_SOURCES})

# JACK for the standalone app, in the one file that implements the audio devices (the
# setting is read nowhere else, so nothing else recompiles when it changes). JUCE
# loads libjack at run time: without a JACK server or library the app runs on ALSA.
set_source_files_properties(${JUCE_MODULES_DIR}/juce_audio_devices/juce_audio_devices.cpp
                            TARGET_DIRECTORY Tessaline
                            PROPERTIES COMPILE_DEFINITIONS JUCE_JACK=1)

# Build identifiers for the about panel, read from git when configuring. Only the
# files that include the generated header are rebuilt when they change.
set(TESSALINE_BUILD_COUNT 0)
set(TESSALINE_BUILD_HASH 0000000)
find_package(Git QUIET)
if(GIT_FOUND)
    execute_process(COMMAND ${GIT_EXECUTABLE} rev-list --count HEAD
                    WORKING_DIRECTORY ${CMAKE_CURRENT_SOURCE_DIR}
                    OUTPUT_VARIABLE git_count OUTPUT_STRIP_TRAILING_WHITESPACE ERROR_QUIET RESULT_VARIABLE git_count_result)
    execute_process(COMMAND ${GIT_EXECUTABLE} rev-parse --short=7 HEAD
                    WORKING_DIRECTORY ${CMAKE_CURRENT_SOURCE_DIR}
                    OUTPUT_VARIABLE git_hash OUTPUT_STRIP_TRAILING_WHITESPACE ERROR_QUIET RESULT_VARIABLE git_hash_result)
    if(git_count_result EQUAL 0 AND git_count MATCHES "^[0-9]+$")
        math(EXPR TESSALINE_BUILD_COUNT "${git_count} % 10000")
    endif()
    if(git_hash_result EQUAL 0 AND git_hash MATCHES "^[0-9a-f]+$")
        string(SUBSTRING "${git_hash}0000000" 0 7 TESSALINE_BUILD_HASH)
    endif()
endif()
string(LENGTH "${TESSALINE_BUILD_COUNT}" count_length)
math(EXPR count_padding "4 - ${count_length}")
string(REPEAT "0" ${count_padding} count_zeros)
set(TESSALINE_PLUGIN_BUILD_ID "b${count_zeros}${TESSALINE_BUILD_COUNT}.${TESSALINE_BUILD_HASH}")
set(TESSALINE_FRAMEWORK_BUILD_ID "b0207.9f3c2e1")
configure_file(${CMAKE_CURRENT_SOURCE_DIR}/cmake/TessalineBuildInfo.h.in
               ${CMAKE_CURRENT_BINARY_DIR}/generated/TessalineBuildInfo.h @ONLY)
target_include_directories(Tessaline PRIVATE ${CMAKE_CURRENT_BINARY_DIR}/generated)
target_include_directories(Tessaline PUBLIC ${CMAKE_CURRENT_SOURCE_DIR}/source)

target_link_libraries(Tessaline
    PRIVATE
        juce::juce_audio_utils
        juce::juce_dsp
        tessaline_warnings
    PUBLIC
        juce::juce_recommended_config_flags
        juce::juce_recommended_lto_flags)

set_target_properties(Tessaline PROPERTIES POSITION_INDEPENDENT_CODE ON)

# --- engine -------------------------------------------------------------------
# Plain C++ over juce_dsp / juce_audio_basics headers, with its own compile options
# (no GUI module, exact floating point). Its objects go into the shared-code
# library, which compiles the JUCE module code they call: one library to link, and
# no cycle between libraries.
file(GLOB TESSALINE_ENGINE_SOURCES CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/source/engine/*.cpp)
add_library(tessaline_engine OBJECT ${TESSALINE_ENGINE_SOURCES})
# The block kernels are compiled for each instruction set by Highway (its own
# per-function target attributes; still without FMA contraction) and chosen at
# run time by its dispatcher, which lives in libhwy. A cross build that sets
# TESSALINE_SIMD_STATIC compiles the target's baseline only and needs no libhwy.
find_package(hwy REQUIRED)
option(TESSALINE_SIMD_STATIC "Block kernels for the baseline instruction set only (no run-time dispatch)" OFF)
if(TESSALINE_SIMD_STATIC)
    target_compile_definitions(tessaline_engine PUBLIC TESSALINE_SIMD_STATIC=1)
else()
    target_link_libraries(tessaline_engine PRIVATE hwy::hwy)
endif()
target_include_directories(tessaline_engine PUBLIC
    ${CMAKE_CURRENT_SOURCE_DIR}/source
    $<TARGET_PROPERTY:Tessaline,INCLUDE_DIRECTORIES>)
target_compile_definitions(tessaline_engine PUBLIC $<TARGET_PROPERTY:Tessaline,COMPILE_DEFINITIONS>)
target_link_libraries(tessaline_engine PRIVATE tessaline_warnings juce::juce_recommended_config_flags)
set_target_properties(tessaline_engine PROPERTIES POSITION_INDEPENDENT_CODE ON)

target_link_libraries(Tessaline PRIVATE tessaline_engine)

# The shared-code library as the tools, tests and benchmarks link it: they see the
# JUCE modules as it was compiled with them (the formats get their own settings
# from JUCE).
add_library(tessaline_shared_code INTERFACE)
target_link_libraries(tessaline_shared_code INTERFACE Tessaline)
target_include_directories(tessaline_shared_code INTERFACE $<TARGET_PROPERTY:Tessaline,INCLUDE_DIRECTORIES>)
target_compile_definitions(tessaline_shared_code INTERFACE $<TARGET_PROPERTY:Tessaline,COMPILE_DEFINITIONS>)

# After JUCE's own step that writes the LV2 bundle's metadata.
add_custom_command(TARGET Tessaline_LV2 POST_BUILD
    COMMAND ${CMAKE_COMMAND} -DBUNDLE=$<TARGET_FILE_DIR:Tessaline_LV2> -P ${PROJECT_SOURCE_DIR}/cmake/FixLv2Metadata.cmake
    VERBATIM)
