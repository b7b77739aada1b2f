# Adds every child folder of the current source folder that has a CMakeLists.txt.
function(morva_add_subdirs)
  file(GLOB children LIST_DIRECTORIES true RELATIVE ${CMAKE_CURRENT_SOURCE_DIR} ${CMAKE_CURRENT_SOURCE_DIR}/*)
  list(SORT children)
  foreach(child ${children})
    if(IS_DIRECTORY ${CMAKE_CURRENT_SOURCE_DIR}/${child} AND EXISTS ${CMAKE_CURRENT_SOURCE_DIR}/${child}/CMakeLists.txt)
      add_subdirectory(${child})
    endif()
  endforeach()
endfunction()

# morva_add_gtest(name SOURCES a.cpp ... LIBS x y [QT]) : a GoogleTest executable run by ctest.
# QT sets the offscreen platform so window tests run without a display.
function(morva_add_gtest name)
  cmake_parse_arguments(T "QT" "" "SOURCES;LIBS" ${ARGN})
  add_executable(${name} ${T_SOURCES})
  set_target_properties(${name} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/tests)
  target_link_libraries(${name} PRIVATE ${T_LIBS} GTest::gtest GTest::gtest_main GTest::gmock Threads::Threads)
  target_compile_definitions(${name} PRIVATE
    MORVA_CAPTURES_DIR="${MORVA_CAPTURES_DIR}"
    MORVA_PROGRAM_DIR="${MORVA_PROGRAM_DIR}"
    MORVA_SOURCE_DIR="${MORVA_SOURCE_ROOT}"
    MORVA_TEST_DATA_DIR="${CMAKE_CURRENT_SOURCE_DIR}")
  add_test(NAME ${name} COMMAND ${name})
  set(env "")
  if(T_QT)
    list(APPEND env QT_QPA_PLATFORM=offscreen)
  endif()
  set_tests_properties(${name} PROPERTIES TIMEOUT 600 ENVIRONMENT "${env}")
endfunction()

# morva_add_benchmark(name SOURCES ... LIBS ...) : a Google Benchmark executable in build/bench.
function(morva_add_benchmark name)
  cmake_parse_arguments(B "" "" "SOURCES;LIBS" ${ARGN})
  add_executable(${name} ${B_SOURCES})
  set_target_properties(${name} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/bench)
  target_link_libraries(${name} PRIVATE ${B_LIBS} benchmark::benchmark benchmark::benchmark_main Threads::Threads)
  target_compile_definitions(${name} PRIVATE
    MORVA_CAPTURES_DIR="${MORVA_CAPTURES_DIR}"
    MORVA_PROGRAM_DIR="${MORVA_PROGRAM_DIR}"
    MORVA_SOURCE_DIR="${MORVA_SOURCE_ROOT}")
endfunction()
