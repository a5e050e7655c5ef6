# The sources of each library and test program are compiled in batches of
# DMS_UNITY_LOTE (a unity build): one compile reads the Qt, standard and
# project headers a batch shares once, where each source alone spent most of
# its time on them. The sources of one folder therefore keep their file-scope
# names apart (the test layers.LocalNames reports a function two sources of a
# folder both define). -DDMS_UNITY=OFF compiles each source on its own.
option(DMS_UNITY "Compile the sources of each library and test program in batches (unity build)" ON)
set(DMS_UNITY_LOTE 16 CACHE STRING "Sources per batch of the unity build")

# In a batch every source is an included file, and GCC warns of each type of
# a source's anonymous namespace that a named type of that source uses (a
# test's fixture, a member): a warning meant for headers, where such a type
# would differ from unit to unit.
function(dms_sem_aviso_de_lote name)
  if(DMS_UNITY AND CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
    target_compile_options(${name} PRIVATE -Wno-subobject-linkage)
  endif()
endfunction()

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
    set_target_properties(${name} PROPERTIES UNITY_BUILD ${DMS_UNITY} UNITY_BUILD_BATCH_SIZE ${DMS_UNITY_LOTE})
    dms_sem_aviso_de_lote(${name})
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
# SEPARADOS names sources compiled on their own, outside the batches (a
# fixture whose name another source of the program also gives its own).
function(dms_tests name)
  cmake_parse_arguments(ARG "" "" "DEPS;SEPARADOS" ${ARGN})
  file(GLOB_RECURSE _srcs CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
  if(NOT _srcs)
    return()
  endif()
  add_executable(${name} ${_srcs})
  target_link_libraries(${name} PRIVATE dms_test_support ${ARG_DEPS} GTest::gtest GTest::gmock)
  set_target_properties(${name} PROPERTIES UNITY_BUILD ${DMS_UNITY} UNITY_BUILD_BATCH_SIZE ${DMS_UNITY_LOTE})
  if(ARG_SEPARADOS)
    set_source_files_properties(${ARG_SEPARADOS} PROPERTIES SKIP_UNITY_BUILD_INCLUSION ON)
  endif()
  dms_sem_aviso_de_lote(${name})
  # No path on the compile line (support/CaminhosTeste.h says why).
  dms_usa_cabecalho_pre_compilado(${name})
  gtest_discover_tests(${name}
    DISCOVERY_MODE PRE_TEST
    DISCOVERY_TIMEOUT 60
    PROPERTIES ENVIRONMENT "QT_QPA_PLATFORM=offscreen;LC_ALL=C.UTF-8" TIMEOUT 300)
endfunction()
