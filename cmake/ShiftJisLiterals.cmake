# Sets VARNESHIKA_SHIFT_JIS_FLAGS: the options that make the compiler read
# UTF-8 sources and store narrow string literals as Shift_JIS (code page 932),
# with any character that has no Shift_JIS form rejected as an error.
# A compiler that cannot do this stops the configuration: a build that printed
# UTF-8 or mojibake instead of Shift_JIS would look fine and be wrong.

include(CheckCXXSourceCompiles)
include(CMakePushCheckState)

if(MSVC)
  # C4566: a character that the execution character set cannot represent.
  set(VARNESHIKA_SHIFT_JIS_FLAGS /source-charset:utf-8 /execution-charset:.932 /we4566)
else()
  set(VARNESHIKA_SHIFT_JIS_FLAGS -finput-charset=UTF-8 -fexec-charset=CP932)
endif()

cmake_push_check_state(RESET)
list(JOIN VARNESHIKA_SHIFT_JIS_FLAGS " " CMAKE_REQUIRED_FLAGS)
# "ヴ。" is 83 94 81 42 in Shift_JIS; in UTF-8 it would be six bytes.
check_cxx_source_compiles([=[
constexpr char probe[] = "ヴ。";
static_assert(sizeof probe == 5, "not a two-byte encoding");
constexpr bool byte_is(int at, unsigned value) { return static_cast<unsigned char>(probe[at]) == value; }
static_assert(byte_is(0, 0x83) && byte_is(1, 0x94) && byte_is(2, 0x81) && byte_is(3, 0x42), "not Shift_JIS");
int main() { return 0; }
]=] VARNESHIKA_COMPILER_WRITES_SHIFT_JIS)
cmake_pop_check_state()

if(NOT VARNESHIKA_COMPILER_WRITES_SHIFT_JIS)
  message(FATAL_ERROR
    "${CMAKE_CXX_COMPILER_ID} ${CMAKE_CXX_COMPILER_VERSION} cannot store string literals as "
    "Shift_JIS (code page 932) with the options '${VARNESHIKA_SHIFT_JIS_FLAGS}'. "
    "The game's texts are written in UTF-8 and must be built into the program as Shift_JIS; "
    "use GCC (with iconv support) or MSVC.")
endif()
