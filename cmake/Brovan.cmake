# Shared helpers of the folder builds.

if(BUILD_TESTING)
  find_package(GTest REQUIRED)
  include(GoogleTest)
endif()

# Registers a test program's tests with CTest one by one, and the program with the program-state
# registrations (brovan_link_program_state).
function(brovan_register_test_program name)
  set_property(GLOBAL APPEND PROPERTY BROVAN_TEST_PROGRAMS ${name})
  gtest_discover_tests(${name}
    DISCOVERY_MODE PRE_TEST
    PROPERTIES ENVIRONMENT "QT_QPA_PLATFORM=offscreen;ASAN_OPTIONS=detect_leaks=1")
endfunction()

# brovan_add_tests(<name> SOURCES <files...> LIBS <targets...>)
# One GoogleTest executable per folder; its tests are registered with CTest one by one.
function(brovan_add_tests name)
  if(NOT BUILD_TESTING)
    return()
  endif()
  cmake_parse_arguments(ARG "" "" "SOURCES;LIBS" ${ARGN})
  if(NOT ARG_SOURCES)
    return()  # a folder whose tests are not written yet
  endif()
  add_executable(${name} ${ARG_SOURCES})
  target_link_libraries(${name} PRIVATE ${ARG_LIBS} brovan_program_state GTest::gtest GTest::gmock GTest::gtest_main)
  brovan_register_test_program(${name})
endfunction()

# brovan_add_comma_locale_tests(<name> SOURCES <files...> LIBS <targets...>)
# A test program that starts the Qt application as the programs do on a Croatian desktop
# (hr_HR.UTF-8): tests of several folders whose numbers must not follow the desktop's locale.
function(brovan_add_comma_locale_tests name)
  if(NOT BUILD_TESTING)
    return()
  endif()
  cmake_parse_arguments(ARG "" "" "SOURCES;LIBS" ${ARGN})
  add_executable(${name} ${ARG_SOURCES})
  target_link_libraries(${name} PRIVATE ${ARG_LIBS} platform_gui_comma_locale_main brovan_program_state GTest::gtest GTest::gmock)
  set_target_properties(${name} PROPERTIES AUTOMOC ON)
  brovan_register_test_program(${name})
endfunction()

# brovan_add_program_state(<name> FOR <library> SOURCES <files...>)
# The test support that registers the globals of a library with the program-state registry
# (platform/testing/program_state.h). Objects, so that its registrations are never dropped.
function(brovan_add_program_state name)
  if(NOT BUILD_TESTING)
    return()
  endif()
  cmake_parse_arguments(ARG "" "FOR" "SOURCES" ${ARGN})
  add_library(${name} OBJECT ${ARG_SOURCES})
  target_link_libraries(${name} PUBLIC ${ARG_FOR} brovan_program_state)
  set_property(TARGET ${ARG_FOR} APPEND PROPERTY BROVAN_PROGRAM_STATE ${name})
endfunction()

# Links into every test program the program-state registrations of each library it links, directly
# or through others. Called once every folder has made its targets.
function(brovan_link_program_state)
  get_property(programs GLOBAL PROPERTY BROVAN_TEST_PROGRAMS)
  foreach(program IN LISTS programs)
    set(pending ${program})
    set(seen "")
    set(states "")
    while(pending)
      list(POP_FRONT pending item)
      string(REGEX REPLACE "^\\$<(TARGET_NAME_IF_EXISTS|LINK_ONLY):(.+)>$" "\\2" item "${item}")
      if(NOT TARGET "${item}" OR "${item}" IN_LIST seen)
        continue()
      endif()
      list(APPEND seen ${item})
      get_target_property(imported ${item} IMPORTED)
      if(imported)
        continue()
      endif()
      get_target_property(state ${item} BROVAN_PROGRAM_STATE)
      if(state)
        list(APPEND states ${state})
      endif()
      foreach(property LINK_LIBRARIES INTERFACE_LINK_LIBRARIES)
        get_target_property(links ${item} ${property})
        if(links)
          list(APPEND pending ${links})
        endif()
      endforeach()
    endwhile()
    if(states)
      list(REMOVE_DUPLICATES states)
      target_link_libraries(${program} PRIVATE ${states})
    endif()
  endforeach()
endfunction()
