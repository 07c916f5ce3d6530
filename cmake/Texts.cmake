# The game's texts are written in UTF-8 text files (src/**/*.texts) and built
# into C++ by tools/build_texts.py, in each form the game shows them in.
#
#   varneshika_add_texts(TARGET
#     MODULE HEADER TEXT_FILE... [MODULE HEADER TEXT_FILE...]
#     [CATALOG HEADER] [JSON FILE] [TYPED HEADER] [LAYOUT HEADER])
#
# generates each module's HEADER (as the sources include it, e.g.
# "menu/menu_texts.h") and its source in the build tree from its text files,
# again whenever a text file or the generator changes, and adds them to
# TARGET. CATALOG adds a table of every text, for the tests; JSON writes the
# texts for the tests and the web page; LAYOUT the header that says how the
# texts' places are read. TYPED adds the table of which characters a player
# may type have a Shift_JIS form, by the texts' own encoding rule, and which
# of those take one byte (tools/build_typed_forms.py).
# Where a row may break is read from the table of break rules
# (VARNESHIKA_BREAK_RULES), and where phrases start from the phrase model
# (VARNESHIKA_PHRASE_MODEL), but inside the words kept whole
# (VARNESHIKA_KEPT_WHOLE). A text that cannot be shown right, a line wider
# than VARNESHIKA_COLUMNS, or a word kept whole that mends nothing, stops
# the build with its file and line.

find_package(Python3 REQUIRED COMPONENTS Interpreter)

# The widest line a text may have, in terminal columns (a wide character takes
# two): that of the menu's option line. A narrower terminal gets a line that
# is wider than it in rows (src/console/layout.h).
set(VARNESHIKA_COLUMNS 82)

# Where a line wider than the terminal may be broken into rows.
set(VARNESHIKA_BREAK_RULES ${CMAKE_CURRENT_LIST_DIR}/../src/console/line_breaks.txt)
cmake_path(NORMAL_PATH VARNESHIKA_BREAK_RULES)
# Where its phrases start, so that rows break between them (BudouX's model of
# Japanese, kept as it is; its licence is beside it).
set(VARNESHIKA_PHRASE_MODEL ${CMAKE_CURRENT_LIST_DIR}/../third_party/budoux/ja.json)
cmake_path(NORMAL_PATH VARNESHIKA_PHRASE_MODEL)
# The words the model cuts in two and a row must not, beside the story.
set(VARNESHIKA_KEPT_WHOLE ${CMAKE_CURRENT_LIST_DIR}/../src/scenario/kept_whole.txt)
cmake_path(NORMAL_PATH VARNESHIKA_KEPT_WHOLE)

set(VARNESHIKA_GENERATED_DIR ${CMAKE_BINARY_DIR}/generated)
set(VARNESHIKA_TOOLS_DIR ${CMAKE_CURRENT_LIST_DIR}/../tools)
cmake_path(NORMAL_PATH VARNESHIKA_TOOLS_DIR)
set(VARNESHIKA_TEXT_GENERATOR ${VARNESHIKA_TOOLS_DIR}/build_texts.py)
set(VARNESHIKA_TYPED_GENERATOR ${VARNESHIKA_TOOLS_DIR}/build_typed_forms.py)
# What every generator imports: the code page 932 rule, and how a source is
# read and a generated file written.
set(VARNESHIKA_GENERATOR_MODULES ${VARNESHIKA_TOOLS_DIR}/code_page_932.py ${VARNESHIKA_TOOLS_DIR}/build_files.py)

function(varneshika_add_texts target)
  set(arguments --columns ${VARNESHIKA_COLUMNS} --breaks ${VARNESHIKA_BREAK_RULES}
      --phrases ${VARNESHIKA_PHRASE_MODEL} --kept-whole ${VARNESHIKA_KEPT_WHOLE} --out ${VARNESHIKA_GENERATED_DIR})
  set(outputs)
  set(inputs)
  set(expect)
  set(typed)
  foreach(word IN LISTS ARGN)
    if(word MATCHES "^(MODULE|CATALOG|JSON|TYPED|LAYOUT)$")
      set(expect ${word})
      set(header)
      continue()
    endif()
    if(expect STREQUAL "JSON")
      list(APPEND arguments --json ${word})
      list(APPEND outputs ${word})
    elseif(NOT header)
      # The first word after MODULE, CATALOG, TYPED or LAYOUT: a header, and
      # its source (LAYOUT's header has none). The typed table has a
      # generator of its own, below.
      set(header ${word})
      if(expect STREQUAL "TYPED")
        set(typed ${header})
        continue()
      endif()
      string(TOLOWER "--${expect}" option)
      list(APPEND arguments ${option} ${header})
      list(APPEND outputs ${VARNESHIKA_GENERATED_DIR}/${header})
      if(NOT expect STREQUAL "LAYOUT")
        string(REGEX REPLACE "\\.h$" ".cpp" source ${header})
        list(APPEND outputs ${VARNESHIKA_GENERATED_DIR}/${source})
      endif()
    elseif(expect STREQUAL "MODULE")
      list(APPEND arguments ${word})
      list(APPEND inputs ${CMAKE_CURRENT_SOURCE_DIR}/${word})
    else()
      message(FATAL_ERROR "varneshika_add_texts: ${expect} takes one name, not also ${word}")
    endif()
  endforeach()
  add_custom_command(
    OUTPUT ${outputs}
    COMMAND Python3::Interpreter ${VARNESHIKA_TEXT_GENERATOR} ${arguments}
    DEPENDS ${VARNESHIKA_TEXT_GENERATOR} ${VARNESHIKA_GENERATOR_MODULES} ${VARNESHIKA_BREAK_RULES}
            ${VARNESHIKA_PHRASE_MODEL} ${VARNESHIKA_KEPT_WHOLE} ${inputs}
    WORKING_DIRECTORY ${CMAKE_CURRENT_SOURCE_DIR}
    COMMENT "Building the game's texts"
    VERBATIM)
  if(typed)
    string(REGEX REPLACE "\\.h$" ".cpp" source ${typed})
    set(typed_outputs ${VARNESHIKA_GENERATED_DIR}/${typed} ${VARNESHIKA_GENERATED_DIR}/${source})
    add_custom_command(
      OUTPUT ${typed_outputs}
      COMMAND Python3::Interpreter ${VARNESHIKA_TYPED_GENERATOR} --out ${VARNESHIKA_GENERATED_DIR} ${typed}
      DEPENDS ${VARNESHIKA_TYPED_GENERATOR} ${VARNESHIKA_GENERATOR_MODULES}
      COMMENT "Building the table of the characters a player may type"
      VERBATIM)
    list(APPEND outputs ${typed_outputs})
  endif()
  list(FILTER outputs INCLUDE REGEX "\\.(h|cpp)$")
  target_sources(${target} PRIVATE ${outputs})
  target_include_directories(${target} PUBLIC ${VARNESHIKA_GENERATED_DIR})
endfunction()
