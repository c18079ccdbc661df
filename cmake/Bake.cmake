# Bakes assets/ and data/ into ${CMAKE_BINARY_DIR}/assets, the one folder the game reads, as part of
# every build (target `assets`). Each sprite sheet, tune, effect and copied folder is its own step that
# depends on its sources and on the bake tool, so only what changed is baked again.
#
#   assets/art/<sheet>/*.svg    -> atlas/<sheet>.json, atlas/<sheet>@1x_N.png, atlas/<sheet>@2x_N.png
#                                  (atlas/<pack>... for the sheets of a pack in assets/art/packs.txt)
#   assets/sound/music/*.abc    -> sound/music/<name>.ogg
#   assets/sound/effects/*.sox  -> sound/effects/<name>.ogg
#   assets/{scenes,templates,animations,text}/, data/  -> copied as they are
#   assets/desktop/brellow.svg  -> desktop/brellow-256.png, desktop/brellow-64.png
set(BRELLOW_ASSETS_DIR ${CMAKE_BINARY_DIR}/assets)
set(BRELLOW_SOUNDFONT /usr/share/sounds/sf2/TimGM6mb.sf2 CACHE FILEPATH "General MIDI soundfont that renders the music")

find_program(SOX sox REQUIRED)
find_program(ABC2MIDI abc2midi REQUIRED)
find_program(FLUIDSYNTH fluidsynth REQUIRED)
if(NOT EXISTS ${BRELLOW_SOUNDFONT})
  message(FATAL_ERROR "The soundfont ${BRELLOW_SOUNDFONT} is missing (Debian package timgm6mb-soundfont).")
endif()

# Sounds are Ogg Vorbis when this sox can write it, WAV when it cannot.
execute_process(COMMAND ${SOX} -h OUTPUT_VARIABLE sox_help ERROR_QUIET)
if(sox_help MATCHES "AUDIO FILE FORMATS:[^\n]* ogg[ \n]")
  set(BRELLOW_SOUND_EXT ogg)
  message(STATUS "Sounds bake to Ogg Vorbis")
else()
  set(BRELLOW_SOUND_EXT wav)
  message(STATUS "Sounds bake to WAV: this sox cannot write Ogg Vorbis (Debian package libsox-fmt-all)")
endif()

set(src ${PROJECT_SOURCE_DIR}/assets)
set(out ${BRELLOW_ASSETS_DIR})
set(baked)

# Removes files in `dir` matching `glob` whose names are not in `keep`: outputs of deleted sources.
function(brellow_prune dir glob keep)
  file(GLOB present ${dir}/${glob})
  foreach(file IN LISTS present)
    get_filename_component(name ${file} NAME)
    if(NOT name IN_LIST keep)
      file(REMOVE ${file})
    endif()
  endforeach()
endfunction()

# Sprite sheets: every folder under assets/art/ with SVG files in it. assets/art/packs.txt names packs
# of sheets drawn together ("pack: sheet sheet ..." a line, # for comments): a pack is baked as one,
# on shared pages named after it, and its sprites keep their sheets' ids.
set(packs_file ${src}/art/packs.txt)
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${packs_file})
set(packs)
set(packed_sheets)
if(EXISTS ${packs_file})
  file(STRINGS ${packs_file} pack_lines)
  foreach(line IN LISTS pack_lines)
    string(REGEX REPLACE "#.*$" "" line "${line}")
    string(STRIP "${line}" line)
    if(line STREQUAL "")
      continue()
    endif()
    if(NOT line MATCHES "^([a-z0-9_]+):(.*)$")
      message(FATAL_ERROR "${packs_file}: \"${line}\" is not \"pack: sheet sheet ...\"")
    endif()
    set(pack ${CMAKE_MATCH_1})
    if(IS_DIRECTORY ${src}/art/${pack} OR pack IN_LIST packs)
      message(FATAL_ERROR "${packs_file}: pack ${pack} has the name of a sheet or of another pack")
    endif()
    string(STRIP "${CMAKE_MATCH_2}" members)
    string(REGEX REPLACE "[ \t]+" ";" members "${members}")
    foreach(member IN LISTS members)
      if(NOT IS_DIRECTORY ${src}/art/${member} OR member IN_LIST packed_sheets)
        message(FATAL_ERROR "${packs_file}: pack ${pack} names ${member}, which is no sheet or is in another pack")
      endif()
      list(APPEND packed_sheets ${member})
    endforeach()
    list(APPEND packs ${pack})
    set(pack_${pack} ${members})
  endforeach()
endif()

# One atlas step: bakes the drawings SVGS into the atlas NAME (extra arguments go to the baker) and
# adds its outputs to the lists the bake target and the stale-file sweep read.
macro(bake_atlas name what svgs)
  add_custom_command(
    OUTPUT ${out}/atlas/${name}.json
    COMMAND bake atlas --palette ${src}/art/palette.svg --sheet ${name} ${ARGN} --out ${out}/atlas ${svgs}
    DEPENDS bake ${src}/art/palette.svg ${svgs}
    COMMENT "Baking ${what}"
    VERBATIM)
  list(APPEND baked ${out}/atlas/${name}.json)
  list(APPEND sheet_outputs ${name}.json)
endmacro()

file(GLOB art_entries LIST_DIRECTORIES true CONFIGURE_DEPENDS ${src}/art/*)
set(sheet_outputs)
foreach(dir IN LISTS art_entries)
  if(NOT IS_DIRECTORY ${dir})
    continue()
  endif()
  get_filename_component(sheet ${dir} NAME)
  if(sheet IN_LIST packed_sheets)
    continue()
  endif()
  file(GLOB svgs CONFIGURE_DEPENDS ${dir}/*.svg)
  if(NOT svgs)
    continue()
  endif()
  list(SORT svgs)
  bake_atlas(${sheet} "sprite sheet ${sheet}" "${svgs}")
endforeach()
foreach(pack IN LISTS packs)
  set(svgs)
  foreach(member IN LISTS pack_${pack})
    file(GLOB member_svgs CONFIGURE_DEPENDS ${src}/art/${member}/*.svg)
    list(SORT member_svgs)
    list(APPEND svgs ${member_svgs})
  endforeach()
  string(REPLACE ";" " " members "${pack_${pack}}")
  bake_atlas(${pack} "sprite pack ${pack} (${members})" "${svgs}" --pack)
endforeach()
file(GLOB atlas_files ${out}/atlas/*)
foreach(file IN LISTS atlas_files)
  get_filename_component(name ${file} NAME)
  string(REGEX REPLACE "(@[12]x_[0-9]+\\.png|\\.json)$" "" owner ${name})
  if(NOT ${owner}.json IN_LIST sheet_outputs)
    file(REMOVE ${file})
  endif()
endforeach()

# Music and effects: one file each.
foreach(kind music effects)
  if(kind STREQUAL music)
    set(pattern *.abc)
  else()
    set(pattern *.sox)
  endif()
  file(GLOB sources CONFIGURE_DEPENDS ${src}/sound/${kind}/${pattern})
  set(names)
  foreach(source IN LISTS sources)
    get_filename_component(name ${source} NAME_WLE)
    set(target_file ${out}/sound/${kind}/${name}.${BRELLOW_SOUND_EXT})
    if(kind STREQUAL music)
      add_custom_command(
        OUTPUT ${target_file}
        COMMAND bake music --soundfont ${BRELLOW_SOUNDFONT} --out ${target_file} ${source}
        DEPENDS bake ${source} ${BRELLOW_SOUNDFONT}
        COMMENT "Baking music ${name}.${BRELLOW_SOUND_EXT}"
        VERBATIM)
    else()
      add_custom_command(
        OUTPUT ${target_file}
        COMMAND bake effect --out ${target_file} ${source}
        DEPENDS bake ${source}
        COMMENT "Baking effect ${name}.${BRELLOW_SOUND_EXT}"
        VERBATIM)
    endif()
    list(APPEND baked ${target_file})
    list(APPEND names ${name}.${BRELLOW_SOUND_EXT})
  endforeach()
  brellow_prune(${out}/sound/${kind} "*" "${names}")
endforeach()

# Folders that need no baking are copied. Each has a list of its files, rewritten only when the list
# changes, so adding or removing a file re-runs the copy, which also removes what is gone.
foreach(pair "assets/scenes:scenes" "assets/templates:templates" "assets/animations:animations"
             "assets/text:text" "data:data")
  string(REPLACE ":" ";" pair ${pair})
  list(GET pair 0 from)
  list(GET pair 1 to)
  file(GLOB_RECURSE files CONFIGURE_DEPENDS RELATIVE ${PROJECT_SOURCE_DIR}/${from} ${PROJECT_SOURCE_DIR}/${from}/*)
  list(SORT files)
  set(absolute)
  foreach(f IN LISTS files)
    list(APPEND absolute ${PROJECT_SOURCE_DIR}/${from}/${f})
  endforeach()
  string(REPLACE ";" "\n" listing "${files}")
  set(list_file ${CMAKE_BINARY_DIR}/bake/${to}.files)
  file(CONFIGURE OUTPUT ${list_file} CONTENT "${listing}\n")
  set(stamp ${CMAKE_BINARY_DIR}/bake/${to}.stamp)
  add_custom_command(
    OUTPUT ${stamp}
    COMMAND bake mirror --from ${PROJECT_SOURCE_DIR}/${from} --to ${out}/${to} --list ${list_file} --stamp ${stamp}
    DEPENDS bake ${list_file} ${absolute}
    COMMENT "Copying ${from}"
    VERBATIM)
  list(APPEND baked ${stamp})
endforeach()

# The game's icon, for the window and the desktop: assets/desktop/brellow.svg at 256 and 64 px.
find_program(RSVG_CONVERT rsvg-convert REQUIRED)
foreach(size 256 64)
  add_custom_command(
    OUTPUT ${out}/desktop/brellow-${size}.png
    COMMAND ${CMAKE_COMMAND} -E make_directory ${out}/desktop
    COMMAND ${RSVG_CONVERT} -w ${size} -h ${size} -o ${out}/desktop/brellow-${size}.png ${src}/desktop/brellow.svg
    DEPENDS ${src}/desktop/brellow.svg
    COMMENT "Baking the ${size} px icon"
    VERBATIM)
  list(APPEND baked ${out}/desktop/brellow-${size}.png)
endforeach()

add_custom_target(assets ALL DEPENDS ${baked})
