# Bakes assets/ and data/ into ${CMAKE_BINARY_DIR}/assets, the one folder the game reads, as part of
# every build (target `assets`). Each sprite sheet, tune, effect and copied folder is its own step that
# depends on its sources and on the bake tool, so only what changed is baked again.
#
#   assets/art/<sheet>/*.svg    -> atlas/<sheet>.json, atlas/<sheet>@1x_N.png, atlas/<sheet>@2x_N.png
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

# Sprite sheets: every folder under assets/art/ with SVG files in it.
file(GLOB art_entries LIST_DIRECTORIES true CONFIGURE_DEPENDS ${src}/art/*)
set(sheet_outputs)
foreach(dir IN LISTS art_entries)
  if(NOT IS_DIRECTORY ${dir})
    continue()
  endif()
  get_filename_component(sheet ${dir} NAME)
  file(GLOB svgs CONFIGURE_DEPENDS ${dir}/*.svg)
  if(NOT svgs)
    continue()
  endif()
  list(SORT svgs)
  add_custom_command(
    OUTPUT ${out}/atlas/${sheet}.json
    COMMAND bake atlas --palette ${src}/art/palette.svg --sheet ${sheet} --out ${out}/atlas ${svgs}
    DEPENDS bake ${src}/art/palette.svg ${svgs}
    COMMENT "Baking sprite sheet ${sheet}"
    VERBATIM)
  list(APPEND baked ${out}/atlas/${sheet}.json)
  list(APPEND sheet_outputs ${sheet}.json)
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
