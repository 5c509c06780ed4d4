# SPDX-License-Identifier: Apache-2.0
# Debian's hardening flags (FORTIFY, stack protector, RELRO with BIND_NOW, stack-clash and
# control-flow protection; PIE is the compiler's default) from dpkg-buildflags, for every target
# of an ordinary build: the package and the tests run the same code. Not in the sanitizer or
# fuzz builds, whose instrumentation FORTIFY's checks get in the way of.
option(ZELMOR_HARDENING "Build with the hardening flags of dpkg-buildflags" ON)
find_program(ZELMOR_DPKG_BUILDFLAGS dpkg-buildflags)
if(ZELMOR_HARDENING AND ZELMOR_DPKG_BUILDFLAGS AND NOT ZELMOR_SANITIZE AND NOT ZELMOR_FUZZ)
  # The source-path maps are left out: they differ per checkout and would defeat the compiler
  # cache. -O and -g are left to the build type.
  set(ENV{DEB_BUILD_MAINT_OPTIONS} "hardening=+all reproducible=-fixfilepath,-fixdebugpath")
  foreach(kind CPPFLAGS CXXFLAGS LDFLAGS)
    execute_process(COMMAND ${ZELMOR_DPKG_BUILDFLAGS} --get ${kind}
                    OUTPUT_VARIABLE flags OUTPUT_STRIP_TRAILING_WHITESPACE
                    COMMAND_ERROR_IS_FATAL ANY)
    separate_arguments(flags UNIX_COMMAND "${flags}")
    list(FILTER flags EXCLUDE REGEX "^-(O[0-9sgz]?|g[0-9]?)$")
    if(kind STREQUAL "LDFLAGS")
      add_link_options(${flags})
    else()
      add_compile_options(${flags})
    endif()
  endforeach()
endif()
