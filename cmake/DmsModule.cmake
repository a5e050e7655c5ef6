# One static library per source folder. Sources are picked up by glob so that a
# new unit needs no edit here; the folder's CMakeLists names its dependencies.
function(dms_module name)
  cmake_parse_arguments(ARG "" "" "DEPS;SUBDIRS" ${ARGN})
  file(GLOB_RECURSE _srcs CONFIGURE_DEPENDS
       ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp ${CMAKE_CURRENT_SOURCE_DIR}/*.c
       ${CMAKE_CURRENT_SOURCE_DIR}/*.h ${CMAKE_CURRENT_SOURCE_DIR}/*.qrc)
  list(FILTER _srcs EXCLUDE REGEX "/main\\.cpp$")
  foreach(sub ${ARG_SUBDIRS})
    list(FILTER _srcs EXCLUDE REGEX "/${sub}/")
  endforeach()
  set(_has_cpp FALSE)
  foreach(s ${_srcs})
    if(s MATCHES "\\.(cpp|c)$")
      set(_has_cpp TRUE)
    endif()
  endforeach()
  if(_has_cpp)
    add_library(${name} STATIC ${_srcs})
    target_include_directories(${name} PUBLIC ${PROJECT_SOURCE_DIR})
    target_link_libraries(${name} PUBLIC ${ARG_DEPS})
  else()
    add_library(${name} INTERFACE)
    target_include_directories(${name} INTERFACE ${PROJECT_SOURCE_DIR})
    target_link_libraries(${name} INTERFACE ${ARG_DEPS})
  endif()
endfunction()

# The tests' own code (the test programs, their support library and their
# precompiled header) is compiled without optimisation: optimising a test
# object at -O3 takes a good part of its compile time, for code that runs each
# path once; the code under test is compiled in the libraries, which keep the
# build type's optimisation. The precompiled header and the sources that use
# it must be compiled at the same level (GCC refuses the header otherwise).
set(DMS_OTIMIZACAO_TESTES -O0)

# The test programs share one precompiled header of the Qt and GoogleTest
# headers they all include, built once by dms_test_pch (tests/CMakeLists).
# With GCC the sources that use it are compiled with -fpch-preprocess, so that
# ccache can cache them (it also needs the sloppiness set in the launcher of
# the root CMakeLists).
function(dms_usa_cabecalho_pre_compilado name)
  target_precompile_headers(${name} REUSE_FROM dms_test_pch)
  target_compile_options(${name} PRIVATE ${DMS_OTIMIZACAO_TESTES})
  if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
    target_compile_options(${name} PRIVATE -fpch-preprocess)
  endif()
endfunction()

# One test program per tests/<folder>; every *.cpp of the folder goes in.
function(dms_tests name)
  cmake_parse_arguments(ARG "" "" "DEPS" ${ARGN})
  file(GLOB_RECURSE _srcs CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
  if(NOT _srcs)
    return()
  endif()
  add_executable(${name} ${_srcs})
  target_link_libraries(${name} PRIVATE dms_test_support ${ARG_DEPS} GTest::gtest GTest::gmock)
  # No path on the compile line (support/CaminhosTeste.h says why).
  dms_usa_cabecalho_pre_compilado(${name})
  gtest_discover_tests(${name}
    DISCOVERY_MODE PRE_TEST
    DISCOVERY_TIMEOUT 60
    PROPERTIES ENVIRONMENT "QT_QPA_PLATFORM=offscreen;LC_ALL=C.UTF-8" TIMEOUT 300)
endfunction()
