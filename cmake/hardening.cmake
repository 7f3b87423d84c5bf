# Optimised builds (Release and the package) take the distribution's hardening flags: stack
# protector, fortified libc calls, format checks, full RELRO with immediate binding, and PIE;
# plus stack clash and control-flow protection, which Debian 12's flags leave out although
# g++ 12 has them. Debian 12's C start files (Scrt1.o, crti.o) carry no IBT/SHSTK marks, and
# the linker marks a program only when every input has them: -z ibt -z shstk mark it, as
# every object of our own is built with -fcf-protection.
# dpkg-buildflags gives them where it exists (reproducible path mapping and its -g -O2 off:
# the build type chooses those); elsewhere the same flags are set by hand. Sanitizer builds
# and unoptimised ones (fortify needs the optimiser) stay as they are.
option(ZELTRA_HARDEN "Build optimised configurations with the distribution's hardening flags" ON)

set(CMAKE_POSITION_INDEPENDENT_CODE ON)
include(CheckPIESupported)
check_pie_supported()

set(zeltra_optimised Release RelWithDebInfo MinSizeRel)
if(ZELTRA_HARDEN AND NOT ZELTRA_SANITIZE AND CMAKE_BUILD_TYPE IN_LIST zeltra_optimised)
  find_program(DPKG_BUILDFLAGS dpkg-buildflags)
  set(zeltra_hardening_env
      "DEB_BUILD_MAINT_OPTIONS=hardening=+all reproducible=-fixfilepath,-fixdebugpath"
      "DEB_CPPFLAGS_MAINT_STRIP=" "DEB_CXXFLAGS_MAINT_STRIP=-g -O2" "DEB_CFLAGS_MAINT_STRIP=-g -O2")
  set(zeltra_flags_cpp -D_FORTIFY_SOURCE=2)
  set(zeltra_flags_cxx -fstack-protector-strong -Wformat -Werror=format-security)
  set(zeltra_flags_ld -Wl,-z,relro -Wl,-z,now)
  if(DPKG_BUILDFLAGS)
    foreach(kind CPPFLAGS CXXFLAGS LDFLAGS)
      execute_process(
        COMMAND ${CMAKE_COMMAND} -E env ${zeltra_hardening_env} ${DPKG_BUILDFLAGS} --get ${kind}
        OUTPUT_VARIABLE flags OUTPUT_STRIP_TRAILING_WHITESPACE RESULT_VARIABLE failed)
      if(NOT failed)
        separate_arguments(flags UNIX_COMMAND "${flags}")
        string(TOLOWER ${kind} lower)
        string(REPLACE "flags" "" lower ${lower})
        set(zeltra_flags_${lower} ${flags})
      endif()
    endforeach()
  endif()
  list(APPEND zeltra_flags_cxx -fstack-clash-protection -fcf-protection)
  list(APPEND zeltra_flags_ld -Wl,-z,ibt -Wl,-z,shstk)
  list(REMOVE_DUPLICATES zeltra_flags_cxx)
  add_compile_options(${zeltra_flags_cpp} ${zeltra_flags_cxx})
  add_link_options(${zeltra_flags_ld})
  message(STATUS "Hardening: ${zeltra_flags_cpp} ${zeltra_flags_cxx}; link: ${zeltra_flags_ld}")
endif()
