# Every outside library the programs build on, found once for the whole tree.
set(CMAKE_AUTOMOC ON)
set(CMAKE_AUTORCC ON)
set(CMAKE_AUTOUIC OFF)

find_package(Qt6 6.4 REQUIRED COMPONENTS Core Gui Widgets Network DBus PrintSupport Test)
find_package(PkgConfig REQUIRED)
find_package(ZLIB REQUIRED)
find_package(nlohmann_json 3.11 REQUIRED)
find_package(ICU REQUIRED COMPONENTS uc i18n)

pkg_check_modules(LIBYAML REQUIRED IMPORTED_TARGET yaml-0.1)
pkg_check_modules(LIBZIP REQUIRED IMPORTED_TARGET libzip)
pkg_check_modules(LIBELF REQUIRED IMPORTED_TARGET libelf)

# QScintilla for Qt 6 ships no CMake package on Debian.
find_path(QSCINTILLA_INCLUDE_DIR Qsci/qsciscintilla.h
  PATHS /usr/include/x86_64-linux-gnu/qt6 /usr/include/qt6 ${Qt6Core_INCLUDE_DIRS} REQUIRED)
find_library(QSCINTILLA_LIBRARY NAMES qscintilla2_qt6 REQUIRED)
add_library(QScintilla::QScintilla UNKNOWN IMPORTED)
set_target_properties(QScintilla::QScintilla PROPERTIES
  IMPORTED_LOCATION ${QSCINTILLA_LIBRARY}
  INTERFACE_INCLUDE_DIRECTORIES ${QSCINTILLA_INCLUDE_DIR}
  INTERFACE_LINK_LIBRARIES "Qt6::Widgets;Qt6::PrintSupport")

# SimpleIni is header-only; its ICU converter handles UTF-8 names without case.
find_path(SIMPLEINI_INCLUDE_DIR SimpleIni.h PATHS /usr/include REQUIRED)
find_library(SIMPLEINI_LIBRARY NAMES simpleini)
add_library(SimpleIni::SimpleIni INTERFACE IMPORTED)
set_target_properties(SimpleIni::SimpleIni PROPERTIES
  INTERFACE_INCLUDE_DIRECTORIES ${SIMPLEINI_INCLUDE_DIR}
  INTERFACE_COMPILE_DEFINITIONS SI_CONVERT_ICU
  INTERFACE_LINK_LIBRARIES "ICU::uc;ICU::i18n")
if(SIMPLEINI_LIBRARY)
  set_property(TARGET SimpleIni::SimpleIni APPEND PROPERTY INTERFACE_LINK_LIBRARIES ${SIMPLEINI_LIBRARY})
endif()

# libcsv: RFC 4180 reader for the converters.
find_path(LIBCSV_INCLUDE_DIR csv.h REQUIRED)
find_library(LIBCSV_LIBRARY NAMES csv REQUIRED)
add_library(LibCsv::LibCsv UNKNOWN IMPORTED)
set_target_properties(LibCsv::LibCsv PROPERTIES
  IMPORTED_LOCATION ${LIBCSV_LIBRARY}
  INTERFACE_INCLUDE_DIRECTORIES ${LIBCSV_INCLUDE_DIR})

# yaml-cpp is only a peer for the benchmarks.
find_package(yaml-cpp QUIET)

# Test data (hub match files, YAML test suite cases) lives in the repository.
set(MS_TEST_DATA_DIR "${CMAKE_SOURCE_DIR}/tests/data")
set(MS_FIXTURES_DIR "${CMAKE_SOURCE_DIR}/tests/fixtures")
include(VersionRecord)
