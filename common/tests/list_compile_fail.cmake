# A list of a record that is not trivially copyable must be rejected at compile time. The check
# compiles a small source and passes only when the compiler stops at the list's own assertion.
if(BUILD_TESTING)
  add_test(NAME list_rejects_non_trivial_records
    COMMAND ${CMAKE_CXX_COMPILER} -std=c++20 -fsyntax-only -I${PROJECT_SOURCE_DIR}
            ${CMAKE_CURRENT_LIST_DIR}/compile_fail/list_non_trivial_record.cpp)
  set_tests_properties(list_rejects_non_trivial_records PROPERTIES
    PASS_REGULAR_EXPRESSION "list records must be trivially copyable")
endif()
