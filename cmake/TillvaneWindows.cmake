# The Windows build: zelkamisdll and welkrin as DLLs, their tests, and the check
# of their export tables. Configured with one of cmake/toolchains/mingw-w64-*.cmake
# and CMAKE_PREFIX_PATH naming the prefix of scripts/windows-deps.sh.
#
# TILLVANE_NATIVE_BIN: the native build's bin folder, whose terminal-sim the
# Windows tests talk to. TILLVANE_WINE_RUNNER: the program that runs a Windows
# test (scripts/wine-test.sh); empty where Windows programs cannot run here.
set(TILLVANE_NATIVE_BIN "" CACHE PATH "bin folder of the native build (terminal-sim)")
set(TILLVANE_WINE_RUNNER "" CACHE FILEPATH "runs a Windows test program on this machine")
set(TILLVANE_WINEPREFIX ${CMAKE_BINARY_DIR}/wine CACHE PATH "Wine prefix of the tests")

# Every test program is started through the runner by ctest.
if(TILLVANE_WINE_RUNNER)
  set(CMAKE_CROSSCOMPILING_EMULATOR ${TILLVANE_WINE_RUNNER} ${TILLVANE_WINEPREFIX})
endif()

# Headers and libraries of the cross-built dependencies are found like the
# toolchain's own.
list(APPEND CMAKE_FIND_ROOT_PATH ${CMAKE_PREFIX_PATH})

add_compile_options(-Wall -Wextra)
if(TILLVANE_WERROR)
  add_compile_options(-Werror)
endif()
# Windows 7 and later: GetTickCount64, the Bluetooth socket family, inet_pton.
add_compile_definitions(_WIN32_WINNT=0x0601 WINVER=0x0601 WIN32_LEAN_AND_MEAN NOMINMAX)

set(CMAKE_RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/bin)
set(CMAKE_LIBRARY_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/bin)
set(CMAKE_ARCHIVE_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/lib)

# googletest from the system's source copy, built with the same compiler.
set(INSTALL_GTEST OFF CACHE BOOL "" FORCE)
set(BUILD_GMOCK ON CACHE BOOL "" FORCE)
add_subdirectory(/usr/src/googletest ${CMAKE_BINARY_DIR}/googletest EXCLUDE_FROM_ALL)

enable_testing()

# tillvane_windows_exports(<target> <def file>)
# Exports the target's entry points under the undecorated names listed in the
# .def file. The list is written with the 32-bit __stdcall decoration (name@bytes):
# on i686 the linker drops the decoration from the exported names (--kill-at)
# while the import library keeps the decorated names that callers compiled
# against the header refer to; on x86_64, which decorates nothing, the
# decoration is dropped from the list itself.
function(tillvane_windows_exports target def)
  if(CMAKE_SIZEOF_VOID_P EQUAL 4)
    set(list ${def})
    target_link_options(${target} PRIVATE -Wl,--kill-at)
    # The linker's import library would lose the decoration as well; dlltool's
    # keeps it on the symbols and ties them to the plain exported names.
    add_custom_command(TARGET ${target} POST_BUILD
      COMMAND ${TILLVANE_MINGW_TRIPLE}-dlltool --def ${def} --dllname $<TARGET_FILE_NAME:${target}>
        --output-lib $<TARGET_LINKER_FILE:${target}> --kill-at
      VERBATIM)
  else()
    file(READ ${def} text)
    string(REGEX REPLACE "@[0-9]+" "" text "${text}")
    get_filename_component(name ${def} NAME)
    set(list ${CMAKE_CURRENT_BINARY_DIR}/${name})
    file(WRITE ${list} "${text}")
  endif()
  target_sources(${target} PRIVATE ${list})
  set_target_properties(${target} PROPERTIES PREFIX "" IMPORT_PREFIX "" IMPORT_SUFFIX ".lib")
  # The export table holds these names and nothing else, and the DLL needs no
  # DLL beyond those of Windows.
  add_test(NAME ${target}_export_table
    COMMAND ${PROJECT_SOURCE_DIR}/scripts/check-exports.sh ${CMAKE_OBJDUMP} $<TARGET_FILE:${target}> ${def})
endfunction()

add_subdirectory(welkrin)
add_subdirectory(zelkamisdll)
add_subdirectory(tests/windows)
