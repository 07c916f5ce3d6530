# The web page: the game compiled to WebAssembly and put, with its terminal,
# into one self-contained build-web/varneshika.html (web/). npm brings the
# terminal and the tests' browser driver into the build tree, from the
# committed lock file.

find_program(VARNESHIKA_NODE node REQUIRED)
find_program(VARNESHIKA_NPM npm REQUIRED)
# The tests drive Debian's Chromium; without it they fail and say so.
find_program(VARNESHIKA_CHROMIUM NAMES chromium chromium-browser)
set(web_test_environment VARNESHIKA_SOURCE_DIR=${PROJECT_SOURCE_DIR})
if(VARNESHIKA_CHROMIUM)
  list(APPEND web_test_environment VARNESHIKA_CHROMIUM=${VARNESHIKA_CHROMIUM})
endif()

set(web_source ${PROJECT_SOURCE_DIR}/web)
set(web_build ${PROJECT_BINARY_DIR}/web)
set(web_modules_stamp ${web_build}/node_modules/.package-lock.json)
set(web_shell ${web_build}/shell.html)

add_custom_command(OUTPUT ${web_modules_stamp}
  COMMAND ${CMAKE_COMMAND} -E make_directory ${web_build}
  COMMAND ${CMAKE_COMMAND} -E copy ${web_source}/package.json ${web_source}/package-lock.json ${web_build}
  COMMAND ${VARNESHIKA_NPM} ci --ignore-scripts --no-audit --no-fund --loglevel=error
  WORKING_DIRECTORY ${web_build}
  DEPENDS ${web_source}/package.json ${web_source}/package-lock.json
  COMMENT "npm ci: the page's terminal and the tests' browser driver"
  VERBATIM)

add_custom_command(OUTPUT ${web_shell}
  COMMAND ${VARNESHIKA_NODE} ${web_source}/build_shell.mjs ${web_source} ${web_build}/node_modules ${web_shell}
  DEPENDS ${web_source}/build_shell.mjs ${web_source}/shell.html ${web_source}/page.js ${web_source}/page.css
          ${web_modules_stamp}
  COMMENT "The page's shell, with the terminal inside it"
  VERBATIM)
add_custom_target(varneshika_web_shell DEPENDS ${web_shell})
add_dependencies(varneshika varneshika_web_shell)

set_target_properties(varneshika PROPERTIES SUFFIX .html LINK_DEPENDS "${web_shell};${web_source}/pre.js")
target_link_options(varneshika PRIVATE
  "SHELL:--shell-file ${web_shell}"
  "SHELL:--pre-js ${web_source}/pre.js"
  # One file: the wasm and the scripts inside the HTML.
  -sSINGLE_FILE=1
  # A wait suspends the wasm until the page has input (EM_ASYNC_JS).
  -sASYNCIFY=1
  # Every play is a fresh instance of the game, started by the page.
  -sMODULARIZE=1
  -sEXPORT_NAME=createVarneshika
  -sINVOKE_RUN=0
  -sEXPORTED_RUNTIME_METHODS=ccall
  -sINCOMING_MODULE_JS_API=showText,takeInput
  -sENVIRONMENT=web
  # The shell is ours already; emscripten's HTML minifier is not installed.
  -sMINIFY_HTML=0
  # No debug info or names in the page, whatever the build type.
  -g0)

# Debian's emscripten runs a JavaScript optimiser at link time that needs
# acorn, which Debian keeps where node does not look unless NODE_PATH says so.
find_path(VARNESHIKA_ACORN_DIR acorn/package.json PATHS /usr/share/nodejs NO_CMAKE_FIND_ROOT_PATH)
if(VARNESHIKA_ACORN_DIR)
  set_property(TARGET varneshika PROPERTY RULE_LAUNCH_LINK "${CMAKE_COMMAND} -E env NODE_PATH=${VARNESHIKA_ACORN_DIR}")
endif()

# The browser tests and the page's benchmark, next to the node_modules they
# import.
foreach(file tests/harness.mjs tests/play.test.mjs tests/budget.test.mjs bench.mjs)
  configure_file(${web_source}/${file} ${web_build}/${file} COPYONLY)
endforeach()
foreach(test play budget)
  add_test(NAME web.${test}
           COMMAND ${VARNESHIKA_NODE} ${web_build}/tests/${test}.test.mjs $<TARGET_FILE:varneshika>)
  set_tests_properties(web.${test} PROPERTIES ENVIRONMENT "${web_test_environment}" TIMEOUT 180)
endforeach()

# The page's size and time to the title screen, beside their goals.
add_custom_target(bench
  COMMAND ${CMAKE_COMMAND} -E env VARNESHIKA_CHROMIUM=${VARNESHIKA_CHROMIUM} VARNESHIKA_SOURCE_DIR=${PROJECT_SOURCE_DIR}
          ${VARNESHIKA_NODE} ${web_build}/bench.mjs $<TARGET_FILE:varneshika>
  DEPENDS varneshika
  USES_TERMINAL
  COMMENT "The web page's size and time to the title screen")
