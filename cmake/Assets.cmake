# The panel art, the logo and the fonts, compiled into the plug-in as binary data
# (namespace BinaryData, header BinaryData.h). The PNGs and the SVG are generated
# by tools/artgen (scripts/make-art.sh) and committed, so a build never runs the
# generator. The fonts come from the system's packages and are never copied into
# the repository.

set(TESSALINE_ASSET_DIR ${CMAKE_CURRENT_SOURCE_DIR}/assets)

# One entry per image the editor shows; keep this list and the generator in step.
set(TESSALINE_ART_IMAGES
    backdrop pedal knob_strip
    led_chorus led_vibrato led_level_strip led_mod_strip
    power_off power_on impedance_off impedance_on
    footswitch_mode_up footswitch_mode_down footswitch_chvib_up footswitch_chvib_down
    about_logo)

set(TESSALINE_ASSET_FILES ${TESSALINE_ASSET_DIR}/logo.svg)
foreach(image IN LISTS TESSALINE_ART_IMAGES)
    list(APPEND TESSALINE_ASSET_FILES ${TESSALINE_ASSET_DIR}/images/${image}.png)
endforeach()

set(TESSALINE_FONT_DIR_TEXT "/usr/share/fonts/truetype/paratype" CACHE PATH "Folder with the PT Sans TrueType files")
set(TESSALINE_FONT_DIR_ICONS "/usr/share/fonts/truetype/font-awesome" CACHE PATH "Folder with the Font Awesome 4.7 TrueType file")
set(TESSALINE_FONT_FILES
    ${TESSALINE_FONT_DIR_TEXT}/PTS55F.ttf          # PT Sans regular  -> BinaryData::PTS55F_ttf
    ${TESSALINE_FONT_DIR_TEXT}/PTS75F.ttf          # PT Sans bold     -> BinaryData::PTS75F_ttf
    ${TESSALINE_FONT_DIR_ICONS}/fontawesome-webfont.ttf)  # icons     -> BinaryData::fontawesomewebfont_ttf
foreach(font IN LISTS TESSALINE_FONT_FILES)
    if(NOT EXISTS ${font})
        message(FATAL_ERROR "Missing font ${font}: install fonts-paratype and fonts-font-awesome (scripts/deps.sh)")
    endif()
endforeach()

juce_add_binary_data(TessalineAssets
    HEADER_NAME BinaryData.h
    NAMESPACE BinaryData
    SOURCES ${TESSALINE_ASSET_FILES} ${TESSALINE_FONT_FILES})

# The framework's rule regenerates the sources only when the list of inputs changes;
# make it follow the contents of every input too, so regenerated art is picked up.
add_custom_command(
    OUTPUT ${CMAKE_CURRENT_BINARY_DIR}/juce_binarydata_TessalineAssets/JuceLibraryCode/BinaryData1.cpp
    APPEND
    DEPENDS ${TESSALINE_ASSET_FILES} ${TESSALINE_FONT_FILES})

# Linked into the plug-in's shared objects.
set_target_properties(TessalineAssets PROPERTIES POSITION_INDEPENDENT_CODE ON)

# PUBLIC: the tools and tests that link the shared code reach BinaryData.h too.
target_link_libraries(Tessaline PUBLIC TessalineAssets)
