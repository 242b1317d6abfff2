# Every header compiles on its own. The build's precompiled headers put the Windows, Direct3D and
# standard headers in front of every source, which hides an include a header forgot; MSVC without
# them, or another compiler, would stop there. The target header_check compiles one generated source
# per header, that includes just that header, without precompiled headers: a header that does not
# compile alone fails the build.
function(add_header_check)
  cmake_parse_arguments(CHECK "" "" "FOLDERS;LINK" ${ARGN})
  set(patterns)
  foreach(folder ${CHECK_FOLDERS})
    list(APPEND patterns ${folder}/*.h)
  endforeach()
  file(GLOB_RECURSE headers CONFIGURE_DEPENDS RELATIVE ${CMAKE_SOURCE_DIR} ${patterns})

  set(generated_dir ${CMAKE_BINARY_DIR}/header_check)
  set(sources)
  foreach(header ${headers})
    string(MAKE_C_IDENTIFIER ${header} name)
    set(source ${generated_dir}/${name}.cpp)
    set(content "#include \"${header}\"\n")
    # Written only when it changes, so a new configuration does not rebuild every check.
    if(EXISTS ${source})
      file(READ ${source} old_content)
    else()
      set(old_content "")
    endif()
    if(NOT old_content STREQUAL content)
      file(WRITE ${source} ${content})
    endif()
    list(APPEND sources ${source})
  endforeach()

  # Not part of `all`: scripts/build builds it after everything else, scripts/test beside the tests.
  add_library(header_check OBJECT EXCLUDE_FROM_ALL ${sources})
  target_link_libraries(header_check PRIVATE ${CHECK_LINK})
  # Only the parse matters: no optimisation, no warnings about unused inline functions.
  target_compile_options(header_check PRIVATE -O0 -Wno-unused-function)
  set_target_properties(header_check PROPERTIES DISABLE_PRECOMPILE_HEADERS ON)
endfunction()
