# The shared views, the sign-in and help windows, the application shell and the sheet presenter.
tolvane_add_test(NAME test_views
    SOURCES
        ${BRIMHALL_TESTS}/Views/ViewTestSupport.h
        ${BRIMHALL_TESTS}/Views/SharedViewsTest.cpp
        ${BRIMHALL_TESTS}/Views/FolderPickerTest.cpp
        ${BRIMHALL_TESTS}/Views/LoginViewTest.cpp
        ${BRIMHALL_TESTS}/Views/HelpViewTest.cpp
        ${BRIMHALL_TESTS}/Views/SheetFrameTest.cpp
        ${BRIMHALL_TESTS}/Views/AppShellTest.cpp
        ${BRIMHALL_TESTS}/Views/QuitTest.cpp
        ${BRIMHALL_TESTS}/Views/OperationPathTest.cpp
        ${BRIMHALL_TESTS}/Views/SheetPresenterTest.cpp
    LIBS BrimhallShell GUI)

# A table's column list is checked by the compiler: each ill-formed list is compiled on its own (outside the normal
# build) and the test passes when the compiler refuses it with the check's own message; the well-formed list is
# part of the normal build.
add_library(column_spec_well_formed OBJECT ${BRIMHALL_TESTS}/Views/ColumnSpecMisuse.cpp)
target_link_libraries(column_spec_well_formed PRIVATE Qt6::Widgets)
target_include_directories(column_spec_well_formed PRIVATE ${BRIMHALL_SOURCES})
foreach(misuse IN ITEMS MISSES_A_COLUMN OUT_OF_ORDER NO_TITLE_KEY)
    string(TOLOWER "column_spec_${misuse}" target)
    add_library(${target} OBJECT EXCLUDE_FROM_ALL ${BRIMHALL_TESTS}/Views/ColumnSpecMisuse.cpp)
    target_link_libraries(${target} PRIVATE Qt6::Widgets)
    target_include_directories(${target} PRIVATE ${BRIMHALL_SOURCES})
    target_compile_definitions(${target} PRIVATE ${misuse})
    add_test(NAME test_${target} COMMAND ${CMAKE_COMMAND} --build ${CMAKE_BINARY_DIR} --target ${target})
    # Builds in the one build folder run one at a time.
    set_tests_properties(test_${target} PROPERTIES RESOURCE_LOCK build_folder)
endforeach()
set_tests_properties(test_column_spec_misses_a_column PROPERTIES
    PASS_REGULAR_EXPRESSION "one entry per column of its enum")
set_tests_properties(test_column_spec_out_of_order PROPERTIES
    PASS_REGULAR_EXPRESSION "out of the enum's order")
set_tests_properties(test_column_spec_no_title_key PROPERTIES PASS_REGULAR_EXPRESSION "every column has a title key")
