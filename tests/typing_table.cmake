# The typing table (transcripts/typing.tsv) as the tests read it, checked by
# its own reader (typing_table.py) whenever it changes: typing_table.h, its
# rows for the C++ tests, and typing.json beside texts.json, its rows for the
# tests in tmux and in the page. A row that the table's header does not
# describe stops the build with its line. Built by varneshika_typing_rows.
set(typing_reader ${CMAKE_CURRENT_LIST_DIR}/typing_table.py)
set(typing_outputs ${VARNESHIKA_GENERATED_DIR}/typing_table.h ${VARNESHIKA_GENERATED_DIR}/typing.json)
add_custom_command(
  OUTPUT ${typing_outputs}
  # The table named from the project's top, as the header's comments name it.
  COMMAND Python3::Interpreter ${typing_reader} tests/transcripts/typing.tsv
          --header ${VARNESHIKA_GENERATED_DIR}/typing_table.h --json ${VARNESHIKA_GENERATED_DIR}/typing.json
  DEPENDS ${typing_reader} ${PROJECT_SOURCE_DIR}/tests/transcripts/typing.tsv ${VARNESHIKA_GENERATOR_MODULES}
  WORKING_DIRECTORY ${PROJECT_SOURCE_DIR}
  COMMENT "Checking the typing table"
  VERBATIM)
add_custom_target(varneshika_typing_rows ALL DEPENDS ${typing_outputs})
