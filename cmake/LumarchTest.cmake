include(GoogleTest)
# lumarch_add_test(NAME LABEL [QT_APP] [RESOURCE_LOCK NAME] SOURCES ... LIBS ...)
# One GoogleTest executable; every test in it carries the subsystem LABEL. QT_APP: its tests run in
# a QApplication on the offscreen platform (tests/support/QtTestApp.cpp). RESOURCE_LOCK: its tests
# never run beside others that hold the same lock.
function(lumarch_add_test name label)
    cmake_parse_arguments(ARG "QT_APP" "RESOURCE_LOCK" "SOURCES;LIBS" ${ARGN})
    add_executable(${name} ${ARG_SOURCES})
    if(ARG_QT_APP)
        find_package(Qt6 6.4 REQUIRED COMPONENTS Widgets)
        find_package(Qt6 6.4 REQUIRED COMPONENTS Test)
        target_sources(${name} PRIVATE ${PROJECT_SOURCE_DIR}/tests/support/QtTestApp.cpp)
        target_include_directories(${name} PRIVATE ${PROJECT_SOURCE_DIR}/tests/support)
        target_link_libraries(${name} PRIVATE Qt6::Widgets Qt6::Test)
    endif()
    # Every test program may start a helper process (QProcess): see ProcessCloneTsan.cpp.
    if(LUMARCH_SANITIZE STREQUAL "thread")
        target_sources(${name} PRIVATE ${PROJECT_SOURCE_DIR}/tests/support/ProcessCloneTsan.cpp)
    endif()
    # The test programs that paint with Qt widgets, or talk D-Bus (os: the power request), see
    # Qt's own threads.
    if(LUMARCH_SANITIZE STREQUAL "thread" AND
       label MATCHES "^(glazery|shell|controls|disc|online|acceptance|os)$")
        target_sources(${name} PRIVATE ${PROJECT_SOURCE_DIR}/tests/support/QtPaintingTsan.cpp)
    endif()
    set_target_properties(${name} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/tests)
    target_link_libraries(${name} PRIVATE ${ARG_LIBS} GTest::gtest GTest::gtest_main)
    target_compile_definitions(${name} PRIVATE
        LUMARCH_SOURCE_DIR="${PROJECT_SOURCE_DIR}" LUMARCH_FIXTURE_DIR="${PROJECT_SOURCE_DIR}/tests/fixtures")
    # NO_PRETTY_VALUES: parameter names come from each suite's name generator, never from a byte dump.
    # The offscreen screen is a common desktop's 1920 x 1080 (Qt's own is 800 x 800, smaller than
    # the main window, which then shrinks to fit it).
    set(lock_property "")
    if(ARG_RESOURCE_LOCK)
        set(lock_property RESOURCE_LOCK ${ARG_RESOURCE_LOCK})
    endif()
    gtest_discover_tests(${name} TEST_PREFIX "${name}/" NO_PRETTY_VALUES
        PROPERTIES LABELS ${label} ${lock_property}
        ENVIRONMENT "QT_QPA_PLATFORM=offscreen:configfile=${PROJECT_SOURCE_DIR}/tests/support/OffscreenScreen.json"
        DISCOVERY_TIMEOUT 60)
endfunction()
