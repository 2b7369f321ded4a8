# The game as a page: keelhart.js and keelhart.wasm beside the page's own index.html, the shipped
# data (assets, levels, the two fonts) packed into keelhart.data at the paths the game reads.
set(web_dir "${CMAKE_SOURCE_DIR}/platform/web")
set(fonts /usr/share/fonts/truetype/dejavu)
target_link_options(keelhart PRIVATE
  -sMIN_WEBGL_VERSION=2 -sMAX_WEBGL_VERSION=2
  -sALLOW_MEMORY_GROWTH=1 -sINITIAL_MEMORY=67108864
  -sENVIRONMENT=web
  -sEXPORTED_RUNTIME_METHODS=[ENV,FS]
  -lidbfs.js
  -sFETCH=1
  "SHELL:--pre-js ${web_dir}/storage.js"
  "SHELL:--pre-js ${web_dir}/environment.js"
  "SHELL:--pre-js ${web_dir}/replay.js"
  "SHELL:--preload-file ${CMAKE_SOURCE_DIR}/assets@/assets"
  "SHELL:--preload-file ${fonts}/DejaVuSans.ttf@${fonts}/DejaVuSans.ttf"
  "SHELL:--preload-file ${fonts}/DejaVuSans-Bold.ttf@${fonts}/DejaVuSans-Bold.ttf")
# Only the level files of game/levels: its subfolders hold the level code.
file(GLOB level_files CONFIGURE_DEPENDS "${CMAKE_SOURCE_DIR}/game/levels/*.json")
foreach(level ${level_files})
  get_filename_component(name "${level}" NAME)
  target_link_options(keelhart PRIVATE "SHELL:--preload-file ${level}@/levels/${name}")
endforeach()
set_target_properties(keelhart PROPERTIES SUFFIX ".js")
set_property(TARGET keelhart APPEND PROPERTY LINK_DEPENDS "${web_dir}/storage.js;${web_dir}/environment.js;${web_dir}/replay.js")
