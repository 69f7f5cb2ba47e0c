# Includes must point down the layers, as the libraries link.
add_test(NAME layers COMMAND bash ${CMAKE_SOURCE_DIR}/scripts/check-layers.sh ${CMAKE_SOURCE_DIR}/src)
add_test(NAME layers_check_catches_upward_includes COMMAND bash ${CMAKE_SOURCE_DIR}/tests/layers_check_test.sh)
