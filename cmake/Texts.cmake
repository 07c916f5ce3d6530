# The game's texts are written in UTF-8 text files (src/**/*.texts) and built
# into C++ by tools/build_texts.py, in each form the game shows them in.
#
#   varneshika_add_texts(TARGET HEADER TEXT_FILE...)
#
# generates HEADER (as the sources include it, e.g. "menu/menu_texts.h") and
# its source in the build tree from the text files, again whenever a text file
# or the generator changes, and adds them to TARGET. A text that cannot be
# shown right stops the build with its file, line and character.

find_package(Python3 REQUIRED COMPONENTS Interpreter)

set(VARNESHIKA_GENERATED_DIR ${CMAKE_BINARY_DIR}/generated)
set(VARNESHIKA_TEXT_GENERATOR ${CMAKE_CURRENT_LIST_DIR}/../tools/build_texts.py)
cmake_path(NORMAL_PATH VARNESHIKA_TEXT_GENERATOR)

function(varneshika_add_texts target header)
  set(files ${ARGN})
  string(REGEX REPLACE "\\.h$" ".cpp" source ${header})
  set(header_path ${VARNESHIKA_GENERATED_DIR}/${header})
  set(source_path ${VARNESHIKA_GENERATED_DIR}/${source})
  cmake_path(GET header_path PARENT_PATH directory)
  file(MAKE_DIRECTORY ${directory})
  set(inputs)
  foreach(file IN LISTS files)
    list(APPEND inputs ${CMAKE_CURRENT_SOURCE_DIR}/${file})
  endforeach()
  add_custom_command(
    OUTPUT ${header_path} ${source_path}
    COMMAND Python3::Interpreter ${VARNESHIKA_TEXT_GENERATOR}
            --header ${header_path} --source ${source_path} --include ${header} ${files}
    DEPENDS ${VARNESHIKA_TEXT_GENERATOR} ${inputs}
    WORKING_DIRECTORY ${CMAKE_CURRENT_SOURCE_DIR}
    COMMENT "Building the texts of ${header}"
    VERBATIM)
  target_sources(${target} PRIVATE ${source_path} ${header_path})
  target_include_directories(${target} PUBLIC ${VARNESHIKA_GENERATED_DIR})
endfunction()
