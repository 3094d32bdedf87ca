# vantrel_add_test(NAME name SOURCES ... LIBS ...)
# One GoogleTest executable per concern; every test runs headless on Qt's offscreen platform.
function(vantrel_add_test)
  if(NOT VANTREL_BUILD_TESTS)
    return()
  endif()
  cmake_parse_arguments(T "" "NAME" "SOURCES;LIBS" ${ARGN})
  add_executable(${T_NAME} ${T_SOURCES})
  set_target_properties(${T_NAME} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/tests)
  target_link_libraries(${T_NAME} PRIVATE ${T_LIBS} vantrel_testmain GTest::gtest)
  # Tests run on the generated program folder; its path and the leak suppressions reach every test
  # through the shared test main (a list-valued ENVIRONMENT property does not survive discovery).
  add_dependencies(${T_NAME} vantrel_program_folder)
  gtest_discover_tests(${T_NAME}
    DISCOVERY_MODE PRE_TEST
    PROPERTIES ENVIRONMENT "QT_QPA_PLATFORM=offscreen")
endfunction()
