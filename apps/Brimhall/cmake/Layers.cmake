# The layer check itself, on planted trees.
find_package(Python3 REQUIRED COMPONENTS Interpreter)
add_test(NAME test_check_layers
    COMMAND ${Python3_EXECUTABLE} ${BRIMHALL_TESTS}/Layers/check_layers_test.py)
