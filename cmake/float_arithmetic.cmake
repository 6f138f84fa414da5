# The voices' results are defined by single-precision arithmetic, each
# operation rounded to float. x87 arithmetic (32-bit x86 without
# -mfpmath=sse) keeps excess precision in its registers and gives other
# samples, so such a configuration stops here instead of building.
include(CheckCXXSourceCompiles)
set(CMAKE_REQUIRED_QUIET ON)
check_cxx_source_compiles([=[
#if !defined(__FLT_EVAL_METHOD__) || __FLT_EVAL_METHOD__ != 0
#error "float expressions are evaluated in a wider format"
#endif
#if defined(__i386__) && !defined(__SSE2_MATH__)
#error "32-bit x86 without SSE2 arithmetic"
#endif
int main() { return 0; }
]=] MOVRA_FLOAT_ARITHMETIC_IS_SINGLE)
unset(CMAKE_REQUIRED_QUIET)
if(NOT MOVRA_FLOAT_ARITHMETIC_IS_SINGLE)
  message(FATAL_ERROR
    "This compiler configuration evaluates float arithmetic in a wider format "
    "(x87 excess precision, FLT_EVAL_METHOD != 0), which gives other output than "
    "the single-precision arithmetic the voices are written for. On 32-bit x86 "
    "build with -msse2 -mfpmath=sse (the i386 preset and "
    "cmake/toolchains/i686-linux-gnu.cmake do).")
endif()
