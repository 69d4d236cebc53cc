# Run after JUCE's LV2 helper has written the bundle's Turtle files (cmake -P, with
# BUNDLE set to the .lv2 folder). Two things the generated metadata gets wrong:
# - foaf:mbox must be a mailto: URI; a bare address is read as a relative file path;
# - the bundle's one preset (the plug-in's single program, which has no name) needs a
#   label for hosts to list it.
foreach(file IN ITEMS "${BUNDLE}/dsp.ttl" "${BUNDLE}/manifest.ttl")
    if(NOT EXISTS "${file}")
        continue()
    endif()
    file(READ "${file}" text)
    string(REGEX REPLACE "foaf:mbox <([^:>]+@[^>]+)>" "foaf:mbox <mailto:\\1>" text "${text}")
    string(REGEX REPLACE "rdfs:label \"\" ;([\r\n\t ]+state:state \\[ <[^>]*:Program>)" "rdfs:label \"Default\" ;\\1" text "${text}")
    file(WRITE "${file}" "${text}")
endforeach()
